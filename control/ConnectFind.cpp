// The list's find, handed on to the model's search; the view follows the
// current match, and screen readers hear of it.
#include <algorithm>

#include "ListMsgs.h"
#include "Parts.h"

static_assert(ListMsgsFindMatchCase == kFindMatchCase && ListMsgsFindMatchDiacritics == kFindMatchDiacritics,
              "the list's find flags are the search's");

namespace {

// The message holding the current match, -1 for none.
int CurrentMessage(cListFind& find) {
    const int current = find.Current();
    if (current < 0) return -1;
    const std::vector<cFindMatch>& matches = find.Matches();
    return static_cast<size_t>(current) < matches.size() ? matches[static_cast<size_t>(current)].message : -1;
}

// Content rows [top, bottom) of the line the match starts on: its first
// element's.
void MatchLine(const cMsg& msg, const cFindMatch& match, long long& top, long long& bottom) {
    const long long origin = static_cast<long long>(msg.top) + msg.bodyRect.top;
    int index = match.part == cFindMatch::Time && msg.ItemCount() > 1 ? 1 : 0;
    if (match.part == cFindMatch::Body) index = cListFind::MatchItem(msg, match);
    if (index < 0 || index >= msg.ItemCount()) {
        top = msg.top;
        bottom = static_cast<long long>(msg.top) + msg.height;
        return;
    }
    const cMsgItem& item = msg.items[static_cast<size_t>(index)];
    top = origin + item.y;
    bottom = top + std::max(item.cy, 1);
}

}  // namespace

int cListMsgs::FindAll(const std::string& text, unsigned flags) {
    cListFind& find = Parts().find;
    const int before = CurrentMessage(find);
    const int found = find.FindAll(text, flags);
    if (found >= 0) {
        RedrawBackBuffer();
        InvalidateView(false);
        Parts().access.MatchGone(before);
    }
    return found;
}

int cListMsgs::FindNext(bool forward) {
    cListFind& find = Parts().find;
    const int before = CurrentMessage(find);
    const int index = find.Next(forward, ScrollPosition());
    if (index < 0) return 0;
    const cFindMatch match = find.Matches()[static_cast<size_t>(index)];
    if (match.message < 0 || match.message >= static_cast<int>(messages.size())) return index + 1;
    long long top = 0, bottom = 0;
    MatchLine(messages[static_cast<size_t>(match.message)], match, top, bottom);
    const int p = ScrollPosition();
    const int height = ClientHeight();
    if (top < p || bottom > static_cast<long long>(p) + height) {
        // Its line in the middle of the view.
        const long long to = (top + bottom) / 2 - height / 2;
        ScrollTo(static_cast<int>(std::max<long long>(0, std::min<long long>(to, ListMsgsLimits::maxListHeight))));
    } else {
        cListView& view = Parts().view;
        if (before >= 0 && before != match.message) view.RepaintMessages(before, before);
        view.RepaintMessages(match.message, match.message);
    }
    Parts().access.AnnounceMatch(before);
    return index + 1;
}

int cListMsgs::FindCount() const { return Parts().find.Count(); }

int cListMsgs::FindCurrent() const { return Parts().find.Current() + 1; }

void cListMsgs::ClearFind() {
    cListFind& find = Parts().find;
    const bool had = find.Active();
    const int before = CurrentMessage(find);
    find.Clear();
    if (had) {
        RedrawBackBuffer();
        InvalidateView(false);
        Parts().access.MatchGone(before);
    }
}
