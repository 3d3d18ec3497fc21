// The store: appending, stacking, re-layout, the searches over the sorted
// tops and the reader's place.
#include "model/Store.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>

#include "Limits.h"
#include "text/Measure.h"

namespace {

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

// A message keeps at most the height that ends at the list's limit.
int FitHeight(int top, int height) {
    return ListMsgsLimits::Clamp(height, 0, ListMsgsLimits::maxListHeight - top);
}

}  // namespace

int cListStore::NextTop(const cMsg& previous) const {
    return ListMsgsLimits::Clamp(static_cast<long long>(previous.top) + previous.height + doors_.SeparatorPixels(),
                                 0, ListMsgsLimits::maxListHeight);
}

// Painting only the rows that came in is right when every message draws
// inside its own box: not with negative margins, gaps or separator, nor with
// a time font taller than the title's (the time is centred on the title's
// line), nor once the list reached its limit (messages there have height 0,
// yet a frame).
bool cListStore::MayDrawOutsideBoxes() {
    if (doors_.SeparatorPixels() < 0 || totalHeight_ >= ListMsgsLimits::maxListHeight) return true;
    cMeasurer measurer = text_.Measurer();
    for (cMsgStyle& style : styles_) {
        if (style.gap < 0 || style.margins.left < 0 || style.margins.top < 0 ||
            style.margins.right < 0 || style.margins.bottom < 0)
            return true;
        if (style.TimeLineHeight(measurer) > style.HeaderLineHeight(measurer)) return true;
    }
    return false;
}

// Everything that can fail happens while the message is built in place:
// deque::emplace_back then leaves the store as it was.
bool cListStore::Append(const char* title, const char* body, int styleNumber, int width, int top) {
    const char* time = nextTime_;
    nextTime_ = nullptr;
    try {
        if (time)
            messages_.emplace_back(owner_, title, body, styleNumber, static_cast<int>(messages_.size()), width, top,
                                   std::string(time));
        else
            messages_.emplace_back(owner_, title, body, styleNumber, static_cast<int>(messages_.size()), width, top);
    } catch (const std::bad_alloc&) {
        return false;
    }
    cMsg& added = messages_.back();
    added.height = FitHeight(top, added.height);
    totalHeight_ = top + added.height;
    if (doors_.SeparatorPixels() < 0) layoutComplete_ = false;
    return true;
}

cMsg cListStore::Build(const char* title, const char* body, int styleNumber, const char* time, int width) const {
    if (time) return cMsg(owner_, title, body, styleNumber, 0, width, 0, std::string(time));
    return cMsg(owner_, title, body, styleNumber, 0, width, 0);
}

// deque::insert has no effect when an allocation fails (the messages' moves
// throw nothing), so the store is whole either way. Only the messages from
// `at` on are stacked again: the ones above keep their places.
bool cListStore::Insert(size_t at, std::vector<cMsg>& built) {
    if (built.empty()) return true;
    at = std::min(at, messages_.size());
    try {
        messages_.insert(messages_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(built.begin()),
                         std::make_move_iterator(built.end()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    built.clear();
    // A paint under way reads the messages that moved.
    doors_.PassBegins();
    // NextTop's sum, with the separator read once.
    const int separator = doors_.SeparatorPixels();
    long long y = at == 0 ? 0 : static_cast<long long>(messages_[at - 1].top) + messages_[at - 1].height + separator;
    int index = static_cast<int>(at);
    for (auto msg = messages_.begin() + static_cast<std::ptrdiff_t>(at); msg != messages_.end(); ++msg) {
        msg->index = index++;
        msg->top = ListMsgsLimits::Clamp(y, 0, ListMsgsLimits::maxListHeight);
        msg->height = FitHeight(msg->top, msg->height);
        y = static_cast<long long>(msg->top) + msg->height + separator;
    }
    restacked_ += messages_.size() - at;
    const cMsg& last = messages_.back();
    totalHeight_ = last.top + last.height;
    if (separator < 0) layoutComplete_ = false;
    return true;
}

// Walks by index and reads the size again at every step: whatever runs
// inside the pass may append messages, which the pass then lays out too.
// A nested pass (a size change handled inside this one) has laid out
// everything for the newer width: this one stops and leaves its result.
bool cListStore::Relayout(int width) {
    const unsigned pass = ++layoutPasses_;
    doors_.PassBegins();
    // From here on the layout reads the inputs as they are; a later size
    // change of the height alone keeps this width only if the pass completes.
    layoutInputsChanged_ = false;
    laidOutWidth_ = -1;
    totalHeight_ = 0;
    if (messages_.empty()) {
        laidOutWidth_ = width;
        return true;
    }
    QueueWatch queue(doors_.Window());
    cMeasurer measurer = text_.Measurer();
    long long y = 0;
    size_t laidOut = 0;
    bool outOfMemory = false;
    // Read again whenever a look into the queue may have run a handler.
    int separator = doors_.SeparatorPixels();
    for (size_t i = 0; i < messages_.size(); ++i) {
        bool looked = false;
        if (queue.SizeWaiting(looked)) break;
        if (looked) {
            if (layoutPasses_ != pass) return true;
            // A handler may have selected other fonts into the measuring DC.
            measurer.Forget();
            separator = doors_.SeparatorPixels();
        }
        int top = ListMsgsLimits::Clamp(y, 0, ListMsgsLimits::maxListHeight);
        cMsg& msg = messages_[i];
        try {
            msg.Layout(width, top, measurer);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        if (outOfMemory) {
            // The rest keep their heights (the failed one its unbroken
            // items), stacked again so that the store stays consistent.
            for (size_t j = i; j < messages_.size(); ++j) {
                cMsg& rest = messages_[j];
                rest.top = j == 0 ? 0 : NextTop(messages_[j - 1]);
                rest.height = FitHeight(rest.top, rest.height);
                rest.ClampSelection();
            }
            laidOut = messages_.size();
            y = static_cast<long long>(messages_.back().top) + messages_.back().height + doors_.SeparatorPixels();
            break;
        }
        msg.height = FitHeight(top, msg.height);
        y = static_cast<long long>(top) + msg.height + separator;
        ++laidOut;
    }
    totalHeight_ = laidOut ? static_cast<int>(ListMsgsLimits::Clamp(y - doors_.SeparatorPixels(), 0,
                                                                     ListMsgsLimits::maxListHeight))
                           : 0;
    layoutComplete_ = laidOut == messages_.size() && doors_.SeparatorPixels() >= 0;
    if (laidOut == messages_.size() && !outOfMemory && layoutPasses_ == pass) laidOutWidth_ = width;
    return !outOfMemory;
}

int cListStore::FirstMessageReaching(int y) const {
    int n = static_cast<int>(messages_.size());
    if (!layoutComplete_) {
        for (int i = 0; i < n; ++i)
            if (messages_[i].top + messages_[i].height >= y) return i;
        return n;
    }
    int low = 0, high = n;
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (messages_[mid].top + messages_[mid].height >= y)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The message under content y, the later one where two touch.
int cListStore::MessageAt(int y) const {
    int n = static_cast<int>(messages_.size());
    if (!layoutComplete_) {
        for (int i = n - 1; i >= 0; --i)
            if (messages_[i].ContainsY(y)) return i;
        return -1;
    }
    int low = 0, high = n;  // first message whose top lies below y
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (messages_[mid].top > y)
            high = mid;
        else
            low = mid + 1;
    }
    int candidate = low - 1;
    return candidate >= 0 && messages_[candidate].ContainsY(y) ? candidate : -1;
}

cReaderPlace cListStore::PlaceOfView() const {
    cReaderPlace place;
    if (messages_.empty()) return place;
    int p = 0;
    bool atEnd = true;
    if (!doors_.ViewPlace(p, atEnd) || atEnd) return place;
    place.atEnd = false;
    place.index = std::min(FirstMessageReaching(p), static_cast<int>(messages_.size()) - 1);
    const cMsg& msg = messages_[place.index];
    if (p < msg.top)
        place.gap = p - msg.top;
    else if (msg.height > 0)
        place.fraction = static_cast<double>(p - msg.top) / msg.height;
    return place;
}

void cListStore::KeepPlace(const cReaderPlace& place, int clientHeight) {
    if (messages_.empty()) return;
    long long position = static_cast<long long>(totalHeight_) - clientHeight;
    if (!place.atEnd && place.index < static_cast<int>(messages_.size())) {
        const cMsg& msg = messages_[place.index];
        position = place.gap < 0 ? static_cast<long long>(msg.top) + place.gap
                                 : msg.top + static_cast<long long>(place.fraction * msg.height + 0.5);
    }
    doors_.SetViewPosition(ListMsgsLimits::Clamp(position, 0, ListMsgsLimits::maxListHeight));
}
