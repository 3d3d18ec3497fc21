// Folding for a search, by the system's own tables: a letter's base from
// its canonical decomposition (FoldStringW's MAP_COMPOSITE), marks told by
// their character type, lower case by CharLowerBuffW. Letters with a
// stroke or a bar have no decomposition; they take their base letter here.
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
    return (type & C3_NONSPACING) != 0 || (type & C3_DIACRITIC) != 0 && (type & C3_ALPHA) == 0;
}

wchar_t BaseOf(wchar_t c) {
    if (c < 0x00C0) return c;
    if (const wchar_t stroke = StrokeBase(c)) return stroke;
    wchar_t decomposed[8];
    const int n = FoldStringW(MAP_COMPOSITE, &c, 1, decomposed, 8);
    if (n >= 1 && decomposed[0] != c) {
        for (int k = 1; k < n; ++k)
            if (!IsMark(decomposed[k])) return c;
        return decomposed[0];
    }
    return c;
}

wchar_t LowerOf(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
    wchar_t lower = c;
    CharLowerBuffW(&lower, 1);
    return lower;
}

// Folded units, worked out once each: table[folding][unit] + 1, 0 while
// not yet known.
unsigned short known[4][65536];

wchar_t Compute(wchar_t c, SearchFolding folding) {
    // The halves of a pair stay as they are.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    if (!folding.matchDiacritics) {
        if (IsMark(c)) return 0;
        c = BaseOf(c);
    }
    if (!folding.matchCase) {
        c = LowerOf(c);
        // A letter's lower case may have a decomposition its capital had not.
        if (!folding.matchDiacritics) c = BaseOf(c);
    }
    return c;
}

}  // namespace

wchar_t FoldUnit(wchar_t c, SearchFolding folding) {
    const int which = (folding.matchCase ? 1 : 0) | (folding.matchDiacritics ? 2 : 0);
    unsigned short& slot = known[which][static_cast<unsigned short>(c)];
    if (slot == 0) slot = static_cast<unsigned short>(static_cast<unsigned short>(Compute(c, folding)) + 1);
    return static_cast<wchar_t>(slot - 1);
}

void FoldForSearch(const wchar_t* text, int length, SearchFolding folding, std::wstring& out,
                   std::vector<int>& from) {
    unitsFolded += length;
    for (int i = 0; i < length; ++i) {
        const wchar_t folded = FoldUnit(text[i], folding);
        if (folded == 0) continue;
        out.push_back(folded);
        from.push_back(i);
    }
}

long long UnitsFolded() { return unitsFolded; }

}  // namespace text
