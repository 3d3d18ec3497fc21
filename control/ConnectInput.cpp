// The list's selection and pointer methods, handed on to the input, and the
// doors through which the input reaches the rest of the list.
#include "ConnectInput.h"

#include "Parts.h"

cSelectionState SelectionStateOf(cListMsgs& list) {
    return {list.selecting,   list.dragFirstMsg, list.dragLastMsg, list.selFirstMsg,
            list.selLastMsg,  list.selFirstItem, list.selLastItem, list.anchorX,
            list.anchorY,     list.pressedLinkMsg, list.pressedLinkItem};
}

std::deque<cMsg>& cInputDoorsFromList::Messages() { return list_.messages; }
int cInputDoorsFromList::MessageAt(int contentY) const { return list_.MessageAt(contentY); }
HWND cInputDoorsFromList::Window() const { return list_.hwnd; }
int cInputDoorsFromList::ScrollPosition() const { return list_.ScrollPosition(); }
void cInputDoorsFromList::RepaintMessages(int first, int last) { list_.Parts().view.RepaintMessages(first, last); }
void cInputDoorsFromList::RedrawBackBuffer() { list_.RedrawBackBuffer(); }
void cInputDoorsFromList::InvalidateView(bool scrollBarChanged) { list_.InvalidateView(scrollBarChanged); }
bool cInputDoorsFromList::Utf8() const { return list_.TextEncoding() == CP_UTF8; }
int cInputDoorsFromList::Dpi() const { return list_.Dpi(); }
bool cInputDoorsFromList::ShowsLinkTargets() const { return list_.showLinkTargets; }
void cInputDoorsFromList::AnnounceSelection() { list_.Parts().access.AnnounceSelection(); }
bool cInputDoorsFromList::ScrollsWhileDragging() const { return list_.autoScrollWhileDragging; }
int cInputDoorsFromList::ViewHeight() const { return list_.ClientHeight(); }
int cInputDoorsFromList::ListHeight() const { return list_.totalHeight; }
void cInputDoorsFromList::ScrollViewTo(int position) { list_.ScrollTo(position); }
bool cInputDoorsFromList::SelectsCharacters() const { return list_.selectionUnit == ListMsgsSelect::Characters; }
cMeasurer cInputDoorsFromList::Measurer() { return list_.Parts().text.Measurer(); }

const cMsgStyle* cInputDoorsFromList::StyleOf(const cMsg& msg) {
    if (msg.style < 0 || static_cast<size_t>(msg.style) >= list_.styles.size()) return nullptr;
    return list_.GetStyle(static_cast<unsigned>(msg.style));
}

// A copy the callback may keep or change.
void cInputDoorsFromList::FollowLink(const std::string& target) {
    if (list_.linkCallbackEx) {
        const std::string copy = target;
        list_.linkCallbackEx(list_.linkContext, &list_, copy);
    } else if (list_.linkCallback) {
        std::string copy = target;
        list_.linkCallback(&copy);
    }
}

void cListMsgs::ClearSelection() { Parts().selection.Clear(); }
void cListMsgs::SelectAll() { Parts().selection.SelectAll(); }
void cListMsgs::SelectMessages(int first, int last) { Parts().selection.SelectMessages(first, last); }
void cListMsgs::SetDragRanges() { Parts().selection.SetDragRanges(); }
void cListMsgs::ActivateLink(int m, int item) { Parts().pointer.ActivateLink(m, item); }
void cListMsgs::OnLButtonDown(WPARAM wParam, LPARAM lParam) { Parts().pointer.OnLButtonDown(lParam, wParam); }
void cListMsgs::OnMouseMove(WPARAM, LPARAM lParam) { Parts().pointer.OnMouseMove(lParam); }
void cListMsgs::OnLButtonUp(WPARAM, LPARAM lParam) { Parts().pointer.OnLButtonUp(lParam); }
void cListMsgs::OnLButtonDblClk(WPARAM, LPARAM lParam) { Parts().pointer.OnLButtonDblClk(lParam); }

void cListMsgs::SelectRange(ListMsgsPosition anchor, ListMsgsPosition active) {
    Parts().selection.SelectPlaces(anchor, active, selectionUnit == ListMsgsSelect::Characters);
}

bool cListMsgs::GetSelectionRange(ListMsgsPosition& anchor, ListMsgsPosition& active) const {
    return Parts().selection.Ends(anchor, active);
}

std::deque<cMsg>& cKeyDoorsFromList::Messages() { return list_.messages; }
const cMsgStyle* cKeyDoorsFromList::StyleOf(const cMsg& msg) {
    if (msg.style < 0 || msg.style >= static_cast<int>(list_.styles.size())) return nullptr;
    return &list_.styles[static_cast<size_t>(msg.style)];
}
cMeasurer cKeyDoorsFromList::Measurer() { return list_.Parts().text.Measurer(); }
bool cKeyDoorsFromList::ByCharacters() const { return list_.selectionUnit == ListMsgsSelect::Characters; }
bool cKeyDoorsFromList::Dragging() const { return list_.selecting != 0; }
int cKeyDoorsFromList::ScrollPosition() const { return list_.ScrollPosition(); }
int cKeyDoorsFromList::ViewHeight() const { return list_.ClientHeight(); }
void cKeyDoorsFromList::ScrollViewTo(int position) { list_.ScrollTo(position); }
void cKeyDoorsFromList::AnnounceSelection() { list_.Parts().access.AnnounceSelection(); }
