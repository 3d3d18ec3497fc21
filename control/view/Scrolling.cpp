// Scrolling: the scroll bar's range and position, the bar's keys and
// thumb, the wheel, and what a scroll invalidates.
#include <algorithm>

#include "view/ListView.h"

namespace {

RECT ClientRect(HWND window) {
    RECT client = {0, 0, 0, 0};
    if (window) GetClientRect(window, &client);
    return client;
}

// The message carries only the low 16 bits of the thumb position; the scroll
// bar's 32-bit track position gives the rest, so long lists drag to their
// end. Of the positions the bar can take that have those low bits, the one
// nearest the track position wins; in a range that fits in 16 bits that is
// the field itself.
int ThumbPosition(HWND window, WPARAM wParam) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS | SIF_RANGE | SIF_PAGE;
    GetScrollInfo(window, SB_VERT, &info);
    const long long low16 = HIWORD(wParam);
    const long long track = info.nTrackPos;
    const long long lastPosition =
        static_cast<long long>(info.nMax) - std::max<long long>(info.nPage, 1) + 1;
    const long long base = (track & ~0xFFFFLL) | low16;
    long long best = low16;  // none can be reached: the position is clamped later
    long long bestDistance = -1;
    for (long long candidate : {base - 0x10000, base, base + 0x10000}) {
        if (candidate < info.nMin || candidate > lastPosition) continue;
        long long distance = candidate > track ? candidate - track : track - candidate;
        if (bestDistance < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return static_cast<int>(best);
}

}  // namespace

void cListView::ScrollTo(int position) {
    if (!window_) return;
    int low = 0, high = 0;
    GetScrollRange(window_, SB_VERT, &low, &high);
    if (position < 0) position = 0;
    if (position > high) position = high;
    cScrollBarPicture bar = ScrollBarPicture();
    SetScrollPos(window_, SB_VERT, position, FALSE);
    RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
}

void cListView::OnVScroll(WPARAM wParam) {
    int p = ScrollPosition();
    int page = ClientHeight();
    int low = 0, high = 0;
    GetScrollRange(window_, SB_VERT, &low, &high);
    int position = p;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: position = p - doors_.Pixels(50); break;
        case SB_LINEDOWN: position = p + doors_.Pixels(50); break;
        case SB_PAGEUP: position = p - page; break;
        case SB_PAGEDOWN: position = p + page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = ThumbPosition(window_, wParam); break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = high; break;
        default: break;
    }
    ScrollTo(position);
}

void cListView::ScrollByWheel(int distance) {
    int p = ScrollPosition();
    const int step = doors_.Pixels(50);
    ScrollTo(distance > 0 ? p - step : p + step);
}

void cListView::UpdateScrollInfo(int clientHeight) {
    if (!window_) return;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = doors_.TotalHeight() - 1;
    info.nPage = static_cast<UINT>(std::max(clientHeight, 0));
    rangeViewHeight_ = clientHeight;
    // The bar is drawn again with the next paint, not here: under Wine a
    // themed scroll bar costs milliseconds to draw, and messages come in bursts.
    SetScrollInfo(window_, SB_VERT, &info, FALSE);
}

bool cScrollBarPicture::operator!=(const cScrollBarPicture& other) const {
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i)
        if (parts[i] != other.parts[i]) return true;
    return false;
}

cScrollBarPicture cListView::ScrollBarPicture() const {
    cScrollBarPicture look;
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    if (!window_ || !GetScrollBarInfo(window_, OBJID_VSCROLL, &info)) return look;
    DWORD parts[] = {static_cast<DWORD>(info.xyThumbTop), static_cast<DWORD>(info.xyThumbBottom),
                     info.rgstate[0], info.rgstate[1], info.rgstate[2],
                     info.rgstate[3], info.rgstate[4], info.rgstate[5]};
    for (size_t i = 0; i < 8; ++i) look.parts[i] = parts[i];
    return look;
}

// A long list gains less than a pixel of thumb per message, so most changes
// leave the bar's picture as it was and it need not be drawn again.
void cListView::InvalidateView(bool scrollBarChanged) {
    if (!window_) return;
    if (redrawOff_) {
        repaintWhileOff_ = true;
        return;
    }
    if (scrollBarChanged)
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE);
    else
        InvalidateRect(window_, nullptr, FALSE);
}

// A list that fits its view is at its top, not at its end: a width change
// that makes it taller than the view keeps its first message in sight. A
// view of height 0 can still scroll: the bar's last position is then one
// short of the list's height.
bool cListView::ShowsEnd(long long position, long long listHeight, long long viewHeight) {
    const long long end = viewHeight <= 0 && listHeight > 0 ? listHeight - 1 : listHeight - viewHeight;
    return end >= 0 && position == end;
}

bool cListView::IsScrolledToBottom() const {
    return ShowsEnd(GetScrollPos(window_, SB_VERT), doors_.TotalHeight(), ClientHeight());
}

void cListView::ScrollToBottom() {
    if (!window_) return;
    cScrollBarPicture bar = ScrollBarPicture();
    SetScrollPos(window_, SB_VERT, doors_.TotalHeight() - ClientHeight(), FALSE);
    RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
}

int cListView::ScrollPosition() const { return window_ ? GetScrollPos(window_, SB_VERT) : 0; }

int cListView::ClientHeight() const {
    RECT client = ClientRect(window_);
    return client.bottom - client.top;
}
