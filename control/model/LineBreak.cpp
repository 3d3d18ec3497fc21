// Line breaking: places a parsed message's items in lines of the width its
// style leaves free, cuts words wider than a line, and gives the geometry.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

#include "Limits.h"
#include "Msg.h"
#include "MsgStyle.h"
#include "model/Bidi.h"
#include "model/Piece.h"
#include "text/Measure.h"
#include "text/TextEngine.h"

namespace {

long long lineBreakSteps = 0;

int ClampInt(long long value) { return ListMsgsLimits::Clamp(value, INT_MIN, INT_MAX); }

// A style's frame, margins and gap, each in its range: a host may have
// written any int into them, and sums of them must not overflow.
struct Spacing {
    int left, top, right, bottom;
    int frame;
    int gap;
    int icon;
};

Spacing SpacingOf(const cMsgStyle& style) {
    const RECT margins = style.MarginPixels();
    return {margins.left, margins.top, margins.right, margins.bottom, style.FramePixels(), style.GapPixels(),
            style.IconPixels()};
}

// Moves the edges of a message's box in to its body's: past the icon
// column, the frame, the margins and the header of `titleHeight`.
void InsetToBody(const cMsgStyle& style, long long titleHeight, RECT& rect) {
    const Spacing s = SpacingOf(style);
    rect.left = ClampInt(static_cast<long long>(rect.left) + s.left + 2LL * s.gap + s.icon + s.frame);
    rect.top = ClampInt(static_cast<long long>(rect.top) + s.frame + s.top + titleHeight + s.gap);
    rect.right = ClampInt(static_cast<long long>(rect.right) - s.frame - s.right);
    rect.bottom = ClampInt(static_cast<long long>(rect.bottom) - s.bottom - s.frame);
}

}  // namespace

namespace {
// Line breaks and cut words' hidden runs draw nothing and stand at 0, 0.
void NoteRowOrder(cMsg& msg) {
    bool ordered = true;
    int tallest = 0;
    int previousY = INT_MIN;
    for (size_t i = 2; i < msg.items.size() && ordered; ++i) {
        const cMsgItem& item = msg.items[i];
        if (!item.Draws()) continue;
        ordered = item.y >= previousY && item.cy >= 0 && item.cy <= 0xFFFF;
        previousY = item.y;
        tallest = std::max(tallest, item.cy);
    }
    msg.itemsInRowOrder = ordered;
    msg.tallestItem = static_cast<unsigned short>(ordered ? tallest : 0);
}
}  // namespace

long long cMsgStyle::LineBreakSteps() { return lineBreakSteps; }

int cMsgStyle::LineWidth(int width) const {
    const Spacing s = SpacingOf(*this);
    return ClampInt(static_cast<long long>(width) - s.left - s.right - 2LL * s.frame - 2LL * s.gap - s.icon);
}

// Measured in the font itself, selected for real: the DC may hold another
// font than the measurer believes, and a style without a title font has
// its header drawn in the font a fresh DC holds.
int cMsgStyle::HeaderLineHeight(cMeasurer& measurer) {
    if (headerLineHeight < 0) {
        measurer.Reselect(titleFont);
        headerLineHeight = measurer.Measure("ABC", 3).cy;
    }
    return headerLineHeight;
}

int cMsgStyle::TimeLineHeight(cMeasurer& measurer) {
    if (timeLineHeight < 0) {
        measurer.Reselect(timeFont);
        timeLineHeight = measurer.Measure("ABC", 3).cy;
    }
    return timeLineHeight;
}

int cMsgStyle::TitleHeight(cMsg& msg, cMeasurer& measurer) {
    if (msg.titleHeight < 0 || msg.titleFontGeneration != titleFontGeneration) {
        measurer.Select(titleFont);
        msg.titleHeight = measurer.Measure(msg.title.data(), static_cast<int>(msg.title.size())).cy;
        msg.titleFontGeneration = titleFontGeneration;
    }
    return msg.titleHeight;
}

void cMsgStyle::ComputeBodyRect(HDC dc, const cMsg& msg, RECT& rect) {
    SIZE title = {0, 0};
    if (owner && TextOf(owner).Utf8()) {
        cMeasurer measurer(dc, true, TextOf(owner).Fallback());
        measurer.Select(titleFont);
        title = measurer.Measure(msg.title.data(), static_cast<int>(msg.title.size()));
    } else {
        HGDIOBJ old = SelectObject(dc, titleFont);
        GetTextExtentPoint32A(dc, msg.title.data(), static_cast<int>(msg.title.size()), &title);
        SelectObject(dc, old);
    }
    InsetToBody(*this, title.cy, rect);
}

void cMsgStyle::ComputeBodyRect(cMeasurer& measurer, cMsg& msg, RECT& rect) {
    InsetToBody(*this, TitleHeight(msg, measurer), rect);
}

int cMsgStyle::BreakLines(cMsg& msg, int width) {
    const cTextEngine& text = TextOf(owner);
    cMeasurer measurer(text.MeasureDC(), text.Utf8(), text.Fallback());
    return BreakLines(msg, width, measurer);
}

namespace {

// The line being filled: its items are the placed ones from index `start` on
// (hidden items and line breaks in between take no part), its pen position,
// fit sum and height.
struct Line {
    size_t start = 0;
    int x = 0;
    long long sum = 0;
    int height = 0;
};

bool IsPlaced(const cMsgItem& item) {
    return item.kind == ItemKind::Text || item.kind == ItemKind::Emoticon ||
           item.kind == ItemKind::Link || item.kind == ItemKind::Piece;
}

// A y within the body, kept inside the list's limit however tall the body.
int BodyY(long long y) { return ListMsgsLimits::Clamp(y, 0, ListMsgsLimits::maxListHeight); }

// Where each line starts in the laid-out items, noted while a body that
// bidi text may reorder is broken (null for the others).
thread_local std::vector<size_t>* lineStarts = nullptr;

void NoteLineStart(size_t at) {
    if (lineStarts) lineStarts->push_back(at);
}

// Centres the line's items vertically and starts the next line at `next`.
void FinishLine(std::vector<cMsgItem>& items, Line& line, size_t next, long long& y) {
    NoteLineStart(next);
    for (size_t i = line.start; i < next && i < items.size(); ++i) {
        ++lineBreakSteps;
        if (IsPlaced(items[i])) items[i].y += (line.height - items[i].cy) / 2;
    }
    y += line.height;
    line = Line();
    line.start = next;
}

void Place(cMsgItem& item, int x, long long y) {
    item.x = x;
    item.y = BodyY(y);
}

// Where the laid-out items go: in place while nothing is cut, and from the
// first cut on into a new list, so that pieces are appended in one pass
// rather than inserted into the middle. Undo puts every item back where it
// was, for a pass that ran out of memory.
class Output {
public:
    explicit Output(std::vector<cMsgItem>& items) : items_(items) {}
    std::vector<cMsgItem>& List() { return rebuilding_ ? rebuilt_ : items_; }
    // The output index the item at source index `at` gets.
    size_t IndexFor(size_t at) const { return rebuilding_ ? rebuilt_.size() : at; }
    // The item at source index `at`, not yet passed on.
    const cMsgItem& Source(size_t at) const { return items_[at]; }
    // Passes the item at `at` to the output; returns it there.
    cMsgItem& Take(size_t at) {
        if (!rebuilding_) return items_[at];
        ++lineBreakSteps;
        rebuilt_.push_back(std::move(items_[at]));
        return rebuilt_.back();
    }
    // From now on items are appended to the new list; the ones before `at`
    // go there first.
    void StartRebuilding(size_t at) {
        if (rebuilding_) return;
        rebuilt_.reserve(items_.size() + 16);
        lineBreakSteps += static_cast<long long>(at);
        for (size_t i = 0; i < at; ++i) rebuilt_.push_back(std::move(items_[i]));
        rebuilding_ = true;
    }
    void Finish() {
        if (rebuilding_) items_.swap(rebuilt_);
    }
    void Undo() {
        if (!rebuilding_) return;
        size_t back = 0;
        lineBreakSteps += static_cast<long long>(rebuilt_.size());
        for (cMsgItem& item : rebuilt_)
            if (item.kind != ItemKind::Piece) items_[back++] = std::move(item);
        rebuilding_ = false;
    }

private:
    std::vector<cMsgItem>& items_;
    std::vector<cMsgItem> rebuilt_;
    bool rebuilding_ = false;
};

void HideRun(cMsgItem& item) {
    item.hiddenKind = item.kind;
    item.kind = ItemKind::Hidden;
}

// A piece of `source`'s run: `length` bytes from `textStart`, of `size`.
cMsgItem MakePiece(const cMsgItem& source, int x, long long y, SIZE size, int textStart, int length) {
    ++lineBreakSteps;
    return PieceOf(source, x, BodyY(y), size.cx, size.cy, textStart, length);
}

bool MayWrap(cMeasurer& measurer, const char* text, int length) {
    return measurer.Utf8() && cMeasurer::MayWrapInside(text, length);
}

// The bytes of the next piece of a run cut to lines of `lineWidth`: in
// UTF-8 up to the last place the line may wrap (CJK) when there is one,
// else as many whole graphemes as fit; at least one character or grapheme,
// however narrow the line.
int PieceLength(cMeasurer& measurer, const char* text, int length, int lineWidth, bool wraps) {
    if (!measurer.Utf8()) {
        int n = measurer.Fit(text, length, lineWidth);
        return n < 1 ? 1 : n;
    }
    int n = wraps ? measurer.FitAtWrap(text, length, lineWidth) : 0;
    if (n < 1) n = measurer.Fit(text, length, lineWidth);
    if (n < 1) n = measurer.FirstGrapheme(text, length);
    return n < 1 ? length : n;
}

// A run with characters a line may wrap between (CJK) that does not fit in
// the rest of the line fills that rest up to the last such place that fits,
// and goes on in pieces on the lines below; the last piece stays on its
// line. False, with nothing changed, when no such place fits: the run then
// goes on the next line like any word.
bool WrapInside(cMeasurer& measurer, HFONT font, Output& out, size_t at, Line& line, long long& y,
                int lineWidth, const std::string& body) {
    const cMsgItem& source = out.Source(at);
    const int bodyLength = static_cast<int>(body.size());
    const int start = std::max(0, std::min(source.textStart, bodyLength));
    const int length = std::max(0, std::min(source.textLength, bodyLength - start));
    const char* text = body.data() + start;
    if (!MayWrap(measurer, text, length)) return false;
    measurer.Select(font);
    const int n = measurer.FitAtWrap(text, length, lineWidth - line.x);
    if (n <= 0 || n >= length) return false;

    out.StartRebuilding(at);
    std::vector<cMsgItem>& list = out.List();
    const size_t here = list.size();
    SIZE first = measurer.Measure(text, n);
    list.push_back(MakePiece(source, line.x, y, first, start, n));
    line.x += first.cx;
    line.height = std::max<int>(line.height, first.cy);
    FinishLine(list, line, here + 1, y);

    size_t count = 0;
    SIZE last = {0, 0};
    for (int p = n; p < length;) {
        int k = PieceLength(measurer, text + p, length - p, lineWidth, true);
        last = measurer.Measure(text + p, k);
        if (count > 0) NoteLineStart(list.size());
        list.push_back(MakePiece(source, 0, y, last, start + p, k));
        ++count;
        y += last.cy;
        p += k;
    }
    HideRun(out.Take(at));
    y -= last.cy;
    line.start = here + count;
    line.x = last.cx;
    line.sum = last.cx;
    line.height = last.cy;
    return true;
}

// The next piece of a word from its kept widths, as PieceLength and Measure
// give it in ANSI text: as many bytes as fit in `lineWidth` (at least one),
// and their size.
int KeptPiece(const cKeptWidths::Word& word, int from, int length, int lineWidth, SIZE& size) {
    const unsigned short* advances = word.advances + from;
    long long width = 0;
    int n = 0;
    if (lineWidth >= 0)
        while (n < length && width + advances[n] <= lineWidth) width += advances[n++];
    if (n < 1) {
        n = 1;
        width = advances[0];
    }
    lineBreakSteps += n;
    size.cx = static_cast<LONG>(width);
    size.cy = word.height;
    return n;
}

// The style's kept widths, made at its first cut word and dropped when the
// style changed. None for UTF-8 text (shaping makes widths that do not add
// up), for a measurer of another DC than the control's own (the widths are
// the DC's), or when memory ran out.
cKeptWidths* KeptWidthsOf(cMsgStyle& style, cMeasurer& measurer) {
    if (measurer.Utf8() || !style.owner || !measurer.dc() || measurer.dc() != TextOf(style.owner).MeasureDC())
        return nullptr;
    try {
        if (!style.keptWidths) style.keptWidths = std::make_shared<cKeptWidths>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const cKeptWidths::Look look = {{style.titleFont, style.timeFont, style.fontRegular, style.fontBold,
                                     style.fontItalic, style.fontUnderline, style.fontBoldItalic,
                                     style.fontBoldUnderline, style.fontItalicUnderline,
                                     style.fontBoldItalicUnderline},
                                    style.margins,
                                    style.frameWidth,
                                    style.gap};
    style.keptWidths->UseFor(look);
    return style.keptWidths.get();
}

void Unhide(std::vector<cMsgItem>& items) {
    lineBreakSteps += static_cast<long long>(items.size());
    for (cMsgItem& item : items)
        if (item.kind == ItemKind::Hidden) item.kind = item.hiddenKind;
}

}  // namespace

// Works in place and allocates nothing unless it cuts a word. When memory
// runs out the message is left with its unbroken items and the exception
// goes on to the caller.
int cMsgStyle::BreakLines(cMsg& msg, int width, cMeasurer& measurer) {
    const int lineWidth = LineWidth(width);
    const std::string& body = msg.body;
    const int bodyLength = static_cast<int>(body.size());
    std::vector<cMsgItem>& items = msg.items;

    // Every layout starts from the unbroken items: pieces go, hidden items
    // get their kind back.
    lineBreakSteps += static_cast<long long>(items.size());
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const cMsgItem& item) { return item.kind == ItemKind::Piece; }),
                items.end());
    Unhide(items);
    msg.ClearItemLevels();

    const bool mayReorder = measurer.Utf8() && bidi::MayHoldRightToLeft(body);
    // Reused by every layout on the thread.
    thread_local std::vector<size_t> starts;
    starts.clear();
    struct Noting {
        explicit Noting(std::vector<size_t>* to) : before(lineStarts) { lineStarts = to; }
        ~Noting() { lineStarts = before; }
        std::vector<size_t>* before;
    } noting(mayReorder ? &starts : nullptr);

    Output out(items);
    Line line;
    long long y = 0;
    cKeptWidths* kept = nullptr;
    bool keptLookedFor = false;
    try {
        for (size_t at = 0; at < items.size(); ++at) {
            ++lineBreakSteps;
            const size_t here = out.IndexFor(at);
            const cMsgItem& source = items[at];
            if (source.kind == ItemKind::LineBreak) {
                out.Take(at);
                FinishLine(out.List(), line, here + 1, y);
                continue;
            }
            if (source.kind != ItemKind::Text && source.kind != ItemKind::Emoticon &&
                source.kind != ItemKind::Link) {
                out.Take(at);
                continue;
            }

            line.sum += source.cx;
            if (line.sum <= lineWidth) {
                cMsgItem& item = out.Take(at);
                Place(item, line.x, y);
                line.x += item.cx;
                line.height = std::max(line.height, item.cy);
                continue;
            }

            const bool textRun = source.kind == ItemKind::Text || source.kind == ItemKind::Link;
            if (measurer.Utf8() && textRun && line.x > 0 && line.x < lineWidth &&
                WrapInside(measurer, BodyFont(source.bold, source.italic, source.underline), out, at, line, y, lineWidth, body)) {
                continue;
            }
            FinishLine(out.List(), line, here, y);
            bool startsWithSpace = source.kind != ItemKind::Emoticon && source.textStart >= 0 &&
                                   source.textStart < bodyLength && body[source.textStart] == ' ';
            if (startsWithSpace) {
                // A run of spaces never begins a line at a wrap.
                cMsgItem& item = out.Take(at);
                item.hiddenKind = item.kind;
                item.kind = ItemKind::Hidden;
                line.start = here + 1;
                continue;
            }
            if (source.cx <= lineWidth || source.kind == ItemKind::Emoticon) {
                cMsgItem& item = out.Take(at);
                Place(item, 0, y);
                line.x = item.cx;
                line.sum = item.cx;
                line.height = item.cy;
                // An emoticon wider than a line has nothing to cut: it stands
                // whole on a line of its own.
                if (item.cx > lineWidth) FinishLine(out.List(), line, here + 1, y);
                continue;
            }

            // Cut a run wider than a line into pieces measured in its own
            // font; every piece takes at least one character, however narrow
            // the line. The pieces stand before the run, which is hidden.
            out.StartRebuilding(at);
            std::vector<cMsgItem>& list = out.List();
            const HFONT font = BodyFont(source.bold, source.italic, source.underline);
            measurer.Select(font);
            int start = std::max(0, std::min(source.textStart, bodyLength));
            int length = std::max(0, std::min(source.textLength, bodyLength - start));
            const char* text = body.data() + start;
            size_t count = 0;
            SIZE last = {0, 0};
            const bool wraps = measurer.Utf8() && MayWrap(measurer, text, length);
            if (!keptLookedFor) {
                kept = KeptWidthsOf(*this, measurer);
                keptLookedFor = true;
            }
            // Valid until the next word is looked up.
            cKeptWidths::Word widths;
            const bool fromKept = kept && kept->Find(measurer, font, text, length, widths);
            for (int p = 0; p < length;) {
                int n;
                if (fromKept) {
                    n = KeptPiece(widths, p, length - p, lineWidth, last);
                } else {
                    n = PieceLength(measurer, text + p, length - p, lineWidth, wraps);
                    last = measurer.Measure(text + p, n);
                }
                if (count > 0) NoteLineStart(list.size());
                list.push_back(MakePiece(source, 0, y, last, start + p, n));
                ++count;
                y += last.cy;
                p += n;
            }
            cMsgItem& hidden = out.Take(at);
            HideRun(hidden);
            if (count > 0) {
                // The last piece stays on the line, which goes on after it.
                y -= last.cy;
                line.start = here + count - 1;
                line.x = last.cx;
                line.sum = last.cx;
                line.height = last.cy;
            } else {
                line.start = here + 1;
            }
        }
        FinishLine(out.List(), line, out.List().size(), y);
    } catch (...) {
        out.Undo();
        Unhide(items);
        throw;
    }
    out.Finish();
    if (mayReorder) bidi::OrderLines(msg, *this, lineWidth, measurer, starts);
    NoteRowOrder(msg);

    long long bodyHeight = std::max<long long>(y, IconPixels());
    // A UTF-8 title that another font helps draw may stand taller than the
    // title font's line; the body starts below it, and the box grows with it.
    const int headerHeight = measurer.Utf8() ? std::max(HeaderLineHeight(measurer), TitleHeight(msg, measurer))
                                             : HeaderLineHeight(measurer);
    const Spacing s = SpacingOf(*this);
    long long height = static_cast<long long>(s.top) + s.bottom + 2LL * s.frame + s.gap + headerHeight + bodyHeight;
    return ListMsgsLimits::Clamp(height, 0, ListMsgsLimits::maxListHeight);
}
