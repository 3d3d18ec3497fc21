// The message store: adding, stacking, re-layout, the scroll range and the
// searches over the sorted tops.
#include <algorithm>

#include "ListMsgs.h"
#include "Measure.h"

namespace {

RECT ClientRect(HWND window) {
    RECT client = {0, 0, 0, 0};
    if (window) GetClientRect(window, &client);
    return client;
}

// Looking into the queue costs as much as a hundred measurements, so a pass
// looks once before it starts and then once every couple of milliseconds.
class QueueWatch {
public:
    explicit QueueWatch(HWND window) : window_(window) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        interval_ = frequency.QuadPart / 500;
        next_ = 0;
    }
    bool SizeWaiting() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (now.QuadPart < next_) return false;
        next_ = now.QuadPart + interval_;
        MSG waiting;
        return window_ && PeekMessageA(&waiting, window_, 0, 0, PM_NOREMOVE) &&
               waiting.message == WM_SIZE;
    }

private:
    HWND window_;
    LONGLONG interval_;
    LONGLONG next_;
};

}  // namespace

int cListMsgs::AddMessage(const char* title, const char* body, int styleNumber) {
    RECT client = ClientRect(hwnd);
    int width = client.right - client.left;
    int clientHeight = client.bottom - client.top;
    bool wasEmpty = messages.empty();
    int top = wasEmpty ? 0 : messages.back().top + messages.back().height + separatorWidth;
    int oldPosition = ScrollPosition();
    // The picture can be shifted when it shows the end of the list as it stands.
    bool shiftable = !wasEmpty && hwnd && backBuffer && backBufferCurrent &&
                     backBufferPosition == oldPosition && layoutComplete && separatorWidth >= 0 &&
                     oldPosition == totalHeight - clientHeight && oldPosition >= 0;

    // Built in place: an unknown style throws here and the store stays as it was.
    messages.emplace_back(this, title, body, styleNumber, static_cast<int>(messages.size()), width,
                          top);
    totalHeight += messages.back().height + (wasEmpty ? 0 : separatorWidth);
    if (separatorWidth < 0) layoutComplete = false;

    std::string bar = ScrollBarPicture();
    UpdateScrollInfo(clientHeight);
    if (hwnd) SetScrollPos(hwnd, SB_VERT, totalHeight - clientHeight, FALSE);
    int shift = ScrollPosition() - oldPosition;
    if (shiftable && layoutComplete && shift > 0 && shift < clientHeight &&
        ScrollPosition() == totalHeight - clientHeight)
        ShiftBackBuffer(shift);
    else
        RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
    return 0;
}

void cListMsgs::Relayout(int width) {
    totalHeight = 0;
    if (messages.empty()) return;
    QueueWatch queue(hwnd);
    cMeasurer measurer(measureDC);
    int y = 0;
    size_t laidOut = 0;
    for (cMsg& msg : messages) {
        if (queue.SizeWaiting()) break;
        int h = msg.Layout(width, y, measurer);
        y += h + separatorWidth;
        ++laidOut;
    }
    totalHeight = laidOut ? y - separatorWidth : 0;
    layoutComplete = laidOut == messages.size() && separatorWidth >= 0;
}

void cListMsgs::UpdateScrollInfo(int clientHeight) {
    if (!hwnd) return;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = totalHeight - 1;
    info.nPage = static_cast<UINT>(std::max(clientHeight, 0));
    // The bar is drawn again with the next paint, not here: under Wine a
    // themed scroll bar costs milliseconds to draw, and messages come in bursts.
    SetScrollInfo(hwnd, SB_VERT, &info, FALSE);
}

std::string cListMsgs::ScrollBarPicture() const {
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    if (!hwnd || !GetScrollBarInfo(hwnd, OBJID_VSCROLL, &info)) return std::string();
    DWORD parts[] = {static_cast<DWORD>(info.xyThumbTop), static_cast<DWORD>(info.xyThumbBottom),
                     info.rgstate[0], info.rgstate[1], info.rgstate[2],
                     info.rgstate[3], info.rgstate[4], info.rgstate[5]};
    return std::string(reinterpret_cast<const char*>(parts), sizeof parts);
}

// A long list gains less than a pixel of thumb per message, so most changes
// leave the bar's picture as it was and it need not be drawn again.
void cListMsgs::InvalidateView(bool scrollBarChanged) {
    if (!hwnd) return;
    if (scrollBarChanged)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE);
    else
        InvalidateRect(hwnd, nullptr, FALSE);
}

bool cListMsgs::IsScrolledToBottom() {
    return GetScrollPos(hwnd, SB_VERT) == totalHeight - ClientHeight();
}

void cListMsgs::ScrollToBottom() {
    if (!hwnd) return;
    std::string bar = ScrollBarPicture();
    SetScrollPos(hwnd, SB_VERT, totalHeight - ClientHeight(), FALSE);
    RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
}

int cListMsgs::ScrollPosition() const { return hwnd ? GetScrollPos(hwnd, SB_VERT) : 0; }

int cListMsgs::ClientHeight() const {
    RECT client = ClientRect(hwnd);
    return client.bottom - client.top;
}

int cListMsgs::FirstMessageReaching(int y) const {
    int n = static_cast<int>(messages.size());
    if (!layoutComplete) {
        for (int i = 0; i < n; ++i)
            if (messages[i].top + messages[i].height >= y) return i;
        return n;
    }
    int low = 0, high = n;
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (messages[mid].top + messages[mid].height >= y)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The message under content y, the later one where two touch.
int cListMsgs::MessageAt(int y) const {
    int n = static_cast<int>(messages.size());
    if (!layoutComplete) {
        for (int i = n - 1; i >= 0; --i)
            if (messages[i].ContainsY(y)) return i;
        return -1;
    }
    int low = 0, high = n;  // first message whose top lies below y
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (messages[mid].top > y)
            high = mid;
        else
            low = mid + 1;
    }
    int candidate = low - 1;
    return candidate >= 0 && messages[candidate].ContainsY(y) ? candidate : -1;
}
