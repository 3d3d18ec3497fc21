// Painting find's matches: each match an element meets colours the columns
// of the characters it holds there, before any text of the message is
// drawn, so that the text lies over it in its own colours.
#include "view/FindPaint.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Msg.h"
#include "MsgStyle.h"
#include "model/Find.h"
#include "platform/Gdi.h"
#include "text/Measure.h"
#include "text/TextEngine.h"
#include "view/PaintDoors.h"
#include "view/SelectionPaint.h"

namespace {

// Which of the message's texts element i draws from, and where it stands
// in it: [from, to).
int PartOf(const cMsg& msg, int i, int& from, int& to) {
    const cMsgItem& item = msg.items[static_cast<size_t>(i)];
    if (i == 0 || item.kind == ItemKind::Title) {
        from = 0;
        to = static_cast<int>(msg.title.size());
        return cFindMatch::Title;
    }
    if (i == 1 || item.kind == ItemKind::Time) {
        from = 0;
        to = static_cast<int>(msg.time.size());
        return cFindMatch::Time;
    }
    msg.ItemSpan(i, from, to);
    return cFindMatch::Body;
}

// The first of the matches that may reach [from, ...) of text `part`: they
// stand in the order of their texts, and within one by their bytes.
int FirstReaching(const cPaintMatches& matches, int part, int from) {
    const cFindMatch* begin = matches.first;
    const cFindMatch* end = begin + matches.count;
    const cFindMatch* found = std::lower_bound(begin, end, 0, [&](const cFindMatch& match, int) {
        return match.part < part || (match.part == part && match.to <= from);
    });
    return static_cast<int>(found - begin);
}

bool SelectedWhole(const cMsg& msg, int i) {
    int selectedFrom = 0, selectedTo = 0, from = 0, to = 0;
    if (!msg.SelectedPart(i, selectedFrom, selectedTo) || !msg.ItemSpan(i, from, to)) return false;
    return selectedFrom <= from && selectedTo >= to;
}

// As painting leaves it out: far from the clip's rows.
bool OutsideRows(const RECT& clip, long long y, long long cy) {
    const long long margin = std::max<long long>(cy, 32);
    return y + cy + margin < clip.top || y - margin >= clip.bottom;
}

// The body's elements [first, last) that may reach the clip's rows, as
// painting walks them: in a message whose rows stand in order, from the
// first row near the clip to the last (see OutsideRows), so that a long
// message costs what is in view, not its length.
struct ItemRange {
    int first;
    int last;
};
ItemRange BodyItemsNear(const cMsg& msg, const RECT& clip, long long originY) {
    const int count = msg.ItemCount();
    ItemRange range = {2, count};
    if (!msg.itemsInRowOrder || count <= 2) return range;
    const long long tallest = std::max<long long>(msg.tallestItem, 32);
    const long long above = static_cast<long long>(clip.top) - originY - 2 * tallest;
    const long long below = static_cast<long long>(clip.bottom) - originY + tallest;
    // By the first drawing element at or after each place (those stand in order).
    auto firstDrawing = [&](int from, int to) {
        while (from < to && !msg.items[static_cast<size_t>(from)].Draws()) ++from;
        return from;
    };
    int low = 2, high = count;
    while (low < high) {
        cListFind::Looked(1);
        const int middle = low + (high - low) / 2;
        const int drawing = firstDrawing(middle, high);
        if (drawing < high && msg.items[static_cast<size_t>(drawing)].y < above)
            low = drawing + 1;
        else
            high = middle;
    }
    range.first = low;
    high = count;
    while (low < high) {
        cListFind::Looked(1);
        const int middle = low + (high - low) / 2;
        const int drawing = firstDrawing(middle, high);
        if (drawing < high && msg.items[static_cast<size_t>(drawing)].y < below)
            low = drawing + 1;
        else
            high = middle;
    }
    range.last = low;
    return range;
}

// The columns of an element's graphemes, measured once for all the matches
// it holds (a long title may hold thousands); the spans of one match's
// bytes from them, as selectionpaint::Columns gives them.
class ItemColumns {
public:
    void Measure(HDC dc, const cTextEngine& engine, const char* text, int length) {
        spans_.clear();
        try {
            cMeasurer measurer(dc, engine.Utf8(), engine.Fallback());
            measurer.GraphemeColumns(text, length, offsets_, lefts_, rights_);
        } catch (const std::bad_alloc&) {
            offsets_.clear();
            lefts_.clear();
        }
    }
    const std::vector<selectionpaint::Span>& Spans(int from, int to, int width) {
        spans_.clear();
        const size_t graphemes = std::min(lefts_.size(), offsets_.empty() ? 0 : offsets_.size() - 1);
        // The first grapheme that ends after `from`: the stops stand in order.
        size_t k = static_cast<size_t>(
            std::upper_bound(offsets_.begin() + 1, offsets_.begin() + 1 + static_cast<std::ptrdiff_t>(graphemes), from) -
            (offsets_.begin() + 1));
        try {
            for (; k < graphemes && offsets_[k] < to; ++k) {
                const int left = std::min(lefts_[k], width), right = std::min(rights_[k], width);
                if (left < right) spans_.push_back({left, right});
            }
        } catch (const std::bad_alloc&) {
            spans_.clear();
            return spans_;
        }
        // Graphemes side by side make one span.
        std::sort(spans_.begin(), spans_.end(),
                  [](const selectionpaint::Span& a, const selectionpaint::Span& b) { return a.left < b.left; });
        size_t kept = 0;
        for (size_t i = 0; i < spans_.size(); ++i) {
            if (kept > 0 && spans_[i].left <= spans_[kept - 1].right)
                spans_[kept - 1].right = std::max(spans_[kept - 1].right, spans_[i].right);
            else
                spans_[kept++] = spans_[i];
        }
        spans_.resize(kept);
        return spans_;
    }

private:
    std::vector<int> offsets_, lefts_, rights_;
    std::vector<selectionpaint::Span> spans_;
};

class Marker {
public:
    Marker(HDC dc, const cDisplay::Colors& colors, const cDisplayScale& scale)
        : dc_(dc),
          colors_(colors),
          thin_(scale.Size(1)),
          thick_(scale.Size(2)),
          other_(gdi::MakeBrush(colors.findBack)),
          current_(gdi::MakeBrush(colors.findCurrentBack)) {}
    void Mark(const RECT& area, bool current) {
        if (area.left >= area.right || area.top >= area.bottom) return;
        HBRUSH brush = current ? current_.get() : other_.get();
        if (!colors_.findOutlines) {
            FillRect(dc_, &area, brush);
            return;
        }
        // The current match's outline is the thicker.
        const int w = current ? thick_ : thin_;
        const RECT sides[4] = {{area.left, area.top, area.right, area.top + w},
                               {area.left, area.bottom - w, area.right, area.bottom},
                               {area.left, area.top, area.left + w, area.bottom},
                               {area.right - w, area.top, area.right, area.bottom}};
        for (const RECT& side : sides) FillRect(dc_, &side, brush);
    }

private:
    HDC dc_;
    const cDisplay::Colors& colors_;
    int thin_, thick_;
    gdi::Owned<HBRUSH> other_;
    gdi::Owned<HBRUSH> current_;
};

}  // namespace

namespace findpaint {

void PaintMatches(HDC dc, const cMsgStyle& style, const cMsg& msg, const RECT& box, const RECT& clip) {
    if (!msg.owner || msg.ItemCount() < 2) return;
    const cPaintMatches matches = FindMatchesOf(msg.owner, msg.index);
    if (matches.count == 0) return;
    const cDisplay::Colors colors = ColorsOf(msg.owner, &style);
    const cTextEngine& engine = TextOf(msg.owner);
    Marker marker(dc, colors, style.Scale());
    // Painting runs on the window's thread; its buffers serve every paint.
    static thread_local ItemColumns columns;
    gdi::ScopedSelect font(dc, GetCurrentObject(dc, OBJ_FONT));
    const long long originX = static_cast<long long>(box.left) + msg.bodyRect.left;
    const long long originY = static_cast<long long>(box.top) + msg.bodyRect.top;
    const int count = msg.ItemCount();
    const ItemRange body = BodyItemsNear(msg, clip, originY);
    for (int i = 0; i < count; ++i) {
        if (i == 2) i = body.first;
        if (i >= body.last) break;
        cListFind::Looked(1);
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        const bool run = item.kind == ItemKind::Text || item.kind == ItemKind::Piece || item.kind == ItemKind::Link;
        if (!run && item.kind != ItemKind::Title && item.kind != ItemKind::Time) continue;
        if (OutsideRows(clip, originY + item.y, item.cy) || SelectedWhole(msg, i)) continue;
        int start = 0, end = 0;
        const int part = PartOf(msg, i, start, end);
        const int length = end - start;
        if (length <= 0) continue;
        const char* text = part == cFindMatch::Title  ? msg.title.data()
                           : part == cFindMatch::Time ? msg.time.data()
                                                      : msg.body.data() + start;
        const int x = static_cast<int>(originX + item.x), y = static_cast<int>(originY + item.y);
        bool measured = false;
        for (int k = FirstReaching(matches, part, start); k < matches.count; ++k) {
            const cFindMatch& match = matches.first[k];
            if (match.part != part || match.from >= end) break;
            const int from = std::max(match.from, start) - start, to = std::min(match.to, end) - start;
            if (from >= to) continue;
            const bool current = k == matches.current;
            if (from == 0 && to == length) {
                marker.Mark({x, y, x + item.cx, y + item.cy}, current);
                continue;
            }
            if (!measured) {
                const bool link = item.kind == ItemKind::Link;
                SelectObject(dc, part == cFindMatch::Title  ? style.titleFont
                                 : part == cFindMatch::Time ? style.timeFont
                                                            : style.BodyFont(item.bold, item.italic,
                                                                             link ? 1 : item.underline));
                columns.Measure(dc, engine, text, length);
                measured = true;
            }
            const std::vector<selectionpaint::Span>& spans = columns.Spans(from, to, item.cx);
            for (const selectionpaint::Span& span : spans)
                marker.Mark({x + span.left, y, x + span.right, y + item.cy}, current);
        }
    }
}

namespace {
// The match reaching emoticon `item`: -1 for none, else 0 for another, 1 for the current one.
int EmoticonMatch(const cMsg& msg, int item) {
    if (!msg.owner) return -1;
    const cPaintMatches matches = FindMatchesOf(msg.owner, msg.index);
    if (matches.count == 0) return -1;
    int from = 0, to = 0;
    if (!msg.ItemSpan(item, from, to) || from >= to) return -1;
    int reached = -1;
    for (int k = FirstReaching(matches, cFindMatch::Body, from); k < matches.count; ++k) {
        const cFindMatch& match = matches.first[k];
        if (match.part != cFindMatch::Body || match.from >= to) break;
        reached = std::max(reached, k == matches.current ? 1 : 0);
    }
    return reached;
}
}  // namespace

COLORREF EmoticonBack(const cMsg& msg, int item, const cDisplay::Colors& colors) {
    if (colors.findOutlines) return colors.background;
    const int reached = EmoticonMatch(msg, item);
    return reached < 0 ? colors.background : reached ? colors.findCurrentBack : colors.findBack;
}

void OutlineEmoticon(HDC dc, const cMsg& msg, int item, const RECT& cell, const cDisplay::Colors& colors,
                     const cDisplayScale& scale) {
    if (!colors.findOutlines) return;
    const int reached = EmoticonMatch(msg, item);
    if (reached < 0) return;
    Marker marker(dc, colors, scale);
    marker.Mark(cell, reached == 1);
}

}  // namespace findpaint
