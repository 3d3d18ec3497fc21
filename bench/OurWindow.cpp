/*
 * Keeps one control alive inside its own host window and puts it into a known state before
 * something is measured. Filling runs with the control hidden and ends with a forced paint, and a
 * resize forces its paint too, so no drawing is left over for the next measurement.
 */
#include "OurWindow.h"

#include "DemoContent.h"
#include "DemoSetup.h"
#include "HostWindow.h"

namespace bench {

Ours::Ours(UINT codePage) {
    host_ = MakeHostWindow("ListMsgs bench: ListMsgs", controlWidth, controlHeight);
    control_ = std::make_unique<cListMsgs>(host_, GetModuleHandleA(nullptr));
    if (codePage != CP_ACP) control_->SetTextEncoding(codePage);
    parvelle::ConfigureControl(*control_, DemoPicture, nullptr);
    PumpMessages();
}

Ours::~Ours() {
    // The control goes first, while its parent window still exists; destroying the host first
    // would take the child window with it.
    control_.reset();
    DestroyWindow(host_);
    PumpMessages();  // takes the quit message the control's window posts
}

int Ours::ClientWidth() const {
    RECT client;
    GetClientRect(control_->hwnd, &client);
    return client.right - client.left;
}

void Ours::Add(const ChatMessage& msg) {
    control_->AddMessage(msg.title.c_str(), msg.Markup().c_str(), msg.style);
}

bool Ours::FillTo(int count, double budget) {
    // The index is the current stored count, so a later fill continues the sequence: with 100
    // stored, the next message is number 100.
    return FillWith(count, budget, [this](unsigned index) { Add(MakeChatMessage(index)); });
}

RECT Ours::PlaceHost(int x, int y) {
    SetWindowPos(host_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT frame;
    GetWindowRect(host_, &frame);
    return frame;
}

void Ours::Resize(int width) {
    RECT area = {0, 0, width, controlHeight};
    control_->Move(&area);
    // Paints now instead of when the queue is next pumped, so a caller timing Resize includes the
    // drawing.
    UpdateWindow(Window());
}

void Ours::Hide() { ShowWindow(Window(), SW_HIDE); }

void Ours::ShowPainted() {
    ShowWindow(Window(), SW_SHOW);
    UpdateWindow(Window());
    PumpMessages();
}

}  // namespace bench
