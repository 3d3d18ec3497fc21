// The message store: adding, stacking, re-layout, the scroll range and the
// searches over the sorted tops.
#include <algorithm>
#include <new>

#include "ListMsgs.h"
#include "text/Measure.h"
#include "text/TextEngine.h"

namespace {

RECT ClientRect(HWND window) {
    RECT client = {0, 0, 0, 0};
    if (window) GetClientRect(window, &client);
    return client;
}

// Looking into the queue costs as much as a hundred measurements, so a pass
// looks once before it starts and then once every couple of milliseconds.
// The look must not run anything: PeekMessage hands every message that
// another thread sends to this thread's windows to its window procedure
// (under Wine whatever PM_QS_ flags it gets), and a handler that adds
// messages or resizes the window in the middle of a pass would pull the
// store from under it. So it peeks only when GetQueueStatus, which runs
// nothing, shows posted messages and no sent ones; a send that slips in
// between is what the pass's own re-entrancy checks are for.
class QueueWatch {
public:
    explicit QueueWatch(HWND window) : window_(window) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        interval_ = frequency.QuadPart / 500;
        next_ = 0;
    }
    // `looked` tells whether PeekMessage ran (and so may have run a handler).
    bool SizeWaiting(bool& looked) {
        looked = false;
        if (!window_) return false;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (now.QuadPart < next_) return false;
        next_ = now.QuadPart + interval_;
        DWORD waiting = HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE));
        if (!(waiting & QS_POSTMESSAGE) || (waiting & QS_SENDMESSAGE)) return false;
        looked = true;
        MSG first;
        return PeekMessageA(&first, window_, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE) &&
               first.message == WM_SIZE;
    }

private:
    HWND window_;
    LONGLONG interval_;
    LONGLONG next_;
};

}  // namespace

int cListMsgs::NextTop(const cMsg& previous) const {
    return ListMsgsLimits::Clamp(static_cast<long long>(previous.top) + previous.height + SeparatorPixels(),
                                 0, ListMsgsLimits::maxListHeight);
}

namespace {
// A message keeps at most the height that ends at the list's limit.
int FitHeight(int top, int height) {
    return ListMsgsLimits::Clamp(height, 0, ListMsgsLimits::maxListHeight - top);
}
}  // namespace

// Painting only the rows that came in is right when every message draws
// inside its own box: not with negative margins, gaps or separator, nor with
// a time font taller than the title's (the time is centred on the title's
// line), nor once the list reached its limit (messages there have height 0,
// yet a frame).
bool cListMsgs::MayDrawOutsideBoxes() {
    if (SeparatorPixels() < 0 || totalHeight >= ListMsgsLimits::maxListHeight) return true;
    cMeasurer measurer = TextOf(this).Measurer();
    for (cMsgStyle& style : styles) {
        if (style.gap < 0 || style.margins.left < 0 || style.margins.top < 0 ||
            style.margins.right < 0 || style.margins.bottom < 0)
            return true;
        if (style.TimeLineHeight(measurer) > style.HeaderLineHeight(measurer)) return true;
    }
    return false;
}

// Everything that can fail happens while the message is built in place:
// deque::emplace_back then leaves the store as it was. What follows the
// append allocates nothing (but for the screen readers' announcement, which
// is left out when memory runs out), so an added message is always stored,
// counted in the scroll range and painted.
int cListMsgs::AddMessage(const char* title, const char* body, int styleNumber) {
    RECT client = ClientRect(hwnd);
    int width = client.right - client.left;
    int clientHeight = client.bottom - client.top;
    bool wasEmpty = messages.empty();
    int top = wasEmpty ? 0 : NextTop(messages.back());
    if (internal.redrawOff) {
        // Parsed and laid out only: the scroll range, the position and the
        // picture follow once redraw is on again.
        if (!StoreMessage(title, body, styleNumber, width, top)) return -1;
        internal.addedWhileOff = true;
        PictureChanged();
        return 0;
    }
    int oldPosition = ScrollPosition();
    // The picture can be shifted when it shows the end of the list as it stands.
    bool shiftable = !wasEmpty && hwnd && backBuffer && internal.backBufferCurrent &&
                     internal.backBufferPosition == oldPosition && internal.layoutComplete && SeparatorPixels() >= 0 &&
                     oldPosition == totalHeight - clientHeight && oldPosition >= 0 &&
                     internal.backBufferWidth == width && internal.backBufferHeight == clientHeight &&
                     !MayDrawOutsideBoxes();

    if (!StoreMessage(title, body, styleNumber, width, top)) return -1;

    ScrollBarLook bar = ScrollBarPicture();
    UpdateScrollInfo(clientHeight);
    if (hwnd) SetScrollPos(hwnd, SB_VERT, totalHeight - clientHeight, FALSE);
    int shift = ScrollPosition() - oldPosition;
    if (shiftable && internal.layoutComplete && shift > 0 && shift < clientHeight &&
        ScrollPosition() == totalHeight - clientHeight)
        ShiftBackBuffer(shift);
    else
        RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
    AnnounceMessage(static_cast<int>(messages.size()) - 1);
    return 0;
}

// Builds the message at the end and stacks it; false, with nothing changed,
// when memory ran out. An unknown style throws before anything changes.
bool cListMsgs::StoreMessage(const char* title, const char* body, int styleNumber, int width, int top) {
    try {
        messages.emplace_back(this, title, body, styleNumber, static_cast<int>(messages.size()), width, top);
    } catch (const std::bad_alloc&) {
        return false;
    }
    cMsg& added = messages.back();
    added.height = FitHeight(top, added.height);
    totalHeight = top + added.height;
    if (SeparatorPixels() < 0) internal.layoutComplete = false;
    return true;
}

int cListMsgs::AddMessages(const ListMsgsMessage* batch, size_t count) {
    if (!batch || count == 0) return 0;
    const bool wasOff = internal.redrawOff;
    internal.redrawOff = true;
    int added = 0;
    try {
        for (size_t i = 0; i < count; ++i) {
            if (AddMessage(batch[i].title, batch[i].body, batch[i].style) != 0) break;
            ++added;
        }
    } catch (...) {
        // What was added before the unknown style is shown, as it would be
        // after as many single calls.
        if (!wasOff) OnSetRedraw(true);
        throw;
    }
    if (!wasOff) OnSetRedraw(true);
    return added;
}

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
    if (added) AnnounceReorder();
}

// Walks by index and reads the size again at every step: whatever runs
// inside the pass may append messages, which the pass then lays out too.
// A nested pass (a size change handled inside this one) has laid out
// everything for the newer width: this one stops and leaves its result.
bool cListMsgs::Relayout(int width) {
    const unsigned pass = ++internal.layoutPasses;
    ++internal.pictureChanges;
    // From here on the layout reads the inputs as they are; a later size
    // change of the height alone keeps this width only if the pass completes.
    internal.layoutInputsChanged = false;
    internal.laidOutWidth = -1;
    totalHeight = 0;
    if (messages.empty()) {
        internal.laidOutWidth = width;
        return true;
    }
    QueueWatch queue(hwnd);
    cMeasurer measurer = TextOf(this).Measurer();
    long long y = 0;
    size_t laidOut = 0;
    bool outOfMemory = false;
    for (size_t i = 0; i < messages.size(); ++i) {
        bool looked = false;
        if (queue.SizeWaiting(looked)) break;
        if (looked) {
            if (internal.layoutPasses != pass) return true;
            // A handler may have selected other fonts into the measuring DC.
            measurer.Forget();
        }
        int top = ListMsgsLimits::Clamp(y, 0, ListMsgsLimits::maxListHeight);
        cMsg& msg = messages[i];
        try {
            msg.Layout(width, top, measurer);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        if (outOfMemory) {
            // The rest keep their heights (the failed one its unbroken
            // items), stacked again so that the store stays consistent.
            for (size_t j = i; j < messages.size(); ++j) {
                cMsg& rest = messages[j];
                rest.top = j == 0 ? 0 : NextTop(messages[j - 1]);
                rest.height = FitHeight(rest.top, rest.height);
                rest.ClampSelection();
            }
            laidOut = messages.size();
            y = static_cast<long long>(messages.back().top) + messages.back().height + SeparatorPixels();
            break;
        }
        msg.height = FitHeight(top, msg.height);
        y = static_cast<long long>(top) + msg.height + SeparatorPixels();
        ++laidOut;
    }
    totalHeight = laidOut ? static_cast<int>(
                                ListMsgsLimits::Clamp(y - SeparatorPixels(), 0, ListMsgsLimits::maxListHeight))
                          : 0;
    internal.layoutComplete = laidOut == messages.size() && SeparatorPixels() >= 0;
    if (laidOut == messages.size() && !outOfMemory && internal.layoutPasses == pass) internal.laidOutWidth = width;
    return !outOfMemory;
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

int cListMsgs::FirstMessageReaching(int y) const {
    int n = static_cast<int>(messages.size());
    if (!internal.layoutComplete) {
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
    if (!internal.layoutComplete) {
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
