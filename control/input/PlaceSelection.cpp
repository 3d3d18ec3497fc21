// A selection kept as places: by characters, or by words from places the
// keys or the host gave.
#include <algorithm>

#include "input/Selection.h"

namespace {

// Widens first..last to take in e. Both start at -1 for "nothing yet", so the first e sets both: 5
// gives 5..5, then 3 gives 3..5.
void Include(int e, int& first, int& last) {
    if (first < 0 || e < first) first = e;
    if (e > last) last = e;
}

// The list must not be empty: past its end this reads message n - 1. A message before the list
// becomes the first title's place, one beyond it the last body's end.
ListMsgsPosition Kept(const std::deque<cMsg>& messages, ListMsgsPosition p) {
    const int n = static_cast<int>(messages.size());
    if (p.message < 0) return {0, MsgPlace::Title};
    if (p.message >= n) return {n - 1, static_cast<int>(messages[n - 1].body.size())};
    p.place = messages[p.message].ClampPlace(p.place);
    return p;
}

// The first element that holds place or comes after it; -1 when none does.
int ElementFrom(const cMsg& msg, int place) {
    // Elements that span nothing are passed over. With spans 0..5 and 6..9, place 5 yields the
    // second element, since an end lies outside its element.
    for (int i = 0; i < msg.ItemCount(); ++i) {
        int from = 0, to = 0;
        msg.ItemSpan(i, from, to);
        if (from < to && to > place) return i;
    }
    return -1;
}

// The last element that holds a place before `place`; -1 when none does.
int ElementUpTo(const cMsg& msg, int place) {
    for (int i = msg.ItemCount() - 1; i >= 0; --i) {
        int from = 0, to = 0;
        msg.ItemSpan(i, from, to);
        if (from < to && from < place) return i;
    }
    return -1;
}

}  // namespace

void cListSelection::SelectPlaces(ListMsgsPosition anchor, ListMsgsPosition active, bool characters,
                                  int& changedFirst, int& changedLast) {
    std::deque<cMsg>& messages = doors_.Messages();
    changedFirst = changedLast = -1;
    // An empty list leaves the previous places and selection fields as they were.
    if (messages.empty()) return;
    const int n = static_cast<int>(messages.size());
    anchor = Kept(messages, anchor);
    active = Kept(messages, active);
    const ListMsgsPosition from = std::min(anchor, active);
    const ListMsgsPosition to = std::max(anchor, active);
    anchorAtLast_ = active < anchor;

    if (!characters) {
        // Out to whole elements: the one the start lies in (or the next),
        // the one the end's last character lies in (or the one before); a
        // stretch of nothing takes the element it lies in.
        int first = from.message, last = to.message;
        int firstItem = ElementFrom(messages[first], from.place);
        int lastItem = from == to ? firstItem : ElementUpTo(messages[last], to.place);
        // Nothing in this message lies at or after the start, so the range begins with the next
        // message's first element; after the last message there is no range at all.
        if (firstItem < 0) {
            firstItem = 0;
            if (++first > n - 1) first = last = -1;
        }
        if (last >= 0 && lastItem < 0) {
            if (--last < 0)
                last = -1;
            else
                lastItem = messages[last].ItemCount() - 1;
        }
        // A stretch lying wholly between two elements finds them crossed. With spans 0..5 and
        // 6..9, places 5 to 6 give firstItem 1 and lastItem 0; swapped, both neighbours are
        // selected.
        if (first >= 0 && first == last && firstItem > lastItem) std::swap(firstItem, lastItem);
        s_.dragFirstMsg = first;
        s_.dragLastMsg = last;
        s_.selFirstItem = firstItem;
        s_.selLastItem = lastItem;
        ApplyElementRanges(changedFirst, changedLast);
        // Equal places at a message's end find no element either way: in message 3 of a longer
        // list, first becomes 4 and last 2, which counts as empty.
        const bool empty = first < 0 || last < 0 || first > last;
        s_.selFirstMsg = empty ? -1 : first;
        s_.selLastMsg = empty ? -1 : last;
        if (empty) s_.selFirstItem = s_.selLastItem = -1;
    } else {
        const bool empty = !(from < to);
        auto set = [&](int e, int fromPlace, int toPlace) {
            if (messages[e].SelectPlaces(fromPlace, toPlace)) Include(e, changedFirst, changedLast);
        };
        // Only messages marked before and outside the new stretch are cleared here; those inside
        // get their new places below, so a message is not changed twice.
        if (markedFirst_ >= 0) {
            for (int e = markedFirst_; e <= markedLast_ && e < n; ++e)
                if (empty || e < from.message || e > to.message) {
                    if (messages[e].SelectItems(-1, -1)) Include(e, changedFirst, changedLast);
                }
        }
        if (empty) {
            MarkRange(-1, -1);
            s_.dragFirstMsg = s_.dragLastMsg = s_.selFirstMsg = s_.selLastMsg = -1;
            s_.selFirstItem = s_.selLastItem = -1;
        } else {
            // From place 10 of message 2 to place 3 of message 4: message 2 is taken from 10 to
            // its end, 3 whole, 4 from its title to 3.
            for (int e = from.message; e <= to.message; ++e) {
                const int end = static_cast<int>(messages[e].body.size());
                set(e, e == from.message ? from.place : static_cast<int>(MsgPlace::Title),
                    e == to.message ? to.place : end);
            }
            MarkRange(from.message, to.message);
            s_.dragFirstMsg = s_.selFirstMsg = from.message;
            s_.dragLastMsg = s_.selLastMsg = to.message;
            s_.selFirstItem = messages[from.message].selFirst;
            s_.selLastItem = messages[to.message].selLast;
        }
    }
    // Kept within the list but not widened to elements, and in the caller's order, so Ends gives
    // back the exact places even for a selection by words.
    placeAnchor_ = anchor;
    placeActive_ = active;
    placesByCharacters_ = characters;
}

void cListSelection::SelectPlaces(ListMsgsPosition anchor, ListMsgsPosition active, bool characters) {
    if (s_.selecting) {
        // Reset first: ReleaseCapture sends WM_CAPTURECHANGED before it returns, and the drag must
        // already be over by then.
        s_.selecting = 0;
        ReleaseCapture();
    }
    int changedFirst = -1, changedLast = -1;
    SelectPlaces(anchor, active, characters, changedFirst, changedLast);
    doors_.RepaintMessages(changedFirst, changedLast);
    if (changedFirst >= 0) doors_.AnnounceSelection();
}

bool cListSelection::Ends(ListMsgsPosition& anchor, ListMsgsPosition& active) const {
    if (HasPlaces()) {
        anchor = placeAnchor_;
        active = placeActive_;
        return true;
    }
    const std::deque<cMsg>& messages = doors_.Messages();
    const int n = static_cast<int>(messages.size());
    // During a drag selFirstMsg is the pressed message and may lie after selLastMsg; the drag
    // fields hold the ordered range.
    const int firstMsg = s_.selecting ? s_.dragFirstMsg : s_.selFirstMsg;
    const int lastMsg = s_.selecting ? s_.dragLastMsg : s_.selLastMsg;
    if (markedFirst_ < 0 || firstMsg < 0 || lastMsg < firstMsg || lastMsg >= n) return false;
    const cMsg& first = messages[firstMsg];
    const cMsg& last = messages[lastMsg];
    if (first.selFirst < 0 || last.selLast < 0) return false;
    // Without kept places the ends are the outer edges of the marked elements: spans 4..9 and
    // 12..20 in one message give 4 and 20, exchanged when the anchor is at the last.
    int from = 0, to = 0, unused = 0;
    first.ItemSpan(first.selFirst, from, unused);
    last.ItemSpan(last.selLast, unused, to);
    const ListMsgsPosition start = {firstMsg, from};
    const ListMsgsPosition end = {lastMsg, to};
    anchor = anchorAtLast_ ? end : start;
    active = anchorAtLast_ ? start : end;
    return true;
}
