// Measure, Draw and Analyse: the text goes to Uniscribe and GDI whole when
// it can, else in parts (see TextParts.h for why and how large).
#include "text/TextParts.h"

#include <algorithm>

namespace uniscribe {

namespace {

long long shapingWork = 0;
int longestShaped = 0;

int UnitsOf(unsigned long c) { return c >= 0x10000 ? 2 : 1; }

bool Marks(unsigned long c) { return c >= 0x0300 && IsMark(c); }

const unsigned long rightToLeftOverride = 0x202E;

// A character and the marks after it; under an override, a supplementary
// character alone.
struct Row {
    int start;
    int end;
    int extraMarks;
    bool graphemeStart;
    bool alone;
};

// The text the calls get, and where it is cut.
struct Plan {
    const wchar_t* text = nullptr;
    int length = 0;
    // The index in the given text of each unit of `text`; empty when
    // `text` is the given text.
    std::vector<int> kept;
    std::wstring shown;
    std::vector<Row> rows;
    std::vector<unsigned char> starts;
    // Where each part starts in `text`, then `length`.
    std::vector<int> cuts;
    Breaks part;
    Breaks window;
    std::vector<int> widths;
    int Original(int at) const { return kept.empty() ? at : kept[static_cast<size_t>(at)]; }
};
// Measuring, drawing and analysing never nest.
thread_local Plan plan;

// True when the text can go as one string, as it is: the common case,
// decided without the heap.
bool Whole(HDC dc, const wchar_t* text, int length) {
    int row = 0;
    int extra = 0;
    bool override = false;
    for (int i = 0; i < length;) {
        const unsigned long c = CodePointAt(text, length, i);
        if (Marks(c)) {
            if (++row > 3 && ++extra > mostExtraMarksInAPart) return false;
            if (row > mostMarksInARow) return false;
        } else {
            row = 0;
        }
        if (c == rightToLeftOverride) override = true;
        else if (override && c >= 0x10000) return false;
        i += UnitsOf(c);
    }
    // Text that needs no shaping goes to GDI, whose costs stay in proportion.
    return length <= longestPart || IsSimple(dc, text, length);
}

void CutAt(Plan& p, size_t row, size_t upTo, size_t& first, int& extra, size_t& lastStart) {
    p.cuts.push_back(p.rows[row].start);
    first = row;
    extra = 0;
    lastStart = row;
    for (size_t q = row; q < upTo; ++q) {
        extra += p.rows[q].extraMarks;
        if (p.rows[q].graphemeStart && q > row) lastStart = q;
    }
}

void MakePlan(const wchar_t* text, int length, Plan& p) {
    // Marks past the limit of a row are left out.
    p.kept.clear();
    int row = 0;
    LeaveOut(
        text, length,
        [&row](unsigned long c) {
            row = Marks(c) ? row + 1 : 0;
            return row > mostMarksInARow;
        },
        p.shown, &p.kept);
    p.text = p.kept.empty() ? text : p.shown.data();
    p.length = p.kept.empty() ? length : static_cast<int>(p.shown.size());
    const wchar_t* t = p.text;
    const int n = p.length;

    p.rows.clear();
    GraphemeStarts(t, n, p.starts);
    bool override = false;
    int marks = 0;
    for (int i = 0; i < n;) {
        const unsigned long c = CodePointAt(t, n, i);
        const int units = UnitsOf(c);
        const bool mark = Marks(c);
        const bool alone = override && c >= 0x10000;
        if (c == rightToLeftOverride) override = true;
        if (!mark || alone || p.rows.empty() || p.rows.back().alone) {
            p.rows.push_back({i, i + units, 0, p.starts[static_cast<size_t>(i)] != 0, alone});
            marks = mark ? 1 : 0;
        } else {
            p.rows.back().end = i + units;
            if (++marks > 3) ++p.rows.back().extraMarks;
        }
        i += units;
    }

    // Parts end where a grapheme does, unless one grapheme is too long.
    p.cuts.assign(1, 0);
    size_t first = 0;
    size_t lastStart = 0;
    int extra = 0;
    for (size_t r = 0; r < p.rows.size(); ++r) {
        const Row& here = p.rows[r];
        auto over = [&] {
            return here.end - p.rows[first].start > longestPart || extra + here.extraMarks > mostExtraMarksInAPart;
        };
        if (r > first) {
            if (here.alone || p.rows[r - 1].alone) {
                CutAt(p, r, r, first, extra, lastStart);
            } else if (over()) {
                if (lastStart > first) CutAt(p, lastStart, r, first, extra, lastStart);
                if (r > first && over()) CutAt(p, r, r, first, extra, lastStart);
            }
        }
        extra += here.extraMarks;
        if (here.graphemeStart && r > first) lastStart = r;
    }
    p.cuts.push_back(n);
}

// Whether a line may wrap where two parts meet: as the text's analysis
// would say, asked of the graphemes on either side when they can go as one
// string, else by the rule that holds where two runs meet.
bool WrapsAtCut(HDC dc, Plan& p, size_t row, FontFallback& fallback) {
    const wchar_t* t = p.text;
    const int at = p.rows[row].start;
    size_t from = row;
    while (from > 0 && !p.rows[from].graphemeStart) --from;
    if (from > 0) --from;
    while (from > 0 && !p.rows[from].graphemeStart) --from;
    size_t to = row + 1;
    while (to < p.rows.size() && !p.rows[to].graphemeStart) ++to;
    const int start = p.rows[from].start;
    const int end = to < p.rows.size() ? p.rows[to].start : p.length;
    int extra = 0;
    bool alone = false;
    for (size_t q = from; q < to; ++q) {
        extra += p.rows[q].extraMarks;
        alone = alone || p.rows[q].alone;
    }
    if (end - start <= 64 && extra <= mostExtraMarksInAPart && !alone && start < at &&
        AnalysePart(dc, t + start, end - start, p.window, fallback))
        return p.window.softBreak[static_cast<size_t>(at - start)] != 0;
    return IsWideCharacter(CodePointAt(t, p.length, at)) ||
           IsWideCharacter(CodePointAt(t, p.length, at >= 2 && IsLow(t[at - 1]) && IsHigh(t[at - 2]) ? at - 2 : at - 1));
}

// Letters of the scripts written from the right and their marks, nothing
// else (no digit, space or sign, whose place depends on the paragraph).
bool ReadsFromTheRight(const wchar_t* text, int length) {
    bool letters = false;
    WORD types[64];
    for (int from = 0; from < length; from += 64) {
        const int count = std::min(64, length - from);
        if (!GetStringTypeW(CT_CTYPE2, text + from, count, types)) return false;
        for (int i = 0; i < count; ++i) {
            const bool rightToLeft = types[i] == C2_RIGHTTOLEFT;
            if (!rightToLeft && !Marks(text[from + i])) return false;
            letters = letters || rightToLeft;
        }
    }
    return letters;
}

}  // namespace

void CountShaping(int length) {
    shapingWork += static_cast<long long>(length) * length;
    longestShaped = std::max(longestShaped, length);
}

long long ShapingWork() { return shapingWork; }

int LongestShaped() { return longestShaped; }

SIZE Measure(HDC dc, const wchar_t* text, int length, FontFallback& fallback) {
    if (length <= 0 || Whole(dc, text, length)) return MeasurePart(dc, text, length, fallback);
    MakePlan(text, length, plan);
    SIZE size = {0, 0};
    for (size_t k = 0; k + 1 < plan.cuts.size(); ++k) {
        const SIZE part = MeasurePart(dc, plan.text + plan.cuts[k], plan.cuts[k + 1] - plan.cuts[k], fallback);
        size.cx += part.cx;
        size.cy = std::max(size.cy, part.cy);
    }
    return size;
}

void Draw(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip, FontFallback& fallback) {
    if (length <= 0 || Whole(dc, text, length)) {
        DrawPart(dc, x, y, text, length, clip, fallback);
        return;
    }
    MakePlan(text, length, plan);
    const size_t parts = plan.cuts.size() - 1;
    plan.widths.assign(parts, 0);
    int total = 0;
    for (size_t k = 0; k < parts; ++k) {
        plan.widths[k] = MeasurePart(dc, plan.text + plan.cuts[k], plan.cuts[k + 1] - plan.cuts[k], fallback).cx;
        total += plan.widths[k];
    }
    // As one string it would read from the right: so do its parts.
    const bool fromRight = parts > 1 && ReadsFromTheRight(plan.text, plan.length);
    int done = 0;
    for (size_t k = 0; k < parts; ++k) {
        const int at = fromRight ? x + total - done - plan.widths[k] : x + done;
        DrawPart(dc, at, y, plan.text + plan.cuts[k], plan.cuts[k + 1] - plan.cuts[k], clip, fallback);
        done += plan.widths[k];
    }
}

bool Analyse(HDC dc, const wchar_t* text, int length, Breaks& breaks, FontFallback& fallback) {
    if (length <= 0 || Whole(dc, text, length)) return AnalysePart(dc, text, length, breaks, fallback);
    MakePlan(text, length, plan);
    const size_t n = static_cast<size_t>(length);
    breaks.widths.assign(n, 0);
    GraphemeStarts(text, length, breaks.charStop);
    breaks.softBreak.assign(n, 0);
    breaks.exact = true;
    bool analysed = true;
    size_t row = 0;
    for (size_t k = 0; k + 1 < plan.cuts.size(); ++k) {
        const int start = plan.cuts[k];
        const int units = plan.cuts[k + 1] - start;
        analysed = AnalysePart(dc, plan.text + start, units, plan.part, fallback) && analysed;
        breaks.exact = breaks.exact && plan.part.exact;
        while (plan.rows[row].start < start) ++row;
        for (int j = 0; j < units; ++j) {
            const size_t at = static_cast<size_t>(plan.Original(start + j));
            breaks.widths[at] = plan.part.widths[static_cast<size_t>(j)];
            if (j > 0) {
                if (!plan.part.charStop[static_cast<size_t>(j)]) breaks.charStop[at] = 0;
                breaks.softBreak[at] = plan.part.softBreak[static_cast<size_t>(j)];
            } else if (at > 0 && breaks.charStop[at]) {
                breaks.softBreak[at] = WrapsAtCut(dc, plan, row, fallback);
            }
        }
    }
    return analysed;
}

}  // namespace uniscribe
