// Following new messages: the part's doors answered from the list, and the
// list's calls handed to it.
#include "ConnectFollow.h"

#include "ListMsgs.h"
#include "Parts.h"

#include <new>

HWND cNewBelowDoorsFromList::Window() const { return list_.hwnd; }
int cNewBelowDoorsFromList::MessageCount() const { return static_cast<int>(list_.messages.size()); }
int cNewBelowDoorsFromList::MessageTop(int index) const { return list_.messages[index].top; }
int cNewBelowDoorsFromList::ScrollPosition() const { return list_.ScrollPosition(); }
int cNewBelowDoorsFromList::ClientHeight() const { return list_.ClientHeight(); }
int cNewBelowDoorsFromList::TotalHeight() const { return list_.totalHeight; }
bool cNewBelowDoorsFromList::IsScrolledToBottom() const { return list_.IsScrolledToBottom(); }
bool cNewBelowDoorsFromList::Dragging() const { return list_.selecting != 0; }
bool cNewBelowDoorsFromList::ShowBadge() const { return list_.showNewBelow; }
bool cNewBelowDoorsFromList::HasCallback() const { return list_.viewCallback != nullptr; }
void cNewBelowDoorsFromList::CallHost() {
    if (list_.viewCallback) list_.viewCallback(list_.viewContext, &list_);
}
void cNewBelowDoorsFromList::ScrollTo(int position) { list_.ScrollTo(position); }
int cNewBelowDoorsFromList::Pixels(int distance) const { return list_.Parts().platform.Scale().Pixels(distance); }
COLORREF cNewBelowDoorsFromList::BadgeBack() const { return ColorsOf(&list_, nullptr).separator; }
COLORREF cNewBelowDoorsFromList::BadgeText() const { return ColorsOf(&list_, nullptr).listBackground; }
HDC cNewBelowDoorsFromList::BackBufferDC() const { return list_.backBuffer ? list_.Parts().view.BackBufferDC() : nullptr; }

void cNewBelowDoorsFromList::RepaintArea(const RECT& area) { list_.Parts().view.RepaintArea(area); }

int cListMsgs::NewBelow() const { return Parts().follow.Count(); }

bool cListMsgs::NearTop() const { return Parts().follow.NearTop(); }

bool StaysWhileOff(cListMsgs& list) {
    if (list.follow != ListMsgsFollow::AtEnd || !list.hwnd) return false;
    if (list.selecting) return true;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(list.hwnd, SB_VERT, &info);
    const long long listHeight = static_cast<long long>(info.nMax) + 1;
    const int viewHeight = list.Parts().view.RangeViewHeight();
    return listHeight > viewHeight && !cListView::ShowsEnd(info.nPos, listHeight, viewHeight);
}

// Nothing in view changes: the picture is left alone but for the badge, and
// the scroll bar is drawn again only when its thumb moved.
int AddBelowView(cListMsgs& list, const char* title, const char* body, int styleNumber) {
    cListStore& store = list.Parts().store;
    RECT client = {0, 0, 0, 0};
    GetClientRect(list.hwnd, &client);
    const int top = list.messages.empty() ? 0 : store.NextTop(list.messages.back());
    const int position = list.ScrollPosition();
    if (!store.Append(title, body, styleNumber, client.right - client.left, top)) return -1;
    const cListMsgs::ScrollBarLook bar = list.ScrollBarPicture();
    list.UpdateScrollInfo(client.bottom - client.top);
    if (list.ScrollBarPicture() != bar) SetScrollPos(list.hwnd, SB_VERT, position, TRUE);
    cNewBelow& follow = list.Parts().follow;
    follow.AddedBelow(1);
    // The message is stored: a badge that could not be drawn for want of
    // memory is drawn with the next paint.
    try {
        follow.Refresh();
    } catch (const std::bad_alloc&) {
    }
    list.Parts().access.AnnounceMessage(static_cast<int>(list.messages.size()) - 1);
    follow.Changed();
    return 0;
}
