// The list's accessibility: its public calls handed to the part, and the
// doors the part reads the list through.
#include "ConnectAccess.h"

#include "access/Accessible.h"
#include "ListMsgs.h"
#include "Parts.h"

LRESULT cListMsgs::OnGetObject(WPARAM wParam, LPARAM lParam) { return Parts().access.OnGetObject(wParam, lParam); }
void cListMsgs::OnSetFocus() { Parts().access.OnSetFocus(); }
void cListMsgs::OnKillFocus() { Parts().access.OnKillFocus(); }
int cListMsgs::FocusedMessage() const { return Parts().access.FocusedMessage(); }
void cListMsgs::FocusMessage(int index, bool show) { Parts().access.FocusMessage(index, show); }

LRESULT accessible::Serve(cListMsgs& control, WPARAM wParam, LPARAM lParam) {
    return control.Parts().access.Serve(wParam, lParam);
}

HWND cAccessDoorsFromList::Window() const { return list_.hwnd; }
std::string cAccessDoorsFromList::Name() const { return list_.accessibleName; }
bool cAccessDoorsFromList::Utf8() const { return list_.TextEncoding() == CP_UTF8; }
int cAccessDoorsFromList::MessageCount() const { return static_cast<int>(list_.messages.size()); }
const cMsg& cAccessDoorsFromList::Message(int index) const { return list_.messages[index]; }
unsigned cAccessDoorsFromList::LayoutPasses() const { return list_.Parts().store.LayoutPasses(); }
int cAccessDoorsFromList::MarkedFirst() const { return list_.Parts().selection.MarkedFirst(); }
int cAccessDoorsFromList::MarkedLast() const { return list_.Parts().selection.MarkedLast(); }
int cAccessDoorsFromList::ScrollPosition() const { return list_.ScrollPosition(); }
int cAccessDoorsFromList::ClientHeight() const { return list_.ClientHeight(); }
int cAccessDoorsFromList::FirstMessageReaching(int y) const { return list_.FirstMessageReaching(y); }
int cAccessDoorsFromList::MessageAt(int y) const { return list_.MessageAt(y); }
void cAccessDoorsFromList::ScrollTo(int position) { list_.ScrollTo(position); }
void cAccessDoorsFromList::SelectMessages(int first, int last) { list_.SelectMessages(first, last); }
void cAccessDoorsFromList::ClearSelection() { list_.ClearSelection(); }
void cAccessDoorsFromList::TakeFocus() { list_.TakeFocus(); }
void cAccessDoorsFromList::ActivateLink(int message, int item) { list_.ActivateLink(message, item); }
std::wstring cAccessDoorsFromList::Status() const { return list_.Parts().follow.Text(); }

bool cAccessDoorsFromList::CurrentMatch(int& message, int& number, int& count) const {
    cListFind& find = list_.Parts().find;
    const int current = find.Current();
    if (current < 0) return false;
    const std::vector<cFindMatch>& matches = find.Matches();
    if (static_cast<size_t>(current) >= matches.size()) return false;
    message = matches[static_cast<size_t>(current)].message;
    number = current + 1;
    count = static_cast<int>(matches.size());
    return true;
}
