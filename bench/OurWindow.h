// Our control as every figure of it is taken: over the whole client area of
// its own visible top-level window, set up with the demo's content and drawing
// the demo's pictures.
#pragma once

#include <windows.h>

#include <memory>

#include "Clock.h"
#include "ListMsgs.h"
#include "Workload.h"

namespace bench {

const int controlWidth = 300;
const int controlHeight = 600;
const int narrowWidth = 200;

class Ours {
public:
    // A code page other than CP_ACP is set before anything else; see
    // Control().TextEncoding() for whether the control took it.
    explicit Ours(UINT codePage = CP_ACP);
    ~Ours();
    Ours(const Ours&) = delete;
    Ours& operator=(const Ours&) = delete;

    cListMsgs& Control() { return *control_; }
    HWND Window() const { return control_->hwnd; }
    int Stored() const { return static_cast<int>(control_->messages.size()); }
    int ScrollPos() const { return GetScrollPos(control_->hwnd, SB_VERT); }
    // The width AddMessage lays a new message out at.
    int ClientWidth() const;

    void Add(const ChatMessage& msg);
    // Untimed. The window is hidden meanwhile, so that the scroll bar is not
    // redrawn at every append; stops early once `budget` seconds have passed.
    bool FillTo(int count, double budget);
    // The same with `add(index)` adding message `index`.
    template <typename AddOne>
    bool FillWith(int count, double budget, AddOne add);
    // Moves the top-level window, keeping its size; returns its rectangle.
    RECT PlaceHost(int x, int y);
    // Control().Move to `width` (the full height), then its paint.
    void Resize(int width);

private:
    void Hide();
    void ShowPainted();

    HWND host_ = nullptr;
    std::unique_ptr<cListMsgs> control_;
};

template <typename AddOne>
bool Ours::FillWith(int count, double budget, AddOne add) {
    Stopwatch watch;
    Hide();
    while (Stored() < count && watch.Seconds() < budget) add(static_cast<unsigned>(Stored()));
    ShowPainted();
    return Stored() >= count;
}

}  // namespace bench
