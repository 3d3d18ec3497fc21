// The control's one user of Uniscribe: wide text that plain GDI would draw
// wrong (shaping, right-to-left runs, glyphs from other fonts) goes through
// ScriptString*, with font fallback; the grapheme rules that say where a
// word may be cut sit here too.
#include "text/Uniscribe.h"

#include <usp10.h>

#include <algorithm>

#include "platform/Gdi.h"
#include "text/TextParts.h"

namespace uniscribe {

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

unsigned long CodePointAt(const wchar_t* text, int length, int at) {
    wchar_t c = text[at];
    if (IsHigh(c) && at + 1 < length && IsLow(text[at + 1]))
        return 0x10000 + ((static_cast<unsigned long>(c) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    return c;
}

namespace {

long long graphemeUnitsRead = 0;

// Set while text that stands at an odd bidi level is measured or drawn: its
// mirrored characters then go to Uniscribe at that level, which draws their
// mirror images (ScriptStringAnalyse's SSA_RTL alone does not, under Wine).
thread_local bool oddLevel = false;

class AtOddLevel {
public:
    AtOddLevel() : was_(oddLevel) { oddLevel = true; }
    ~AtOddLevel() { oddLevel = was_; }
    AtOddLevel(const AtOddLevel&) = delete;
    AtOddLevel& operator=(const AtOddLevel&) = delete;

private:
    bool was_;
};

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
        In(c, 0x064B, 0x065F) || c == 0x0670 || In(c, 0x06D6, 0x06DC) || In(c, 0x06DE, 0x06E4) ||
        In(c, 0x06E7, 0x06E8) || In(c, 0x06EA, 0x06ED) || In(c, 0x1AB0, 0x1AFF) ||
        In(c, 0x1DC0, 0x1DFF) || In(c, 0x200C, 0x200D) || In(c, 0x20D0, 0x20F0) ||
        In(c, 0x3099, 0x309A) || In(c, 0xFE00, 0xFE0F) || In(c, 0xFE20, 0xFE2F) ||
        In(c, 0x1F3FB, 0x1F3FF) || In(c, 0xE0020, 0xE007F) || In(c, 0xE0100, 0xE01EF))
        return true;
    // Many more scripts have marks (South and South-East Asia, Syriac,
    // Thaana, NKo, the later Arabic blocks...); the system's character types
    // know them (vowel signs count, as spacing marks do). One of them taken
    // for a letter would let the marks after it start a shaped run, which
    // Wine's Uniscribe reads out of bounds placing.
    if (c >= 0x0700 && c < 0x10000 && !In(c, 0x3400, 0x9FFF) && !In(c, 0xAC00, 0xF8FF)) {
        wchar_t one = static_cast<wchar_t>(c);
        WORD type = 0;
        if (GetStringTypeW(CT_CTYPE3, &one, 1, &type)) return (type & (C3_NONSPACING | C3_VOWELMARK)) != 0;
    }
    return false;
}

bool IsRegionalIndicator(unsigned long c) { return In(c, 0x1F1E6, 0x1F1FF); }

// Marks that belong to one script (not the ones any letter may carry).
bool IsScriptMark(unsigned long c) {
    return IsExtend(c) && (In(c, 0x0483, 0x0489) || In(c, 0x0591, 0x1AAF) || In(c, 0x1B00, 0x1DBF) ||
                           In(c, 0xA670, 0xABFF) || c == 0xFB1E);
}

// Which script a character is written in, as far as its marks care.
int ScriptOf(unsigned long c) {
    // Digits and punctuation of a script carry none of its marks.
    if (In(c, 0x0600, 0x060F) || In(c, 0x061B, 0x061F) || In(c, 0x0660, 0x066D) ||
        In(c, 0x06F0, 0x06F9) || c == 0x06D4 || c == 0x05BE || c == 0x05C0 || c == 0x05C3 ||
        c == 0x05C6 || In(c, 0x05F3, 0x05F4))
        return 0;
    if (In(c, 0x0600, 0x06FF) || In(c, 0x0750, 0x077F) || In(c, 0x08A0, 0x08FF) || In(c, 0xFB50, 0xFDFF) ||
        In(c, 0xFE70, 0xFEFF))
        return 1;
    if (In(c, 0x0590, 0x05FF) || In(c, 0xFB1D, 0xFB4F)) return 2;
    if (In(c, 0x0400, 0x052F)) return 3;
    if (In(c, 0x0700, 0x1FFF) || In(c, 0xA670, 0xABFF)) return 100 + static_cast<int>(c >> 7);
    return 0;
}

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

// Indic scripts whose virama joins the consonants around it into one
// conjunct, one grapheme (Unicode's conjunct rule, GB9c): the virama, the
// consonants, and the marks that may stand between them (nukta, joiner).
bool IsLinker(unsigned long c) {
    return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
}
bool IsConjunctConsonant(unsigned long c) {
    return In(c, 0x0915, 0x0939) || In(c, 0x0958, 0x095F) || In(c, 0x0978, 0x097F) || In(c, 0x0995, 0x09A8) ||
           In(c, 0x09AA, 0x09B0) || c == 0x09B2 || In(c, 0x09B6, 0x09B9) || In(c, 0x09DC, 0x09DD) ||
           c == 0x09DF || In(c, 0x09F0, 0x09F1) || In(c, 0x0A95, 0x0AA8) || In(c, 0x0AAA, 0x0AB0) ||
           In(c, 0x0AB2, 0x0AB3) || In(c, 0x0AB5, 0x0AB9) || c == 0x0AF9 || In(c, 0x0B15, 0x0B28) ||
           In(c, 0x0B2A, 0x0B30) || In(c, 0x0B32, 0x0B33) || In(c, 0x0B35, 0x0B39) || In(c, 0x0B5C, 0x0B5D) ||
           c == 0x0B5F || c == 0x0B71 || In(c, 0x0C15, 0x0C28) || In(c, 0x0C2A, 0x0C39) ||
           In(c, 0x0C58, 0x0C5A) || In(c, 0x0D15, 0x0D3A);
}
bool InConjunct(unsigned long c) {
    return c == 0x200D || c == 0x093C || c == 0x09BC || c == 0x0ABC || c == 0x0B3C || c == 0x0C3C ||
           In(c, 0x0D3B, 0x0D3C);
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

// Unicode's Bidi_Mirrored characters (BidiMirroring.txt): brackets,
// quotation marks that point, comparison and set signs, CJK brackets and
// their full-width forms.
bool IsMirrored(wchar_t c) {
    if (c < 0x80) return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}';
    if (c < 0x2000) return c == 0x00AB || c == 0x00BB || In(c, 0x0F3A, 0x0F3D) || In(c, 0x169B, 0x169C);
    return In(c, 0x2039, 0x203A) || In(c, 0x2045, 0x2046) || In(c, 0x207D, 0x207E) || In(c, 0x208D, 0x208E) ||
           In(c, 0x2208, 0x220D) || c == 0x2215 || In(c, 0x223C, 0x223D) || c == 0x2243 ||
           In(c, 0x2252, 0x2255) || In(c, 0x2264, 0x226B) || In(c, 0x226E, 0x228C) || In(c, 0x228F, 0x2292) ||
           c == 0x2298 || In(c, 0x22A2, 0x22A3) || In(c, 0x22A6, 0x22B8) || In(c, 0x22BE, 0x22BF) ||
           In(c, 0x22C9, 0x22CD) || In(c, 0x22D0, 0x22D1) || In(c, 0x22D6, 0x22ED) || In(c, 0x22F0, 0x22FF) ||
           In(c, 0x2308, 0x230B) || In(c, 0x2329, 0x232A) || In(c, 0x2768, 0x2775) || In(c, 0x27C3, 0x27C6) ||
           In(c, 0x27C8, 0x27C9) || In(c, 0x27D5, 0x27D6) || In(c, 0x27DC, 0x27DE) || In(c, 0x27E2, 0x27EF) ||
           In(c, 0x2983, 0x2998) || In(c, 0x29B8, 0x29B8) || In(c, 0x29C0, 0x29C5) || In(c, 0x29CF, 0x29D2) ||
           In(c, 0x29D4, 0x29D5) || In(c, 0x29D8, 0x29DC) || c == 0x29F5 || In(c, 0x29F8, 0x29F9) ||
           In(c, 0x29FC, 0x29FD) || In(c, 0x2E02, 0x2E05) || In(c, 0x2E09, 0x2E0A) || In(c, 0x2E0C, 0x2E0D) ||
           In(c, 0x2E1C, 0x2E1D) || In(c, 0x2E20, 0x2E29) || In(c, 0x3008, 0x3011) || In(c, 0x3014, 0x301B) ||
           In(c, 0xFE59, 0xFE5E) || In(c, 0xFE64, 0xFE65) || In(c, 0xFF08, 0xFF09) || c == 0xFF1C ||
           c == 0xFF1E || c == 0xFF3B || c == 0xFF3D || c == 0xFF5B || c == 0xFF5D || In(c, 0xFF5F, 0xFF60) ||
           In(c, 0xFF62, 0xFF63);
}

// Text GDI would draw unmirrored where it stands at an odd level.
bool MirrorsHere(const wchar_t* text, int length) { return oddLevel && HoldsMirrored(text, length); }

// Scripts that never need shaping or reordering and have no marks: Latin
// (with its extensions), Cyrillic without its combining signs, and the
// usual punctuation and currency signs.
bool IsSimpleUnit(wchar_t c) {
    return c < 0x0300 || In(c, 0x0400, 0x0482) || In(c, 0x048A, 0x052F) || In(c, 0x2010, 0x2027) ||
           In(c, 0x2030, 0x205E) || In(c, 0x20A0, 0x20BF) || In(c, 0x2100, 0x214F);
}

// One analysis, freed with its owner.
class Analysis {
public:
    Analysis(HDC dc, const wchar_t* text, int length, DWORD flags, bool rightToLeft = false) {
        if (length <= 0) return;
        // The documented room for the glyphs of a string.
        int glyphs = length + length / 2 + 16;
        CountShaping(length);
        SCRIPT_STATE state = {};
        state.uBidiLevel = 1;
        if (FAILED(ScriptStringAnalyse(dc, text, length, glyphs, -1, flags, 0, nullptr,
                                       rightToLeft ? &state : nullptr, nullptr, nullptr, nullptr, &ssa_)))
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

// Wine's Uniscribe corrupts the heap placing marks in fonts a pixel or two
// high (Hebrew points, for one); text that small is no use to a reader, and
// GDI alone measures and draws it.
bool TooSmallForShaping(HDC dc) { return FontHeight(dc) < 4; }

// Its ExtTextOutW corrupts the heap too drawing such a point after a letter
// (in most faces): at that size text goes without its marks. `kept` gets
// the index in `text` of every unit left.
void WithoutMarks(const wchar_t* text, int length, std::wstring& out, std::vector<int>* kept) {
    if (LeaveOut(text, length, [](unsigned long c) { return IsExtend(c) && c >= 0x0300; }, out, kept)) return;
    out.assign(text, static_cast<size_t>(length > 0 ? length : 0));
    if (kept) {
        kept->resize(out.size());
        for (size_t k = 0; k < out.size(); ++k) (*kept)[k] = static_cast<int>(k);
    }
}

SIZE TinySize(HDC dc, const wchar_t* text, int length) {
    std::wstring shown;
    WithoutMarks(text, length, shown, nullptr);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, shown.data(), static_cast<int>(shown.size()), &size);
    return size;
}

// The rules of GraphemeStartsAt; `indicatorsBefore` is the number of
// regional indicators in a row that end just before `at` when the caller
// knows it, else -1 (they are counted here).
bool StartsAt(const wchar_t* text, int length, int at, int indicatorsBefore) {
    ++graphemeUnitsRead;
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
            ++graphemeUnitsRead;
            k = PreviousStart(text, k);
            unsigned long c = CodePointAt(text, length, k);
            if (IsExtend(c)) continue;
            return !IsPictographic(c);
        }
        return true;
    }
    // A consonant after a virama that follows a consonant: a conjunct.
    if (IsConjunctConsonant(here) && (IsLinker(previous) || InConjunct(previous))) {
        bool linked = false;
        for (int k = previousAt;; k = PreviousStart(text, k)) {
            ++graphemeUnitsRead;
            const unsigned long c = CodePointAt(text, length, k);
            if (IsLinker(c)) {
                linked = true;
            } else if (IsConjunctConsonant(c)) {
                if (linked) return false;
                break;
            } else if (!InConjunct(c)) {
                break;
            }
            if (k <= 0) break;
        }
    }
    // Flags: regional indicators pair up from the first of a run.
    if (IsRegionalIndicator(here) && IsRegionalIndicator(previous)) {
        int run = indicatorsBefore;
        if (run < 0) {
            run = 0;
            for (int k = at; k > 0;) {
                ++graphemeUnitsRead;
                k = PreviousStart(text, k);
                if (!IsRegionalIndicator(CodePointAt(text, length, k))) break;
                ++run;
            }
        }
        return run % 2 == 0;
    }
    return true;
}

}  // namespace

long long GraphemeUnitsRead() { return graphemeUnitsRead; }

bool GraphemeStartsAt(const wchar_t* text, int length, int at) { return StartsAt(text, length, at, -1); }

void GraphemeStarts(const wchar_t* text, int length, std::vector<unsigned char>& starts) {
    starts.assign(length > 0 ? static_cast<size_t>(length) : 0, 1);
    int indicators = 0;
    for (int at = 0; at < length;) {
        const unsigned long c = CodePointAt(text, length, at);
        const int units = c >= 0x10000 ? 2 : 1;
        if (at > 0) starts[static_cast<size_t>(at)] = StartsAt(text, length, at, indicators);
        if (units == 2) starts[static_cast<size_t>(at) + 1] = 0;
        indicators = IsRegionalIndicator(c) ? indicators + 1 : 0;
        at += units;
    }
}

bool HoldsMirrored(const wchar_t* text, int length) {
    for (int i = 0; i < length; ++i)
        if (IsMirrored(text[i])) return true;
    return false;
}

SIZE MeasureRightToLeft(HDC dc, const wchar_t* text, int length, FontFallback& fallback) {
    if (!HoldsMirrored(text, length)) return Measure(dc, text, length, fallback);
    AtOddLevel level;
    return Measure(dc, text, length, fallback);
}

void DrawRightToLeft(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip,
                     FontFallback& fallback) {
    if (!HoldsMirrored(text, length)) {
        Draw(dc, x, y, text, length, clip, fallback);
        return;
    }
    AtOddLevel level;
    Draw(dc, x, y, text, length, clip, fallback);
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

namespace {

// Tried in this order for what a style's font lacks (emoji try the emoji
// faces first); faces the system does not have are passed over. Windows'
// faces first, then the ones a Linux system with Wine has.
const wchar_t* const fallbackFaces[] = {
    L"Segoe UI", L"Segoe UI Symbol", L"Segoe UI Emoji", L"Microsoft YaHei", L"Yu Gothic",
    L"Malgun Gothic", L"Nirmala UI", L"Arial Unicode MS", L"DejaVu Sans", L"WenQuanYi Micro Hei",
    L"Noto Sans CJK SC", L"Symbola",
};
const int fallbackFaceCount = sizeof fallbackFaces / sizeof fallbackFaces[0];

bool IsEmojiFace(int face) {
    const wchar_t* name = fallbackFaces[face];
    return lstrcmpW(name, L"Segoe UI Emoji") == 0 || lstrcmpW(name, L"Segoe UI Symbol") == 0 ||
           lstrcmpW(name, L"Symbola") == 0;
}

// Characters that show nothing by themselves: no font needs a glyph for them.
bool IsIgnorable(unsigned long c) {
    return c == 0x00AD || In(c, 0x200B, 0x200F) || In(c, 0x202A, 0x202E) || In(c, 0x2060, 0x2064) ||
           In(c, 0xFE00, 0xFE0F) || In(c, 0xE0000, 0xE0FFF);
}

// A variation selector picks one of its base's looks and shows nothing by
// itself, but Wine's Uniscribe and GDI give one a box where the font lacks
// it (and Wine itemizes it apart from its base): text is measured, drawn
// and analysed without them. `out` gets the rest and `kept` the index in
// `text` of each unit left; false, with nothing written, when there are none.
bool IsVariationSelector(unsigned long c) { return In(c, 0xFE00, 0xFE0F) || In(c, 0xE0100, 0xE01EF); }

bool WithoutSelectors(const wchar_t* text, int length, std::wstring& out, std::vector<int>* kept) {
    return LeaveOut(text, length, IsVariationSelector, out, kept);
}

bool SameLook(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
           a.lfQuality == b.lfQuality;
}

// The size of one run in the DC's font, with no fallback of its own.
SIZE RunSize(HDC dc, const wchar_t* text, int length, bool plain) {
    SIZE size = {0, 0};
    if (length <= 0) return size;
    if (plain || (IsSimple(dc, text, length) && !MirrorsHere(text, length))) {
        GetTextExtentPoint32W(dc, text, length, &size);
        return size;
    }
    Analysis analysis(dc, text, length, SSA_GLYPHS, MirrorsHere(text, length));
    if (const SIZE* measured = analysis.get() ? ScriptString_pSize(analysis.get()) : nullptr) {
        size = *measured;
    } else {
        GetTextExtentPoint32W(dc, text, length, &size);
    }
    return size;
}

// Draws one run in the DC's font; returns its width.
int DrawRun(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip, bool plain) {
    const UINT options = clip ? ETO_CLIPPED : 0;
    if (!plain && (!IsSimple(dc, text, length) || MirrorsHere(text, length))) {
        Analysis analysis(dc, text, length, SSA_GLYPHS, MirrorsHere(text, length));
        if (analysis.get()) {
            ScriptStringOut(analysis.get(), x, y, options, clip, 0, 0, FALSE);
            const SIZE* size = ScriptString_pSize(analysis.get());
            return size ? size->cx : 0;
        }
    }
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text, length, &size);
    ExtTextOutW(dc, x, y, options, clip, text, static_cast<UINT>(length), nullptr);
    return size.cx;
}

// GDI's own advances of a run with no shaping.
void PlainWidths(HDC dc, const wchar_t* text, int length, int* widths) {
    std::vector<INT> ends(static_cast<size_t>(length));
    SIZE size;
    INT fit = 0;
    if (GetTextExtentExPointW(dc, text, length, 0x7FFFFFFF, &fit, ends.data(), &size))
        for (int i = 0; i < length; ++i) widths[i] = ends[i] - (i ? ends[i - 1] : 0);
}

// The carets of units [start, start + length) of a run drawn from `left`
// left to right, each as wide as its width (when carets are wanted).
void SumCarets(Breaks& breaks, int start, int length, int left) {
    if (breaks.carets.empty()) return;
    for (int i = start; i < start + length; ++i) {
        breaks.carets[static_cast<size_t>(i)] = left;
        left += breaks.widths[static_cast<size_t>(i)];
        breaks.trailing[static_cast<size_t>(i)] = left;
    }
    breaks.carets[static_cast<size_t>(start + length)] = left;
}

// Widths and break attributes of one run in the DC's font, written at the
// run's place in `breaks`, and its carets from `left` when wanted.
bool AnalyseRun(HDC dc, const wchar_t* all, int allLength, int start, int length, Breaks& breaks, bool plain,
                int left) {
    const wchar_t* text = all + start;
    if (plain || IsSimple(dc, text, length)) {
        PlainWidths(dc, text, length, breaks.widths.data() + start);
        SumCarets(breaks, start, length, left);
        return true;
    }
    Analysis analysis(dc, text, length, SSA_GLYPHS | SSA_BREAK);
    const SCRIPT_LOGATTR* attributes = analysis.get() ? ScriptString_pLogAttr(analysis.get()) : nullptr;
    // Wine writes a width per character of each cluster as it sees the
    // clusters, which for odd mark sequences can run past the string's
    // length: the widths go to a roomier buffer first.
    std::vector<int> widths(static_cast<size_t>(2 * length + 16), 0);
    if (attributes && SUCCEEDED(ScriptStringGetLogicalWidths(analysis.get(), widths.data())))
        std::copy(widths.begin(), widths.begin() + length, breaks.widths.begin() + start);
    else
        attributes = nullptr;
    if (!attributes) {
        PlainWidths(dc, text, length, breaks.widths.data() + start);
        SumCarets(breaks, start, length, left);
        return false;
    }
    if (!breaks.carets.empty()) {
        // Right-to-left text stands reversed: its first caret is on the right.
        SumCarets(breaks, start, length, left);
        for (int i = 0; i < length; ++i) {
            int x = 0;
            if (SUCCEEDED(ScriptStringCPtoX(analysis.get(), i, FALSE, &x)))
                breaks.carets[static_cast<size_t>(start + i)] = left + x;
            if (SUCCEEDED(ScriptStringCPtoX(analysis.get(), i, TRUE, &x)))
                breaks.trailing[static_cast<size_t>(start + i)] = left + x;
        }
        int x = 0;
        if (SUCCEEDED(ScriptStringCPtoX(analysis.get(), length - 1, TRUE, &x)))
            breaks.carets[static_cast<size_t>(start + length)] = left + x;
    }
    for (int i = 0; i < length; ++i) {
        const int at = start + i;
        if (at == 0) continue;
        if (i > 0 && !attributes[i].fCharStop) breaks.charStop[at] = 0;
        // Where two runs meet, the break rules of neither run know the other.
        bool mayBreak = i > 0 ? attributes[i].fSoftBreak != 0 : true;
        if (mayBreak && breaks.charStop[at] &&
            (IsWide(CodePointAt(all, allLength, at)) ||
             IsWide(CodePointAt(all, allLength, PreviousStart(all, at)))))
            breaks.softBreak[at] = 1;
    }
    return true;
}

}  // namespace

FontFallback::~FontFallback() {
    for (Made& made : made_) {
        if (made.cache) {
            SCRIPT_CACHE cache = made.cache;
            ScriptFreeCache(&cache);
        }
        gdi::Delete(made.font);
    }
}

void FontFallback::ReleaseFontsUnlike(const std::vector<LOGFONTW>& inUse) {
    for (auto made = made_.begin(); made != made_.end();) {
        bool used = false;
        for (const LOGFONTW& font : inUse) used = used || SameLook(made->like, font);
        if (used) {
            ++made;
            continue;
        }
        if (made->cache) {
            SCRIPT_CACHE cache = made->cache;
            ScriptFreeCache(&cache);
        }
        gdi::Delete(made->font);
        made = made_.erase(made);
    }
}

std::vector<HFONT> FontFallback::Fonts() const {
    std::vector<HFONT> fonts;
    for (const Made& made : made_) fonts.push_back(made.font);
    return fonts;
}

FontFallback::Made* FontFallback::FaceFont(HDC dc, int face, const LOGFONTW& like) {
    for (Made& made : made_)
        if (made.face == face && SameLook(made.like, like)) return &made;
    LOGFONTW font = like;
    lstrcpynW(font.lfFaceName, fallbackFaces[face], LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    // Room first: a font once made is owned whatever fails after.
    if (realNames_.empty()) realNames_.resize(fallbackFaceCount);
    made_.push_back({face, like, nullptr, nullptr});
    Made& made = made_.back();
    made.font = gdi::MakeFont(font);
    if (!made.font) {
        made_.pop_back();
        return nullptr;
    }
    if (realNames_[face].empty()) {
        wchar_t name[LF_FACESIZE] = {};
        HGDIOBJ old = SelectObject(dc, made.font);
        GetTextFaceW(dc, LF_FACESIZE, name);
        SelectObject(dc, old);
        realNames_[face] = name[0] ? name : L"?";
    }
    return &made_.back();
}

bool FontFallback::Holds(HDC dc, Made& made, const wchar_t* text, int length) {
    HGDIOBJ old = SelectObject(dc, made.font);
    SCRIPT_CACHE cache = made.cache;
    SCRIPT_FONTPROPERTIES properties = {};
    properties.cBytes = sizeof properties;
    WORD missing = 0;
    if (SUCCEEDED(ScriptGetFontProperties(dc, &cache, &properties))) missing = properties.wgDefault;
    bool holds = true;
    for (int i = 0; i < length && holds;) {
        unsigned long c = CodePointAt(text, length, i);
        int units = c >= 0x10000 ? 2 : 1;
        if (!IsIgnorable(c)) {
            SCRIPT_ITEM items[4];
            int count = 0;
            WORD glyphs[8];
            WORD clusters[2];
            SCRIPT_VISATTR attributes[8];
            int glyphCount = 0;
            holds = SUCCEEDED(ScriptItemize(text + i, units, 3, nullptr, nullptr, items, &count)) &&
                    SUCCEEDED(ScriptShape(dc, &cache, text + i, units, 8, &items[0].a, glyphs, clusters,
                                          attributes, &glyphCount)) &&
                    glyphCount > 0 && glyphs[0] != missing;
        }
        i += units;
    }
    made.cache = cache;
    SelectObject(dc, old);
    return holds;
}

HFONT FontFallback::FontFor(HDC dc, const LOGFONTW& like, const wchar_t* grapheme, int length) {
    // A face's bold or italic file may hold other glyphs than its regular one.
    key_.assign(like.lfFaceName);
    key_ += static_cast<wchar_t>(0x100 + like.lfWeight / 100);
    key_ += like.lfItalic ? L'i' : L'r';
    key_.append(grapheme, static_cast<size_t>(length));
    auto known = remembered_.find(key_);
    if (known != remembered_.end()) {
        Made* made = known->second >= 0 ? FaceFont(dc, known->second, like) : nullptr;
        return made ? made->font : nullptr;
    }
    // Emoji come from an emoji face wherever one has them, so that a row of
    // them keeps one style (text faces hold a few emoji too).
    const bool emoji = IsPictographic(CodePointAt(grapheme, length, 0));
    int order[fallbackFaceCount];
    int count = 0;
    for (int pass = emoji ? 0 : 1; pass < 2; ++pass)
        for (int face = 0; face < fallbackFaceCount; ++face)
            if (IsEmojiFace(face) == (pass == 0) || (pass == 1 && !emoji)) order[count++] = face;
    int found = -1;
    for (int k = 0; k < count && found < 0; ++k) {
        const int face = order[k];
        Made* made = FaceFont(dc, face, like);
        if (!made) continue;
        // A face the system lacks comes back as some other face: skip it.
        const bool substitute = lstrcmpiW(realNames_[face].c_str(), fallbackFaces[face]) != 0;
        if (!substitute && Holds(dc, *made, grapheme, length)) found = face;
    }
    // A chat uses few graphemes beyond its own script; keep the list short.
    if (remembered_.size() >= 4096) remembered_.clear();
    remembered_.emplace(key_, found);
    Made* made = found >= 0 ? FaceFont(dc, found, like) : nullptr;
    return made ? made->font : nullptr;
}

void FontFallback::Split(HDC dc, const wchar_t* text, int length, std::vector<Run>& runs) {
    runs.clear();
    if (length <= 0) return;
    glyphs_.resize(static_cast<size_t>(length));
    if (GetGlyphIndicesW(dc, text, length, glyphs_.data(), GGI_MARK_NONEXISTING_GLYPHS) !=
        static_cast<DWORD>(length))
        std::fill(glyphs_.begin(), glyphs_.end(), 0);
    LOGFONTW like;
    const bool known = GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof like, &like) == sizeof like;
    GraphemeStarts(text, length, starts_);
    apart_.assign(static_cast<size_t>(length), 0);
    for (;;) {
        runs.clear();
        clustered_.clear();
        for (int a = 0; a < length;) {
            int b = a + 1;
            while (b < length && !starts_[static_cast<size_t>(b)]) ++b;
            bool lacks = false;
            for (int i = a; i < b && !lacks; ++i)
                lacks = IsHigh(text[i]) || IsLow(text[i]) || (glyphs_[i] == 0xFFFF && !IsIgnorable(text[i]));
            const unsigned long base = CodePointAt(text, length, a);
            const bool orphan = IsExtend(base) && !IsIgnorable(base);
            bool plain = orphan || apart_[static_cast<size_t>(a)] != 0;
            for (int i = a; i < b && !plain; i += CodePointAt(text, length, i) >= 0x10000 ? 2 : 1) {
                unsigned long c = CodePointAt(text, length, i);
                plain = IsScriptMark(c) && ScriptOf(c) != ScriptOf(base);
            }
            const bool cluster = b - a > (base >= 0x10000 ? 2 : 1);
            HFONT font = lacks && known && !plain ? FontFor(dc, like, text + a, b - a) : nullptr;
            if (!runs.empty() && runs.back().font == font && !runs.back().plain && !plain) {
                runs.back().length += b - a;
                clustered_.back() = clustered_.back() || cluster;
            } else {
                runs.push_back({a, b - a, font, plain, orphan});
                clustered_.push_back(cluster);
            }
            a = b;
        }
        if (!SplitsGraphemes(dc, text, length, runs)) break;
    }
}

// Arabic presentation forms, ligatures among them, which marks sit on as
// on a ligature that shaping makes.
bool IsPresentationForm(unsigned long c) { return In(c, 0xFB50, 0xFDFF) || In(c, 0xFE70, 0xFEFF); }

// Wine's Uniscribe reads out of its buffers placing a mark that has no
// glyph before it in its item (the items cut a grapheme: a mark after an
// emoji modifier, a variation selector or a character of no script), and
// placing a mark on a ligature that ends a right-to-left item (lam-alef
// with a fatha at the end of a word). Such graphemes are noted to go to GDI
// alone; true when there were any, and the runs must be made again.
bool FontFallback::SplitsGraphemes(HDC dc, const wchar_t* text, int length, const std::vector<Run>& runs) {
    bool found = false;
    auto setApart = [&](int at) {
        if (apart_[static_cast<size_t>(at)]) return;
        apart_[static_cast<size_t>(at)] = 1;
        found = true;
    };
    // Where the grapheme that holds unit `at` starts, found once for all
    // the items of a long one (Wine makes an item of every joiner).
    graphemeOf_.resize(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        graphemeOf_[static_cast<size_t>(i)] = starts_[static_cast<size_t>(i)] || i == 0 ? i : graphemeOf_[static_cast<size_t>(i) - 1];
    auto graphemeStart = [&](int at, int from) { return std::max(graphemeOf_[static_cast<size_t>(at)], from); };
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        if (run.plain || !clustered_[r]) continue;
        items_.resize(static_cast<size_t>(run.length) + 2);
        int count = 0;
        if (FAILED(ScriptItemize(text + run.start, run.length, static_cast<int>(items_.size()) - 1, nullptr,
                                 nullptr, items_.data(), &count)))
            count = 0;
        for (int k = 0; k < count; ++k) {
            const int from = run.start + items_[static_cast<size_t>(k)].iCharPos;
            const int to = run.start + items_[static_cast<size_t>(k) + 1].iCharPos;
            if (from > run.start && !starts_[static_cast<size_t>(from)]) setApart(graphemeStart(from, run.start));
            if (!items_[static_cast<size_t>(k)].a.fRTL || to - from < 2) continue;
            const int last = graphemeStart(to - 1, from);
            const unsigned long base = CodePointAt(text, length, last);
            if (last + (base >= 0x10000 ? 2 : 1) >= to) continue;
            bool ligature = IsPresentationForm(base);
            if (!ligature && last > from) {
                // A ligature's characters share their cluster.
                const int units = to - from;
                clusters_.resize(static_cast<size_t>(units));
                const int room = units + units / 2 + 16;
                shapeGlyphs_.resize(static_cast<size_t>(room));
                shapeAttributes_.resize(static_cast<size_t>(room));
                HGDIOBJ old = run.font ? SelectObject(dc, run.font) : nullptr;
                SCRIPT_CACHE cache = nullptr;
                int glyphCount = 0;
                SCRIPT_ANALYSIS analysis = items_[static_cast<size_t>(k)].a;
                ligature = SUCCEEDED(ScriptShape(dc, &cache, text + from, units, room, &analysis,
                                                 shapeGlyphs_.data(), clusters_.data(), shapeAttributes_.data(),
                                                 &glyphCount)) &&
                           clusters_[static_cast<size_t>(last - from)] == clusters_[static_cast<size_t>(last - from - 1)];
                ScriptFreeCache(&cache);
                if (old) SelectObject(dc, old);
            }
            if (ligature) setApart(last);
        }
    }
    return found;
}

namespace {
// One split per thread at a time: measuring and drawing never nest.
thread_local std::vector<FontFallback::Run> runs;
// The text without its variation selectors; the calls given it find none.
thread_local std::wstring selectorsLeftOut;
// Where each run of `runs` is drawn from, when not one after the other.
thread_local std::vector<int> runLefts;
thread_local std::vector<SCRIPT_ITEM> levelItems;
thread_local std::vector<BYTE> runLevels;
thread_local std::vector<int> runOrder;

// Text at an odd level, in runs of several fonts: the left edge of each run
// from `x`, in the order the bidi algorithm gives the runs at the level
// Uniscribe finds at each run's first character, the text's paragraph
// being right to left.
void PlaceInReadingOrder(HDC dc, int x, const wchar_t* text, int length, std::vector<int>& lefts) {
    const size_t count = runs.size();
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    state.uBidiLevel = 1;
    levelItems.resize(static_cast<size_t>(length) + 2);
    int items = 0;
    if (FAILED(ScriptItemize(text, length, length + 1, &control, &state, levelItems.data(), &items))) items = 0;
    runLevels.assign(count, 1);
    for (size_t r = 0, k = 0; r < count && items > 0; ++r) {
        while (k + 1 < static_cast<size_t>(items) && levelItems[k + 1].iCharPos <= runs[r].start) ++k;
        runLevels[r] = static_cast<BYTE>(levelItems[k].a.s.uBidiLevel);
    }
    runOrder.resize(count);
    if (FAILED(ScriptLayout(static_cast<int>(count), runLevels.data(), runOrder.data(), nullptr)))
        for (size_t v = 0; v < count; ++v) runOrder[v] = static_cast<int>(count - 1 - v);
    HGDIOBJ primary = GetCurrentObject(dc, OBJ_FONT);
    lefts.assign(count, x);
    for (size_t v = 0; v < count; ++v) {
        const FontFallback::Run& run = runs[static_cast<size_t>(runOrder[v])];
        lefts[static_cast<size_t>(runOrder[v])] = x;
        if (run.font) SelectObject(dc, run.font);
        x += RunSize(dc, text + run.start, run.length, run.plain).cx;
        if (run.font) SelectObject(dc, primary);
    }
}
}  // namespace

SIZE MeasurePart(HDC dc, const wchar_t* text, int length, FontFallback& fallback) {
    SIZE size = {0, 0};
    if (length <= 0 || (IsSimple(dc, text, length) && !MirrorsHere(text, length))) {
        GetTextExtentPoint32W(dc, text, length > 0 ? length : 0, &size);
        return size;
    }
    if (TooSmallForShaping(dc)) return TinySize(dc, text, length);
    if (WithoutSelectors(text, length, selectorsLeftOut, nullptr)) {
        if (selectorsLeftOut.empty()) return SIZE{0, FontHeight(dc)};
        return Measure(dc, selectorsLeftOut.data(), static_cast<int>(selectorsLeftOut.size()), fallback);
    }
    fallback.Split(dc, text, length, runs);
    HGDIOBJ primary = GetCurrentObject(dc, OBJ_FONT);
    size.cy = FontHeight(dc);
    for (const FontFallback::Run& run : runs) {
        if (run.font) SelectObject(dc, run.font);
        SIZE part = RunSize(dc, text + run.start, run.length, run.plain);
        if (run.font) SelectObject(dc, primary);
        size.cx += part.cx;
        size.cy = std::max(size.cy, part.cy);
    }
    return size;
}

void DrawPart(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip, FontFallback& fallback) {
    if (length <= 0) return;
    const UINT options = clip ? ETO_CLIPPED : 0;
    if (IsSimple(dc, text, length) && !MirrorsHere(text, length)) {
        ExtTextOutW(dc, x, y, options, clip, text, static_cast<UINT>(length), nullptr);
        return;
    }
    if (TooSmallForShaping(dc)) {
        std::wstring shown;
        WithoutMarks(text, length, shown, nullptr);
        ExtTextOutW(dc, x, y, options, clip, shown.data(), static_cast<UINT>(shown.size()), nullptr);
        return;
    }
    if (WithoutSelectors(text, length, selectorsLeftOut, nullptr)) {
        Draw(dc, x, y, selectorsLeftOut.data(), static_cast<int>(selectorsLeftOut.size()), clip, fallback);
        return;
    }
    fallback.Split(dc, text, length, runs);
    HGDIOBJ primary = GetCurrentObject(dc, OBJ_FONT);
    // Read right to left, runs in several fonts stand in the bidi order of
    // their levels, not one after the other.
    std::vector<int>& lefts = runLefts;
    lefts.clear();
    if (MirrorsHere(text, length) && runs.size() > 1) PlaceInReadingOrder(dc, x, text, length, lefts);
    for (size_t r = 0; r < runs.size(); ++r) {
        const FontFallback::Run& run = runs[r];
        if (!lefts.empty()) x = lefts[r];
        if (run.font) SelectObject(dc, run.font);
        RECT kept;
        const RECT* runClip = clip;
        if (run.orphan) {
            // Nothing left of its own place.
            kept = clip ? *clip : RECT{x, y - 0x8000, x + 0x8000, y + 0x8000};
            kept.left = std::max<LONG>(kept.left, x);
            runClip = &kept;
        }
        x += DrawRun(dc, x, y, text + run.start, run.length, runClip, run.plain);
        if (run.font) SelectObject(dc, primary);
    }
}

bool AnalysePart(HDC dc, const wchar_t* text, int length, Breaks& breaks, FontFallback& fallback) {
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    breaks.widths.assign(n, 0);
    breaks.charStop.assign(n, 1);
    breaks.softBreak.assign(n, 0);
    breaks.exact = true;
    breaks.carets.clear();
    breaks.trailing.clear();
    if (n == 0) return true;
    GraphemeStarts(text, length, breaks.charStop);
    if (IsSimple(dc, text, length)) {
        PlainWidths(dc, text, length, breaks.widths.data());
        if (breaks.wantCarets) {
            breaks.carets.assign(n + 1, 0);
            breaks.trailing.assign(n, 0);
            SumCarets(breaks, 0, length, 0);
        }
        return true;
    }
    if (TooSmallForShaping(dc)) {
        // The marks left out take no width.
        std::wstring shown;
        std::vector<int> kept;
        WithoutMarks(text, length, shown, &kept);
        std::vector<int> widths(shown.size() + 1, 0);
        if (!shown.empty()) PlainWidths(dc, shown.data(), static_cast<int>(shown.size()), widths.data());
        for (size_t j = 0; j < kept.size(); ++j) breaks.widths[static_cast<size_t>(kept[j])] = widths[j];
        return true;
    }
    std::vector<int> kept;
    if (WithoutSelectors(text, length, selectorsLeftOut, &kept)) {
        Breaks rest;
        const bool analysed =
            Analyse(dc, selectorsLeftOut.data(), static_cast<int>(selectorsLeftOut.size()), rest, fallback);
        // A selector takes no width, and the rules of the whole text say
        // where its graphemes start.
        breaks.exact = rest.exact;
        for (size_t j = 0; j < kept.size(); ++j) {
            const size_t unit = static_cast<size_t>(kept[j]);
            breaks.widths[unit] = rest.widths[j];
            breaks.charStop[unit] = breaks.charStop[unit] && rest.charStop[j];
            breaks.softBreak[unit] = breaks.charStop[unit] && rest.softBreak[j];
        }
        return analysed;
    }
    breaks.exact = ScriptIsComplex(text, length, SIC_COMPLEX) != S_OK;
    fallback.Split(dc, text, length, runs);
    HGDIOBJ primary = GetCurrentObject(dc, OBJ_FONT);
    bool analysed = true;
    // The runs are drawn one after the other from the left, each as wide as
    // its widths: a run's carets start where the ones before it end.
    if (breaks.wantCarets) {
        breaks.carets.assign(n + 1, 0);
        breaks.trailing.assign(n, 0);
    }
    int left = 0;
    for (const FontFallback::Run& run : runs) {
        if (run.font) SelectObject(dc, run.font);
        analysed = AnalyseRun(dc, text, length, run.start, run.length, breaks, run.plain, left) && analysed;
        if (run.font) SelectObject(dc, primary);
        if (breaks.wantCarets) {
            // As far on as the run is drawn: Wine's logical widths of a
            // ligature may add up to more than its glyph.
            for (int i = run.start; i <= run.start + run.length; ++i)
                left = std::max(left, breaks.carets[static_cast<size_t>(i)]);
        }
    }
    return analysed;
}

bool IsMark(unsigned long c) { return IsExtend(c); }

bool IsWideCharacter(unsigned long c) { return IsWide(c); }

}  // namespace uniscribe
