// Measuring and drawing UTF-16 text: plain GDI for text that needs no
// shaping and that the font holds, Uniscribe (with font fallback) for the
// rest; and where such text may be cut or wrapped. Internal; not installed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uniscribe {

// True when the text needs neither shaping, nor reordering, nor another
// font than the one selected in `dc`, and every code point is a grapheme
// of its own: GDI's wide calls then measure and draw it as Uniscribe would.
bool IsSimple(HDC dc, const wchar_t* text, int length);

// The size of the text in the font selected in `dc`; the height is never
// less than the font's own.
SIZE Measure(HDC dc, const wchar_t* text, int length);

// Draws the text with its top left corner at (x, y) in the DC's colours and
// background mode; clipped to `clip` when given.
void Draw(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip);

// Where a text may be cut and wrapped, unit by unit of the UTF-16 text.
struct Breaks {
    // The pen advance of every unit in logical order (0 for the second unit
    // of a pair or a mark that joins the one before).
    std::vector<int> widths;
    // charStop[i]: a grapheme starts at unit i (i == 0 always counts).
    std::vector<unsigned char> charStop;
    // softBreak[i]: a line may wrap before unit i, between characters of
    // scripts written without spaces (CJK, emoji).
    std::vector<unsigned char> softBreak;
};
// Fills `breaks` for the text in the font selected in `dc`. False when
// Uniscribe failed: then every code point counts as a grapheme, widths are
// GDI's and there are no soft breaks.
bool Analyse(HDC dc, const wchar_t* text, int length, Breaks& breaks);

// Whether a grapheme may start at unit `at` of `text` by Unicode's rules
// (pairs, combining marks and joiners, emoji modifiers and tags, regional
// indicator pairs, Hangul syllables), with no font at hand.
bool GraphemeStartsAt(const wchar_t* text, int length, int at);

}  // namespace uniscribe
