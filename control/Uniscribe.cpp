// The control's one user of Uniscribe: wide text that plain GDI would draw
// wrong (shaping, right-to-left runs, glyphs from other fonts) goes through
// ScriptString*, with font fallback; the grapheme rules that say where a
// word may be cut sit here too.
#include "Uniscribe.h"

#include <usp10.h>

#include <algorithm>

namespace uniscribe {

namespace {

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point that starts at `at`, or the lone surrogate there.
unsigned long CodePointAt(const wchar_t* text, int length, int at) {
    wchar_t c = text[at];
    if (IsHigh(c) && at + 1 < length && IsLow(text[at + 1]))
        return 0x10000 + ((static_cast<unsigned long>(c) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    return c;
}

// The start of the code point that ends just before `at` (at > 0).
int PreviousStart(const wchar_t* text, int at) {
    if (at >= 2 && IsLow(text[at - 1]) && IsHigh(text[at - 2])) return at - 2;
    return at - 1;
}

bool In(unsigned long c, unsigned long first, unsigned long last) { return c >= first && c <= last; }

// Marks and joiners that belong to the character before them.
bool IsExtend(unsigned long c) {
    if (c < 0x0300) return false;
    if (In(c, 0x0300, 0x036F) || In(c, 0x0483, 0x0489) || In(c, 0x0591, 0x05BD) || c == 0x05BF ||
        In(c, 0x05C1, 0x05C2) || In(c, 0x05C4, 0x05C5) || c == 0x05C7 || In(c, 0x0610, 0x061A) ||
        In(c, 0x064B, 0x065F) || c == 0x0670 || In(c, 0x06D6, 0x06DC) || In(c, 0x06DF, 0x06E4) ||
        In(c, 0x06E7, 0x06E8) || In(c, 0x06EA, 0x06ED) || In(c, 0x1AB0, 0x1AFF) ||
        In(c, 0x1DC0, 0x1DFF) || In(c, 0x200C, 0x200D) || In(c, 0x20D0, 0x20F0) ||
        In(c, 0x3099, 0x309A) || In(c, 0xFE00, 0xFE0F) || In(c, 0xFE20, 0xFE2F) ||
        In(c, 0x1F3FB, 0x1F3FF) || In(c, 0xE0020, 0xE007F) || In(c, 0xE0100, 0xE01EF))
        return true;
    // The scripts of South and South-East Asia have many more; the system's
    // character types know them (vowel signs count, as spacing marks do).
    if (c >= 0x0900 && c < 0x2000) {
        wchar_t one = static_cast<wchar_t>(c);
        WORD type = 0;
        if (GetStringTypeW(CT_CTYPE3, &one, 1, &type)) return (type & (C3_NONSPACING | C3_VOWELMARK)) != 0;
    }
    return false;
}

bool IsRegionalIndicator(unsigned long c) { return In(c, 0x1F1E6, 0x1F1FF); }

bool IsPictographic(unsigned long c) {
    if (c < 0x00A9) return false;
    if (c >= 0x1F000) {
        if (IsRegionalIndicator(c) || In(c, 0x1F3FB, 0x1F3FF)) return false;
        return c <= 0x1FAFF || In(c, 0x1FC00, 0x1FFFD);
    }
    return c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
           In(c, 0x2194, 0x2199) || In(c, 0x21A9, 0x21AA) || In(c, 0x231A, 0x231B) || c == 0x2328 ||
           c == 0x2388 || c == 0x23CF || In(c, 0x23E9, 0x23F3) || In(c, 0x23F8, 0x23FA) || c == 0x24C2 ||
           In(c, 0x25AA, 0x25AB) || c == 0x25B6 || c == 0x25C0 || In(c, 0x25FB, 0x25FE) ||
           In(c, 0x2600, 0x27BF) || In(c, 0x2934, 0x2935) || In(c, 0x2B05, 0x2B07) ||
           In(c, 0x2B1B, 0x2B1C) || c == 0x2B50 || c == 0x2B55 || c == 0x3030 || c == 0x303D ||
           c == 0x3297 || c == 0x3299;
}

enum class Jamo { None, L, V, T, LV, LVT };

Jamo JamoOf(unsigned long c) {
    if (In(c, 0x1100, 0x115F) || In(c, 0xA960, 0xA97C)) return Jamo::L;
    if (In(c, 0x1160, 0x11A7) || In(c, 0xD7B0, 0xD7C6)) return Jamo::V;
    if (In(c, 0x11A8, 0x11FF) || In(c, 0xD7CB, 0xD7FB)) return Jamo::T;
    if (In(c, 0xAC00, 0xD7A3)) return (c - 0xAC00) % 28 == 0 ? Jamo::LV : Jamo::LVT;
    return Jamo::None;
}

bool HangulJoins(Jamo before, Jamo after) {
    switch (before) {
        case Jamo::L:
            return after == Jamo::L || after == Jamo::V || after == Jamo::LV || after == Jamo::LVT;
        case Jamo::LV:
        case Jamo::V:
            return after == Jamo::V || after == Jamo::T;
        case Jamo::LVT:
        case Jamo::T:
            return after == Jamo::T;
        default:
            return false;
    }
}

// Characters of scripts written without spaces between words, and emoji:
// a line may wrap between them where the line-breaking rules allow.
bool IsWide(unsigned long c) {
    return In(c, 0x1100, 0x115F) || In(c, 0x2E80, 0x303E) || In(c, 0x3041, 0x33FF) ||
           In(c, 0x3400, 0x4DBF) || In(c, 0x4E00, 0x9FFF) || In(c, 0xA000, 0xA4CF) ||
           In(c, 0xAC00, 0xD7A3) || In(c, 0xF900, 0xFAFF) || In(c, 0xFE30, 0xFE4F) ||
           In(c, 0xFF00, 0xFF60) || In(c, 0xFFE0, 0xFFE6) || In(c, 0x1F000, 0x1FAFF) ||
           In(c, 0x20000, 0x3FFFD);
}

// Scripts that never need shaping or reordering and have no marks: Latin
// (with its extensions), Cyrillic without its combining signs, and the
// usual punctuation and currency signs.
bool IsSimpleUnit(wchar_t c) {
    return c < 0x0300 || In(c, 0x0400, 0x0482) || In(c, 0x048A, 0x052F) || In(c, 0x2010, 0x2027) ||
           In(c, 0x2030, 0x205E) || In(c, 0x20A0, 0x20BF) || In(c, 0x2100, 0x214F);
}

const DWORD analyseFlags = SSA_GLYPHS | SSA_FALLBACK;

// One analysis, freed with its owner.
class Analysis {
public:
    Analysis(HDC dc, const wchar_t* text, int length, DWORD flags) {
        if (length <= 0) return;
        // The documented room for the glyphs of a string.
        int glyphs = length + length / 2 + 16;
        if (FAILED(ScriptStringAnalyse(dc, text, length, glyphs, -1, flags, 0, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, &ssa_)))
            ssa_ = nullptr;
    }
    ~Analysis() {
        if (ssa_) ScriptStringFree(&ssa_);
    }
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;
    SCRIPT_STRING_ANALYSIS get() const { return ssa_; }

private:
    SCRIPT_STRING_ANALYSIS ssa_ = nullptr;
};

int FontHeight(HDC dc) {
    TEXTMETRICW metrics;
    return GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 0;
}

}  // namespace

bool GraphemeStartsAt(const wchar_t* text, int length, int at) {
    if (at <= 0 || at >= length) return true;
    if (IsLow(text[at]) && IsHigh(text[at - 1])) return false;
    unsigned long here = CodePointAt(text, length, at);
    if (IsExtend(here)) return false;
    int previousAt = PreviousStart(text, at);
    unsigned long previous = CodePointAt(text, length, previousAt);
    if (HangulJoins(JamoOf(previous), JamoOf(here))) return false;
    // An emoji, its marks, a joiner, and the emoji it joins are one.
    if (previous == 0x200D && IsPictographic(here)) {
        int k = previousAt;
        while (k > 0) {
            k = PreviousStart(text, k);
            unsigned long c = CodePointAt(text, length, k);
            if (IsExtend(c)) continue;
            return !IsPictographic(c);
        }
        return true;
    }
    // Flags: regional indicators pair up from the first of a run.
    if (IsRegionalIndicator(here) && IsRegionalIndicator(previous)) {
        int run = 0;
        for (int k = at; k > 0;) {
            k = PreviousStart(text, k);
            if (!IsRegionalIndicator(CodePointAt(text, length, k))) break;
            ++run;
        }
        return run % 2 == 0;
    }
    return true;
}

bool IsSimple(HDC dc, const wchar_t* text, int length) {
    bool ascii = true;
    for (int i = 0; i < length; ++i) {
        if (!IsSimpleUnit(text[i])) return false;
        if (text[i] >= 0x80) ascii = false;
    }
    if (ascii || length <= 0) return true;
    // Beyond ASCII the font must hold every glyph, or GDI would draw boxes.
    WORD stackGlyphs[128];
    std::vector<WORD> heapGlyphs;
    WORD* glyphs = stackGlyphs;
    if (length > 128) {
        heapGlyphs.resize(static_cast<size_t>(length));
        glyphs = heapGlyphs.data();
    }
    if (GetGlyphIndicesW(dc, text, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != static_cast<DWORD>(length))
        return false;
    for (int i = 0; i < length; ++i)
        if (glyphs[i] == 0xFFFF) return false;
    return true;
}

SIZE Measure(HDC dc, const wchar_t* text, int length) {
    SIZE size = {0, 0};
    if (length <= 0 || IsSimple(dc, text, length)) {
        GetTextExtentPoint32W(dc, text, length > 0 ? length : 0, &size);
        return size;
    }
    Analysis analysis(dc, text, length, analyseFlags);
    const SIZE* measured = analysis.get() ? ScriptString_pSize(analysis.get()) : nullptr;
    if (!measured) {
        GetTextExtentPoint32W(dc, text, length, &size);
        return size;
    }
    size = *measured;
    size.cy = std::max<LONG>(size.cy, FontHeight(dc));
    return size;
}

void Draw(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip) {
    if (length <= 0) return;
    const UINT options = clip ? ETO_CLIPPED : 0;
    if (IsSimple(dc, text, length)) {
        ExtTextOutW(dc, x, y, options, clip, text, static_cast<UINT>(length), nullptr);
        return;
    }
    Analysis analysis(dc, text, length, analyseFlags);
    if (!analysis.get()) {
        ExtTextOutW(dc, x, y, options, clip, text, static_cast<UINT>(length), nullptr);
        return;
    }
    ScriptStringOut(analysis.get(), x, y, options, clip, 0, 0, FALSE);
}

bool Analyse(HDC dc, const wchar_t* text, int length, Breaks& breaks) {
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    breaks.widths.assign(n, 0);
    breaks.charStop.assign(n, 1);
    breaks.softBreak.assign(n, 0);
    if (n == 0) return true;
    for (int i = 1; i < length; ++i) breaks.charStop[i] = GraphemeStartsAt(text, length, i);

    if (IsSimple(dc, text, length)) {
        // Every unit is a whole character of one font: GDI's own advances.
        std::vector<INT> ends(n);
        SIZE size;
        INT fit = 0;
        if (GetTextExtentExPointW(dc, text, length, 0x7FFFFFFF, &fit, ends.data(), &size)) {
            for (size_t i = 0; i < n; ++i) breaks.widths[i] = ends[i] - (i ? ends[i - 1] : 0);
        }
        return true;
    }
    Analysis analysis(dc, text, length, analyseFlags | SSA_BREAK);
    const SCRIPT_LOGATTR* attributes = analysis.get() ? ScriptString_pLogAttr(analysis.get()) : nullptr;
    if (!attributes || FAILED(ScriptStringGetLogicalWidths(analysis.get(), breaks.widths.data()))) {
        std::fill(breaks.widths.begin(), breaks.widths.end(), 0);
        std::vector<INT> ends(n);
        SIZE size;
        INT fit = 0;
        if (GetTextExtentExPointW(dc, text, length, 0x7FFFFFFF, &fit, ends.data(), &size))
            for (size_t i = 0; i < n; ++i) breaks.widths[i] = ends[i] - (i ? ends[i - 1] : 0);
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if (!attributes[i].fCharStop) breaks.charStop[i] = 0;
        if (attributes[i].fSoftBreak && breaks.charStop[i] &&
            (IsWide(CodePointAt(text, length, i)) ||
             IsWide(CodePointAt(text, length, PreviousStart(text, i)))))
            breaks.softBreak[i] = 1;
    }
    return true;
}

}  // namespace uniscribe
