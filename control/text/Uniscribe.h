// Measuring and drawing UTF-16 text: plain GDI for text that needs no
// shaping and that the font holds, Uniscribe (with font fallback) for the
// rest; and where such text may be cut or wrapped. Internal; not installed.
#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <usp10.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace uniscribe {

// The fonts that hold what a style's font lacks: Greek, Hebrew or CJK
// letters, combining marks, emoji. One per control, made in the style
// font's size and weight when first needed and deleted with it; which face
// holds a grapheme is remembered. Uniscribe's own fallback (SSA_FALLBACK)
// makes its fonts anew for every string, which costs a hundred times more
// than the analysis itself.
class FontFallback {
public:
    FontFallback() = default;
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    struct Run {
        int start;
        int length;
        HFONT font;  // null: the font selected in the DC
        // Drawn and measured with GDI alone: a mark that stands where its
        // script's shaping does not expect it, a grapheme that Uniscribe's
        // items would cut, a mark on a ligature that ends a right-to-left
        // item (Wine's Uniscribe reads out of its buffers on such text) ...
        bool plain;
        // ... or a mark with no letter before it, which is kept from
        // drawing left of its place, over what stands there.
        bool orphan;
    };
    // Splits the text into runs of one font each, whole graphemes: the DC's
    // font where it has every glyph, else the first fallback face that has.
    void Split(HDC dc, const wchar_t* text, int length, std::vector<Run>& runs);

    // Deletes the fonts made like none of the fonts in `inUse` (alike in
    // size, weight and slant): after a change of scale or of a style's
    // fonts, those of sizes no longer shown. One is made again when such a
    // font comes back. Allocates nothing.
    void ReleaseFontsUnlike(const std::vector<LOGFONTW>& inUse);
    // The fonts made and owned now.
    size_t FontCount() const { return made_.size(); }
    std::vector<HFONT> Fonts() const;

private:
    struct Made {
        int face;
        LOGFONTW like;
        HFONT font;
        void* cache;  // SCRIPT_CACHE
    };
    Made* FaceFont(HDC dc, int face, const LOGFONTW& like);
    HFONT FontFor(HDC dc, const LOGFONTW& like, const wchar_t* grapheme, int length);
    bool Holds(HDC dc, Made& made, const wchar_t* text, int length);
    bool SplitsGraphemes(HDC dc, const wchar_t* text, int length, const std::vector<Run>& runs);

    std::deque<Made> made_;
    // The face the system gave for each face asked for.
    std::vector<std::wstring> realNames_;
    // Grapheme (after the style font's face, weight and slant) -> face, -1
    // for none.
    std::map<std::wstring, int> remembered_;
    std::wstring key_;
    std::vector<WORD> glyphs_;
    // Of each unit of the text being split: whether a grapheme starts there,
    // and where the grapheme that holds it starts.
    std::vector<unsigned char> starts_;
    std::vector<int> graphemeOf_;
    // Set at the starts of the graphemes of the text being split that go to
    // GDI alone because Uniscribe's items would cut them.
    std::vector<unsigned char> apart_;
    // Whether each run holds a grapheme of more than one code point.
    std::vector<bool> clustered_;
    std::vector<SCRIPT_ITEM> items_;
    std::vector<WORD> clusters_;
    std::vector<WORD> shapeGlyphs_;
    std::vector<SCRIPT_VISATTR> shapeAttributes_;
};

// True when the text needs neither shaping, nor reordering, nor another
// font than the one selected in `dc`, and every code point is a grapheme
// of its own: GDI's wide calls then measure and draw it as Uniscribe would.
bool IsSimple(HDC dc, const wchar_t* text, int length);

// Measure, Draw and Analyse hand the text on whole, or in parts that keep
// clear of Wine's faults and costs (TextParts.h).

// The size of the text in the font selected in `dc`, with the fallback's
// fonts where it lacks glyphs; the height is never less than the font's own.
SIZE Measure(HDC dc, const wchar_t* text, int length, FontFallback& fallback);

// Draws the text with its top left corner at (x, y) in the DC's colours and
// background mode; clipped to `clip` when given.
void Draw(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip,
          FontFallback& fallback);

// The same for text that stands at an odd bidi level: its mirrored
// characters (brackets, guillemets, comparison signs...) are drawn as their
// mirror images, as right-to-left reading wants, and measured so. Text that
// holds none is measured and drawn exactly as by Measure and Draw.
SIZE MeasureRightToLeft(HDC dc, const wchar_t* text, int length, FontFallback& fallback);
void DrawRightToLeft(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip,
                     FontFallback& fallback);
// Whether the text holds a character with a mirror image in right-to-left
// reading (Unicode's Bidi_Mirrored).
bool HoldsMirrored(const wchar_t* text, int length);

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
    // True when no shaping depends on the neighbours (no Arabic, no Indic
    // scripts...): a prefix is then exactly as wide as its widths' sum.
    bool exact = true;
    // Set by the caller: fill `carets` too.
    bool wantCarets = false;
    // carets[i]: where the caret before unit i stands as the text is drawn,
    // from its left edge (right of the unit in right-to-left text), and
    // carets[length] where it stands after the last; Uniscribe's own carets
    // (ScriptStringCPtoX). Empty when not wanted, or where the text went in
    // several parts: the widths' sums then stand for them.
    std::vector<int> carets;
    // trailing[i]: where the caret after unit i stands (its other edge;
    // in mixed text not always the next unit's caret). With `carets`.
    std::vector<int> trailing;
};
// Fills `breaks` for the text in the font selected in `dc` (and the
// fallback's where it lacks glyphs). False when
// Uniscribe failed: then every code point counts as a grapheme, widths are
// GDI's and there are no soft breaks.
bool Analyse(HDC dc, const wchar_t* text, int length, Breaks& breaks, FontFallback& fallback);

// Whether a grapheme may start at unit `at` of `text` by Unicode's rules
// (pairs, combining marks and joiners, emoji modifiers and tags, regional
// indicator pairs, Hangul syllables), with no font at hand.
bool GraphemeStartsAt(const wchar_t* text, int length, int at);
// The same for every unit at once, in time in proportion to the length:
// starts[i] for unit i.
void GraphemeStarts(const wchar_t* text, int length, std::vector<unsigned char>& starts);

// Units the grapheme rules have read so far, over every thread: what
// finding graphemes costs, counted without a clock.
long long GraphemeUnitsRead();

}  // namespace uniscribe
