// Hit tests of a message, and the selection's ranges over the messages.
#include "input/Selection.h"

#include <algorithm>
#include <vector>

#include "input/Places.h"

namespace {
// A body line of bidi text as it stands: its elements from the left, and
// which way it reads. The line of point p (message coordinates): the first
// whose bottom is not above it; false for the header's line or below all.
struct StandingLine {
    std::vector<int> visual;
    size_t index = 0;
};
bool LineUnder(const cMsg& msg, POINT p, std::vector<places::Line>& lines, StandingLine& out) {
    places::Lines(msg, lines);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (p.y > lines[k].bottom) continue;
        if (k == 0) return false;
        out.index = k;
        out.visual.clear();
        for (int i = lines[k].first; i <= lines[k].last; ++i)
            if (msg.items[i].IsHitTestable()) out.visual.push_back(i);
        std::stable_sort(out.visual.begin(), out.visual.end(),
                         [&](int a, int b) { return msg.items[a].x < msg.items[b].x; });
        return !out.visual.empty();
    }
    return false;
}
// Where p's x falls on the line: the element under it (its position in
// `visual`), or between two (gap: the one on the right), before the
// leftmost (0 with `left`) or past the rightmost (`right`).
struct Fall {
    size_t at = 0;
    bool inside = false, left = false, right = false;
};
Fall FallOf(const cMsg& msg, const StandingLine& line, int dx) {
    Fall f;
    for (size_t k = 0; k < line.visual.size(); ++k) {
        const cMsgItem& item = msg.items[line.visual[k]];
        if (dx < item.x) {
            f.at = k;
            f.left = k == 0;
            return f;
        }
        if (dx <= item.x + item.cx) {
            f.at = k;
            f.inside = true;
            return f;
        }
    }
    f.at = line.visual.size() - 1;
    f.right = true;
    return f;
}
}  // namespace

int cMsg::ItemAt(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (!item.IsHitTestable()) continue;
        if (item.x <= dx && dx <= item.x + item.cx && item.y <= dy && dy <= item.y + item.cy)
            return i;
    }
    return -1;
}

// Reads the elements as lines from left to right: where does a selection that
// starts at p begin?
int cMsg::FirstItemFrom(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    if (dy < 0) return 0;
    std::vector<places::Line> lines;
    StandingLine line;
    if (!ItemLevels().empty() && LineUnder(*this, p, lines, line)) {
        // In reading order from p: a right-to-left line reads from its right.
        const Fall f = FallOf(*this, line, dx);
        const bool rtl = Direction() == 1;
        const places::Line& l = lines[line.index];
        if (f.inside) return line.visual[f.at];
        if (rtl ? f.left : f.right)
            return line.index + 1 < lines.size() ? lines[line.index + 1].first : -1;
        if (rtl ? f.right : f.left) return l.first;
        return line.visual[rtl ? f.at - 1 : f.at];
    }
    int prevRight = 0, prevBottom = 0;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (!item.IsHitTestable()) continue;
        // The element begins a new line and the point lies right of where
        // the previous line ends: the selection begins on the next line.
        if (item.x < prevRight && dx >= prevRight && dy < prevBottom) return i;
        if (dx < item.x + item.cx && dy < item.y + item.cy) return i;
        prevRight = item.x + item.cx;
        prevBottom = item.y + item.cy;
    }
    return -1;
}

int cMsg::LastItemUpTo(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    int count = ItemCount();
    if (dy > bodyRect.bottom - bodyRect.top) return count - 1;
    std::vector<places::Line> lines;
    StandingLine line;
    if (!ItemLevels().empty() && LineUnder(*this, p, lines, line)) {
        const Fall f = FallOf(*this, line, dx);
        const bool rtl = Direction() == 1;
        const places::Line& l = lines[line.index];
        if (f.inside) return line.visual[f.at];
        if (rtl ? f.left : f.right) return l.last;
        if (rtl ? f.right : f.left) return l.first - 1;
        return line.visual[rtl ? f.at : f.at - 1];
    }
    for (int i = count - 1; i >= 0; --i) {
        const cMsgItem& item = items[i];
        if (!item.IsHitTestable()) continue;
        if (item.x == 0 && dx < 0 && dy >= item.y) return i > 0 ? i - 1 : -1;
        if (dx >= item.x && dy >= item.y) return i;
    }
    return -1;
}

int cMsg::LinkAt(POINT p, std::string& target) const {
    int i = LinkIndexAt(p);
    if (i >= 0) target = items[i].linkTarget;
    return i;
}

int cMsg::LinkIndexAt(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (item.kind != ItemKind::Link) continue;
        if (item.x <= dx && dx <= item.x + item.cx && item.y <= dy && dy <= item.y + item.cy) return i;
    }
    return -1;
}

namespace {
// Widens [first, last] to hold message e.
void Include(int e, int& first, int& last) {
    if (first < 0 || e < first) first = e;
    if (e > last) last = e;
}
}  // namespace

// Only the marked messages can have a range: the rest need no visit.
void cListSelection::Clear() {
    std::deque<cMsg>& messages = doors_.Messages();
    int n = static_cast<int>(messages.size());
    int changedFirst = -1, changedLast = -1;
    if (markedFirst_ >= 0) {
        for (int e = markedFirst_; e <= markedLast_ && e < n; ++e) {
            if (messages[e].SelectItems(-1, -1)) Include(e, changedFirst, changedLast);
        }
    }
    markedFirst_ = markedLast_ = -1;
    anchorAtLast_ = false;
    ForgetPlaces();
    s_.selFirstMsg = s_.selLastMsg = s_.selFirstItem = s_.selLastItem = -1;
    // Nothing changed, nothing to paint: a view that cannot paint part of
    // itself would paint all of it.
    if (changedFirst < 0) return;
    doors_.RepaintMessages(changedFirst, changedLast);
    doors_.AnnounceSelection();
}

void cListSelection::SelectAll() {
    std::deque<cMsg>& messages = doors_.Messages();
    if (s_.selecting) {
        s_.selecting = 0;
        ReleaseCapture();
    }
    int n = static_cast<int>(messages.size());
    if (n == 0) return;
    s_.selFirstMsg = s_.dragFirstMsg = 0;
    s_.selLastMsg = s_.dragLastMsg = n - 1;
    s_.selFirstItem = 0;
    s_.selLastItem = messages[n - 1].ItemCount() - 1;
    anchorAtLast_ = false;
    int changedFirst = -1, changedLast = -1;
    ApplyDragRanges(changedFirst, changedLast);
    // Everything selected already: the picture and what screen readers
    // were told stand.
    if (changedFirst < 0) return;
    doors_.RedrawBackBuffer();
    doors_.InvalidateView(false);
    doors_.AnnounceSelection();
}

void cListSelection::SelectMessages(int first, int last) {
    std::deque<cMsg>& messages = doors_.Messages();
    const int n = static_cast<int>(messages.size());
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (first > last) return;
    if (s_.selecting) {
        s_.selecting = 0;
        ReleaseCapture();
    }
    s_.selFirstMsg = s_.dragFirstMsg = first;
    s_.selLastMsg = s_.dragLastMsg = last;
    s_.selFirstItem = 0;
    s_.selLastItem = messages[last].ItemCount() - 1;
    anchorAtLast_ = false;
    int changedFirst = -1, changedLast = -1;
    ApplyDragRanges(changedFirst, changedLast);
    if (changedFirst < 0) return;
    doors_.RepaintMessages(changedFirst, changedLast);
    doors_.AnnounceSelection();
}

// Every message outside [markedFirst, markedLast] has no range, so a drag move
// touches only the messages whose ranges change, not the whole store.
void cListSelection::MarkRange(int first, int last) {
    if (first < 0 || last < first) {
        markedFirst_ = markedLast_ = -1;
    } else {
        markedFirst_ = first;
        markedLast_ = last;
    }
}

void cListSelection::SetDragRanges() {
    int changedFirst = -1, changedLast = -1;
    ApplyDragRanges(changedFirst, changedLast);
}

void cListSelection::ApplyDragRanges(int& changedFirst, int& changedLast) {
    ForgetPlaces();
    ApplyElementRanges(changedFirst, changedLast);
}

void cListSelection::ApplyElementRanges(int& changedFirst, int& changedLast) {
    std::deque<cMsg>& messages = doors_.Messages();
    changedFirst = changedLast = -1;
    int n = static_cast<int>(messages.size());
    bool empty = s_.dragFirstMsg < 0 || s_.dragLastMsg < 0 || s_.dragFirstMsg > s_.dragLastMsg;
    int first = empty ? -1 : s_.dragFirstMsg;
    int last = empty ? -1 : std::min(s_.dragLastMsg, n - 1);
    auto set = [&](int e, int from, int to) {
        if (messages[e].SelectItems(from, to)) Include(e, changedFirst, changedLast);
    };
    if (markedFirst_ >= 0) {
        for (int e = markedFirst_; e <= markedLast_ && e < n; ++e)
            if (e < first || e > last) set(e, -1, -1);
    }
    if (!empty) {
        for (int e = first; e <= last; ++e) {
            cMsg& msg = messages[e];
            int lastItem = msg.ItemCount() - 1;
            int from = e == s_.dragFirstMsg ? s_.selFirstItem : 0;
            int to = std::min(e == s_.dragLastMsg ? s_.selLastItem : lastItem, lastItem);
            if (from > to) from = to = -1;
            set(e, from, to);
        }
    }
    MarkRange(first, last);
}


void cListSelection::MessagesInserted(int at, int count, int fromY, int height) {
    auto follow = [at, count](int& message) {
        if (message >= at) message += count;
    };
    follow(markedFirst_);
    follow(markedLast_);
    follow(s_.dragFirstMsg);
    follow(s_.dragLastMsg);
    follow(s_.selFirstMsg);
    follow(s_.selLastMsg);
    follow(s_.pressedLinkMsg);
    if (HasPlaces()) {
        follow(placeAnchor_.message);
        follow(placeActive_.message);
        // Messages that came in inside a stretch of characters lie between
        // its ends: they are selected, as the stretch says.
        const int from = std::min(placeAnchor_, placeActive_).message;
        const int to = std::max(placeAnchor_, placeActive_).message;
        std::deque<cMsg>& messages = doors_.Messages();
        const int end = std::min(at + count, static_cast<int>(messages.size()));
        if (placesByCharacters_ && from < at && at + count <= to)
            for (int e = at; e < end; ++e) messages[e].SelectPlaces(MsgPlace::Title, static_cast<int>(messages[e].body.size()));
    }
    // The anchor is a point of the list, not of the window.
    if (s_.anchorY >= fromY) s_.anchorY += height;
}
