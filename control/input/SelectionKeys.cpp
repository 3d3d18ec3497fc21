// Moves of a selection's active end by the keys, and Enter on a selected link.
#include "input/SelectionKeys.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "input/Places.h"

namespace {

const int kNone = MsgPlace::None;

// A word cut into pieces: the pieces stand before the run they cover,
// which is hidden.
bool CutWord(const cMsg& msg, int i) {
    return msg.items[i].kind == ItemKind::Hidden && i > 0 && msg.items[i - 1].kind == ItemKind::Piece;
}

bool StartsWithSpace(const cMsg& msg, int from) {
    return from >= 0 && from < static_cast<int>(msg.body.size()) && msg.body[from] == ' ';
}

// How an element counts when the active end moves by characters: by its
// caret stops, as one character, or not at all.
enum class Steps { None, Stops, Whole };

Steps StepsOf(const cMsg& msg, int i) {
    switch (msg.items[i].kind) {
        case ItemKind::Text:
        case ItemKind::Link:
        case ItemKind::Piece: return Steps::Stops;
        case ItemKind::Title:
        case ItemKind::Time:
        case ItemKind::Emoticon:
        case ItemKind::LineBreak: return Steps::Whole;
        // Its pieces stand for a cut word; spaces hidden where a line wraps
        // are one step from one line to the next, as a line break is.
        case ItemKind::Hidden: return CutWord(msg, i) ? Steps::None : Steps::Whole;
        default: return Steps::None;
    }
}

// What a move by words steps over, in place order.
struct Word {
    int from;
    int to;
    bool spaces;
    bool lineBreak;
};

void WordsOf(const cMsg& msg, std::vector<Word>& words) {
    words.clear();
    for (int i = 0; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[i];
        int from = 0, to = 0;
        msg.ItemSpan(i, from, to);
        if (from >= to) continue;
        switch (item.kind) {
            case ItemKind::Piece: continue;  // its cut word is one word
            case ItemKind::Text:
            case ItemKind::Link: words.push_back({from, to, StartsWithSpace(msg, from), false}); break;
            case ItemKind::Hidden: words.push_back({from, to, !CutWord(msg, i), false}); break;
            case ItemKind::LineBreak: words.push_back({from, to, false, true}); break;
            default: words.push_back({from, to, false, false}); break;
        }
    }
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.from < b.from; });
}

// Places of one message the active end may go to, measured in its style's
// fonts as it is laid out.
class cPlaceWalker {
public:
    explicit cPlaceWalker(cKeyDoors& doors) : doors_(doors), measurer_(doors.Measurer()) {}

    // The end of the first character that ends after `place`; kNone when
    // there is none in the message.
    int NextCharEnd(const cMsg& msg, int place) {
        const cMsgStyle* style = doors_.StyleOf(msg);
        int best = INT_MAX;
        // The first element found is the next one; the ones after it need
        // no measuring.
        for (int i = 0; i < msg.ItemCount(); ++i) {
            const Steps steps = StepsOf(msg, i);
            int from = 0, to = 0;
            msg.ItemSpan(i, from, to);
            if (steps == Steps::None || from >= to || to <= place || from >= best) continue;
            int end = to;
            if (steps == Steps::Stops && style) {
                const int after = std::max(place, from);
                places::Stops(msg, i, *style, measurer_, stops_, xs_);
                for (int stop : stops_)
                    if (stop > after) {
                        end = stop;
                        break;
                    }
            }
            best = std::min(best, end);
        }
        return best == INT_MAX ? kNone : best;
    }

    // The start of the last character that starts before `place`; kNone
    // when there is none in the message.
    int PreviousCharStart(const cMsg& msg, int place) {
        const cMsgStyle* style = doors_.StyleOf(msg);
        int best = kNone;
        // From the end: the first element found is the last, and the ones
        // before it need no measuring.
        for (int i = msg.ItemCount() - 1; i >= 0; --i) {
            const Steps steps = StepsOf(msg, i);
            int from = 0, to = 0;
            msg.ItemSpan(i, from, to);
            if (steps == Steps::None || from >= to || from >= place || (best != kNone && to <= best)) continue;
            int start = from;
            if (steps == Steps::Stops && style) {
                const int before = std::min(place, to);
                places::Stops(msg, i, *style, measurer_, stops_, xs_);
                for (size_t k = 0; k + 1 < stops_.size() && stops_[k] < before; ++k) start = stops_[k];
            }
            best = std::max(best, start);
        }
        return best;
    }

    // As a text editor's word moves go: to the start of the next word (the
    // spaces after a word go with it), or to the start of this word or the
    // one before. A line break is a word of its own; so are an emoticon,
    // the title and the time.
    int NextWordEnd(const cMsg& msg, int place) {
        WordsOf(msg, words_);
        for (size_t k = 0; k < words_.size(); ++k) {
            if (words_[k].to <= place) continue;
            int end = words_[k].to;
            if (!words_[k].lineBreak)
                for (size_t j = k + 1; j < words_.size() && words_[j].spaces; ++j) end = words_[j].to;
            return end;
        }
        return kNone;
    }
    int PreviousWordStart(const cMsg& msg, int place) {
        WordsOf(msg, words_);
        for (size_t k = words_.size(); k-- > 0;) {
            if (words_[k].from >= place) continue;
            while (words_[k].spaces && k > 0 && !words_[k - 1].lineBreak) --k;
            return words_[k].from;
        }
        return kNone;
    }

    // The line a place stands on (-1 when the message has none) and its x.
    int LineOf(const cMsg& msg, int place, bool afterEnd, int& x) {
        const cMsgStyle* style = doors_.StyleOf(msg);
        places::Lines(msg, lines_);
        if (!style || lines_.empty()) return -1;
        return places::LineOf(msg, lines_, place, *style, measurer_, x, afterEnd);
    }
    int LineCount(const cMsg& msg) {
        places::Lines(msg, lines_);
        return static_cast<int>(lines_.size());
    }
    // The place nearest x on line `line`, and whether it stands at the end
    // of what comes before it rather than at the start of the line.
    int PlaceOnLine(const cMsg& msg, int line, int x, bool& afterEnd) {
        const cMsgStyle* style = doors_.StyleOf(msg);
        places::Lines(msg, lines_);
        afterEnd = true;
        if (!style || line < 0 || line >= static_cast<int>(lines_.size())) return places::End(msg);
        const int place = places::PlaceOnLine(msg, lines_, line, x, *style, measurer_);
        afterEnd = place != LineEdge(msg, line, false);
        return place;
    }
    // The place where line `line` starts or ends.
    int LineEdge(const cMsg& msg, int line, bool end) {
        places::Lines(msg, lines_);
        if (line < 0 || line >= static_cast<int>(lines_.size())) return places::End(msg);
        const places::Line& l = lines_[static_cast<size_t>(line)];
        int from = 0, to = 0;
        msg.ItemSpan(end ? l.last : l.first, from, to);
        return end ? to : from;
    }
    // Content coordinates of line `line`: its own top and bottom, and
    // those that show it whole (the header with its box's top, the last
    // line with its box's bottom).
    bool LineBox(const cMsg& msg, int line, int& top, int& bottom, int& shownTop, int& shownBottom) {
        places::Lines(msg, lines_);
        if (line < 0 || line >= static_cast<int>(lines_.size())) return false;
        const places::Line& l = lines_[static_cast<size_t>(line)];
        top = msg.top + l.top;
        bottom = msg.top + l.bottom;
        shownTop = line == 0 ? std::min(top, msg.top) : top;
        shownBottom = line + 1 == static_cast<int>(lines_.size()) ? std::max(bottom, msg.top + msg.height) : bottom;
        return true;
    }

private:
    cKeyDoors& doors_;
    cMeasurer measurer_;
    std::vector<int> stops_;
    std::vector<int> xs_;
    std::vector<Word> words_;
    std::vector<places::Line> lines_;
};

// The element that holds the link target of element i when i is a word of
// a link (a link's run, or a piece of a cut link word: its hidden run);
// -1 when it is none.
int LinkHolder(const cMsg& msg, int i) {
    const cMsgItem& item = msg.items[i];
    if (item.kind == ItemKind::Link) return i;
    if (item.kind == ItemKind::Hidden) return item.hiddenKind == ItemKind::Link && CutWord(msg, i) ? i : -1;
    if (item.kind != ItemKind::Piece) return -1;
    int j = i;
    while (j < msg.ItemCount() && msg.items[j].kind == ItemKind::Piece) ++j;
    if (j < msg.ItemCount() && msg.items[j].kind == ItemKind::Hidden && msg.items[j].hiddenKind == ItemKind::Link)
        return j;
    return -1;
}

// What may stand between two words of one link: its spaces and breaks.
bool BetweenWords(const cMsg& msg, int i) {
    const cMsgItem& item = msg.items[i];
    if (item.kind == ItemKind::LineBreak) return true;
    int from = 0, to = 0;
    msg.ItemSpan(i, from, to);
    return (item.kind == ItemKind::Text || item.kind == ItemKind::Hidden) && StartsWithSpace(msg, from);
}

}  // namespace

bool cSelectionKeys::OnKey(WPARAM virtualKey, bool shift, bool control) {
    if (doors_.Dragging()) return false;
    if (virtualKey == VK_RETURN) return FollowSelectedLink();
    if (!shift) return false;
    const bool byWords = control || !doors_.ByCharacters();
    Move move;
    switch (virtualKey) {
        case VK_LEFT: move = byWords ? Move::WordLeft : Move::CharLeft; break;
        case VK_RIGHT: move = byWords ? Move::WordRight : Move::CharRight; break;
        case VK_UP: move = Move::LineUp; break;
        case VK_DOWN: move = Move::LineDown; break;
        case VK_HOME: move = control ? Move::LogStart : Move::LineStart; break;
        case VK_END: move = control ? Move::LogEnd : Move::LineEnd; break;
        default: return false;
    }
    ListMsgsPosition anchor, active;
    if (!selection_.Ends(anchor, active)) return false;
    MoveActive(move, anchor, active);
    return true;
}

void cSelectionKeys::MoveActive(Move move, ListMsgsPosition anchor, ListMsgsPosition active) {
    Made next;
    // A key that moves nothing changes nothing and tells nothing.
    if (!Destination(move, anchor, active, next) || next.active == active) return;
    selection_.SelectPlaces(anchor, next.active, doors_.ByCharacters());
    made_ = next;
    Show(next.active, next.afterEnd);
}

bool cSelectionKeys::Destination(Move move, ListMsgsPosition anchor, ListMsgsPosition active, Made& next) {
    const std::deque<cMsg>& messages = doors_.Messages();
    const int n = static_cast<int>(messages.size());
    if (active.message < 0 || active.message >= n) return false;
    const bool goesOn = made_.anchor == anchor && made_.active == active;
    // A selection made otherwise has its active end against what it selects.
    const bool afterEnd = goesOn ? made_.afterEnd : anchor < active;
    cPlaceWalker walk(doors_);
    next.anchor = anchor;
    next.active = active;
    next.afterEnd = afterEnd;
    next.vertical = false;
    next.goalX = 0;
    ListMsgsPosition& to = next.active;
    int m = active.message;
    switch (move) {
        case Move::CharRight:
        case Move::WordRight: {
            const bool chars = move == Move::CharRight;
            int place = chars ? walk.NextCharEnd(messages[m], active.place) : walk.NextWordEnd(messages[m], active.place);
            while (place == kNone && m + 1 < n) {
                ++m;
                place = chars ? walk.NextCharEnd(messages[m], MsgPlace::Title)
                              : walk.NextWordEnd(messages[m], MsgPlace::Title);
            }
            if (place != kNone) to = {m, place};
            next.afterEnd = true;
            return true;
        }
        case Move::CharLeft:
        case Move::WordLeft: {
            const bool chars = move == Move::CharLeft;
            int place = chars ? walk.PreviousCharStart(messages[m], active.place)
                              : walk.PreviousWordStart(messages[m], active.place);
            while (place == kNone && m > 0) {
                --m;
                place = chars ? walk.PreviousCharStart(messages[m], INT_MAX)
                              : walk.PreviousWordStart(messages[m], INT_MAX);
            }
            if (place != kNone) to = {m, place};
            next.afterEnd = false;
            return true;
        }
        case Move::LineUp:
        case Move::LineDown: {
            int x = 0;
            const int line = walk.LineOf(messages[m], active.place, afterEnd, x);
            if (line < 0) return false;
            next.vertical = true;
            // A run of Up and Down keys keeps the x it started from.
            next.goalX = goesOn && made_.vertical ? made_.goalX : x;
            int target = line + (move == Move::LineDown ? 1 : -1);
            if (move == Move::LineDown && target >= walk.LineCount(messages[m])) {
                if (m + 1 >= n) {
                    // Down on the log's last line goes to its end, as in an editor.
                    to = {m, places::End(messages[m])};
                    next.afterEnd = true;
                    return true;
                }
                ++m;
                target = 0;
            } else if (move == Move::LineUp && target < 0) {
                if (m == 0) {
                    to = {0, MsgPlace::Title};
                    next.afterEnd = false;
                    return true;
                }
                --m;
                target = walk.LineCount(messages[m]) - 1;
            }
            to = {m, walk.PlaceOnLine(messages[m], target, next.goalX, next.afterEnd)};
            return true;
        }
        case Move::LineStart:
        case Move::LineEnd: {
            int x = 0;
            const int line = walk.LineOf(messages[m], active.place, afterEnd, x);
            if (line < 0) return false;
            next.afterEnd = move == Move::LineEnd;
            to = {m, walk.LineEdge(messages[m], line, next.afterEnd)};
            return true;
        }
        case Move::LogStart:
            to = {0, MsgPlace::Title};
            next.afterEnd = false;
            return true;
        case Move::LogEnd:
            to = {n - 1, places::End(messages[n - 1])};
            next.afterEnd = true;
            return true;
    }
    return false;
}

// Painting the scrolled view may call the host's pictures, which may
// re-enter the list: nothing measured is held across it.
void cSelectionKeys::Show(ListMsgsPosition active, bool afterEnd) {
    int top = 0, bottom = 0, shownTop = 0, shownBottom = 0;
    {
        const std::deque<cMsg>& messages = doors_.Messages();
        if (active.message < 0 || active.message >= static_cast<int>(messages.size())) return;
        const cMsg& msg = messages[active.message];
        cPlaceWalker walk(doors_);
        int x = 0;
        const int line = walk.LineOf(msg, active.place, afterEnd, x);
        if (!walk.LineBox(msg, line, top, bottom, shownTop, shownBottom)) return;
    }
    const int position = doors_.ScrollPosition();
    const int height = doors_.ViewHeight();
    if (top < position)
        doors_.ScrollViewTo(shownTop);
    else if (bottom > position + height)
        doors_.ScrollViewTo(std::min(shownBottom - height, top));
}

bool cSelectionKeys::FollowSelectedLink() {
    ListMsgsPosition anchor, active;
    if (!selection_.Ends(anchor, active)) return false;
    const std::deque<cMsg>& messages = doors_.Messages();
    const int n = static_cast<int>(messages.size());
    const int first = std::max(0, std::min(anchor, active).message);
    const int last = std::min(n - 1, std::max(anchor, active).message);
    // The one message that shows something selected.
    int m = -1;
    for (int e = first; e <= last; ++e) {
        const cMsg& msg = messages[e];
        if (msg.selFirst < 0 || msg.selLast < msg.selFirst) continue;
        if (m >= 0) return false;
        m = e;
    }
    if (m < 0) return false;
    const cMsg& msg = messages[m];
    const int lastItem = std::min(msg.selLast, msg.ItemCount() - 1);
    int link = -1;
    for (int i = msg.selFirst; i <= lastItem; ++i) {
        const int holder = LinkHolder(msg, i);
        if (holder < 0) {
            // Spaces and breaks only between the link's own words.
            if (i == msg.selFirst || i == lastItem || !BetweenWords(msg, i)) return false;
            continue;
        }
        if (link < 0)
            link = holder;
        else if (!msg.items[holder].linkTarget.SharesTextWith(msg.items[link].linkTarget))
            return false;
    }
    if (link < 0) return false;
    // The selection goes and the view is painted whole, as every key leaves
    // it; then the link is followed as a click follows it. The host's
    // callback may re-enter the list: nothing here is used after it.
    int changedFirst = -1, changedLast = -1;
    selection_.SelectPlaces(anchor, anchor, true, changedFirst, changedLast);
    selection_.Clear();
    doors_.ScrollViewTo(doors_.ScrollPosition());
    if (changedFirst >= 0) doors_.AnnounceSelection();
    pointer_.ActivateLink(m, link);
    return true;
}
