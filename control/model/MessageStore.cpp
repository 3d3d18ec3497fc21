// The redraw switch, the scroll range and the scroll position.
#include <algorithm>

#include "ListMsgs.h"
#include "Parts.h"

namespace {

RECT ClientRect(HWND window) {
    RECT client = {0, 0, 0, 0};
    if (window) GetClientRect(window, &client);
    return client;
}

}  // namespace

void cListMsgs::OnSetRedraw(bool redraw) {
    if (!redraw) {
        internal.redrawOff = true;
        return;
    }
    if (!internal.redrawOff) return;
    internal.redrawOff = false;
    const bool added = internal.addedWhileOff;
    const bool changed = added || internal.repaintWhileOff;
    internal.addedWhileOff = internal.repaintWhileOff = false;
    if (!hwnd || !changed) return;
    int clientHeight = ClientHeight();
    UpdateScrollInfo(clientHeight);
    if (added) SetScrollPos(hwnd, SB_VERT, totalHeight - clientHeight, FALSE);
    RedrawBackBuffer();
    InvalidateView(true);
    // A history is no news to read out: screen readers learn that the list changed.
    if (added) Parts().access.AnnounceReorder();
}

void cListMsgs::UpdateScrollInfo(int clientHeight) {
    if (!hwnd) return;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = totalHeight - 1;
    info.nPage = static_cast<UINT>(std::max(clientHeight, 0));
    internal.rangeViewHeight = clientHeight;
    // The bar is drawn again with the next paint, not here: under Wine a
    // themed scroll bar costs milliseconds to draw, and messages come in bursts.
    SetScrollInfo(hwnd, SB_VERT, &info, FALSE);
}

bool cListMsgs::ScrollBarLook::operator!=(const ScrollBarLook& other) const {
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i)
        if (parts[i] != other.parts[i]) return true;
    return false;
}

cListMsgs::ScrollBarLook cListMsgs::ScrollBarPicture() const {
    ScrollBarLook look;
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    if (!hwnd || !GetScrollBarInfo(hwnd, OBJID_VSCROLL, &info)) return look;
    DWORD parts[] = {static_cast<DWORD>(info.xyThumbTop), static_cast<DWORD>(info.xyThumbBottom),
                     info.rgstate[0], info.rgstate[1], info.rgstate[2],
                     info.rgstate[3], info.rgstate[4], info.rgstate[5]};
    for (size_t i = 0; i < 8; ++i) look.parts[i] = parts[i];
    return look;
}

// A long list gains less than a pixel of thumb per message, so most changes
// leave the bar's picture as it was and it need not be drawn again.
void cListMsgs::InvalidateView(bool scrollBarChanged) {
    if (!hwnd) return;
    if (internal.redrawOff) {
        internal.repaintWhileOff = true;
        return;
    }
    if (scrollBarChanged)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE);
    else
        InvalidateRect(hwnd, nullptr, FALSE);
}

// A list that fits its view is at its top, not at its end: a width change
// that makes it taller than the view keeps its first message in sight. A
// view of height 0 can still scroll: the bar's last position is then one
// short of the list's height.
bool cListMsgs::ShowsEnd(long long position, long long listHeight, long long viewHeight) {
    const long long end = viewHeight <= 0 && listHeight > 0 ? listHeight - 1 : listHeight - viewHeight;
    return end >= 0 && position == end;
}

bool cListMsgs::IsScrolledToBottom() {
    return ShowsEnd(GetScrollPos(hwnd, SB_VERT), totalHeight, ClientHeight());
}

void cListMsgs::ScrollToBottom() {
    if (!hwnd) return;
    ScrollBarLook bar = ScrollBarPicture();
    SetScrollPos(hwnd, SB_VERT, totalHeight - ClientHeight(), FALSE);
    RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
}

int cListMsgs::ScrollPosition() const { return hwnd ? GetScrollPos(hwnd, SB_VERT) : 0; }

int cListMsgs::ClientHeight() const {
    RECT client = ClientRect(hwnd);
    return client.bottom - client.top;
}
