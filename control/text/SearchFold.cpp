// Folding for a search, by the system's own tables: a letter's base from
// its canonical decomposition (NormalizeString's form D), marks told by
// their character type, lower case by CharLowerBuffW. Letters with a
// stroke or a bar have no decomposition; they take their base letter here.
//
// What it answers is held against CompareStringEx in the invariant locale
// (NORM_IGNORECASE / NORM_IGNORENONSPACE and the LINGUISTIC_ flags) for
// every Latin, Greek and Cyrillic letter paired with its base and its
// other case (tests/test_find_fold.cpp). It differs on purpose where the
// system keeps letters with a stroke (ł, ø, đ, ħ, ...) apart from their
// base, and where Wine 8's tables are wrong: Greek yot's two cases, and
// "Ʀ"/"ʀ" under NORM_IGNORECASE. Polish rules (pl-PL) keep ą, ć, ę, ń, ó,
// ś, ź, ż apart from their base letters even with the marks ignored; a
// search does not, or "zolw" would not find "żółw". So: й and ё are и and
// е with a mark, a Greek tonos is a mark, ß stays ß (not "ss") and ς stays
// apart from σ, as the system has them.
#include "text/SearchFold.h"

#include <windows.h>

namespace text {

namespace {

long long unitsFolded = 0;

// Letters that carry their diacritic in their shape.
wchar_t StrokeBase(wchar_t c) {
    switch (c) {
        case 0x0141: return L'L';  // Ł
        case 0x0142: return L'l';  // ł
        case 0x0110: return L'D';  // Đ
        case 0x0111: return L'd';  // đ
        case 0x00D8: return L'O';  // Ø
        case 0x00F8: return L'o';  // ø
        case 0x0126: return L'H';  // Ħ
        case 0x0127: return L'h';  // ħ
        case 0x0166: return L'T';  // Ŧ
        case 0x0167: return L't';  // ŧ
        case 0x0180: return L'b';  // ƀ
        case 0x0243: return L'B';  // Ƀ
        case 0x0197: return L'I';  // Ɨ
        case 0x0268: return L'i';  // ɨ
        case 0x01B5: return L'Z';  // Ƶ
        case 0x01B6: return L'z';  // ƶ
        case 0x0131: return L'i';  // ı
        default: return 0;
    }
}

bool IsMark(wchar_t c) {
    if (c < 0x0300) return false;
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE3, &c, 1, &type)) return false;
    return (type & C3_NONSPACING) != 0 || ((type & C3_DIACRITIC) != 0 && (type & C3_ALPHA) == 0);
}

// A letter's canonical decomposition when it is a base letter and marks
// (at most kMaxFoldedUnits units) or one other letter; else the letter
// alone.
int Decompose(wchar_t c, wchar_t* out) {
    out[0] = c;
    if (c < 0x00C0) return 1;
    wchar_t decomposed[8];
    const int n = NormalizeString(NormalizationD, &c, 1, decomposed, 8);
    if (n < 1 || n > kMaxFoldedUnits || (n == 1 && decomposed[0] == c)) return 1;
    for (int k = 1; k < n; ++k)
        if (!IsMark(decomposed[k])) return 1;
    for (int k = 0; k < n; ++k) out[k] = decomposed[k];
    return n;
}

// The letter without its marks: its decomposition's base, and that
// without its stroke ("Ǿ" is "Ø" and an acute, so "O").
wchar_t BaseOf(wchar_t c) {
    if (c < 0x00C0) return c;
    wchar_t decomposed[kMaxFoldedUnits];
    Decompose(c, decomposed);
    if (const wchar_t stroke = StrokeBase(decomposed[0])) return stroke;
    return decomposed[0];
}

wchar_t LowerOf(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
    wchar_t lower = c;
    CharLowerBuffW(&lower, 1);
    return lower;
}

// Folded units, worked out once each: table[folding][unit] is 0 while not
// yet known, else known | count << 16 | the unit itself (count 1) or the
// place of its units in `expanded` (more).
const unsigned known = 1u << 31;
unsigned table[4][65536];
// Letters taken apart; far more room than the letters with marks of the
// Basic Multilingual Plane take.
const int kExpandedRoom = 8192;
wchar_t expanded[kExpandedRoom][kMaxFoldedUnits];
int expandedUsed = 0;

int Compute(wchar_t c, SearchFolding folding, wchar_t* out) {
    // The halves of a pair stay as they are.
    if (c >= 0xD800 && c <= 0xDFFF) {
        out[0] = c;
        return 1;
    }
    if (!folding.matchDiacritics) {
        if (IsMark(c)) return 0;
        c = BaseOf(c);
        if (!folding.matchCase) {
            c = LowerOf(c);
            // A letter's lower case may have a decomposition its capital had not.
            c = BaseOf(c);
        }
        out[0] = c;
        return 1;
    }
    const int n = Decompose(folding.matchCase ? c : LowerOf(c), out);
    if (!folding.matchCase) out[0] = LowerOf(out[0]);
    return n;
}

}  // namespace

int FoldUnits(wchar_t c, SearchFolding folding, wchar_t* out) {
    const int which = (folding.matchCase ? 1 : 0) | (folding.matchDiacritics ? 2 : 0);
    unsigned& slot = table[which][static_cast<unsigned short>(c)];
    if (slot == 0) {
        wchar_t units[kMaxFoldedUnits];
        int n = Compute(c, folding, units);
        if (n > 1 && expandedUsed == kExpandedRoom) {
            // Never reached; were it, the letter would stay whole, as in a
            // search that leaves the forms apart.
            units[0] = folding.matchCase ? c : LowerOf(c);
            n = 1;
        }
        if (n > 1) {
            for (int k = 0; k < n; ++k) expanded[expandedUsed][k] = units[k];
            slot = known | static_cast<unsigned>(n) << 16 | static_cast<unsigned>(expandedUsed++);
        } else {
            slot = known | static_cast<unsigned>(n) << 16 | (n ? static_cast<unsigned short>(units[0]) : 0u);
        }
    }
    const int n = static_cast<int>(slot >> 16 & 7);
    if (n == 1) {
        out[0] = static_cast<wchar_t>(slot & 0xFFFF);
    } else if (n > 1) {
        const wchar_t* units = expanded[slot & 0xFFFF];
        for (int k = 0; k < n; ++k) out[k] = units[k];
    }
    return n;
}

wchar_t FoldUnit(wchar_t c, SearchFolding folding) {
    wchar_t units[kMaxFoldedUnits];
    return FoldUnits(c, folding, units) > 0 ? units[0] : 0;
}

void FoldForSearch(const wchar_t* text, int length, SearchFolding folding, std::wstring& out,
                   std::vector<int>& from) {
    unitsFolded += length;
    for (int i = 0; i < length; ++i) {
        wchar_t units[kMaxFoldedUnits];
        const int n = FoldUnits(text[i], folding, units);
        for (int k = 0; k < n; ++k) {
            out.push_back(units[k]);
            from.push_back(i);
        }
    }
}

long long UnitsFolded() { return unitsFolded; }

}  // namespace text
