// The one seam through which layout reaches text widths: select one of a
// style's fonts, measure a run, find where a run may be cut. One DC serves a
// whole pass. Text is in the ANSI code page, or UTF-8 (then measured through
// Uniscribe); DrawTextRun is the drawing side of the same seam.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "text/Uniscribe.h"

// Draws `length` bytes of text with its top left corner at (x, y), in the
// DC's font, colours and background mode; clipped to `clip` when given.
// `fallback` (UTF-8 only, else ANSI) supplies the fonts for what the DC's
// font lacks. `rightToLeft` (UTF-8 only): the text stands at an odd bidi
// level, and its mirrored characters are drawn as their mirror images.
void DrawTextRun(HDC dc, int x, int y, const char* text, int length, bool utf8,
                 uniscribe::FontFallback* fallback, const RECT* clip = nullptr, bool rightToLeft = false);

// The size of `length` bytes of text in the DC's font, drawn as DrawTextRun
// draws it.
SIZE MeasureTextRun(HDC dc, const char* text, int length, bool utf8, uniscribe::FontFallback* fallback,
                    bool rightToLeft = false);

class cWidthCache;

class cMeasurer {
public:
    // Measures in `dc` (not owned), or in a screen DC taken here when null;
    // `utf8` tells the encoding of the text it gets, which needs `fallback`
    // (the control's): without it text counts as ANSI. `widths` as for
    // UseWidths.
    explicit cMeasurer(HDC dc = nullptr, bool utf8 = false, uniscribe::FontFallback* fallback = nullptr,
                       cWidthCache* widths = nullptr);
    ~cMeasurer();
    cMeasurer(const cMeasurer&) = delete;
    cMeasurer& operator=(const cMeasurer&) = delete;

    // Sizes of short runs in the selected font are taken from and kept in
    // `widths` (the control's; ANSI text only).
    void UseWidths(cWidthCache* widths) { widths_ = widths; }
    void Select(HFONT font);
    // Selects `font` even when it seems selected already (something else
    // may have selected another font into the DC behind the measurer's
    // back), or the font a fresh screen DC holds (SYSTEM_FONT) when null.
    void Reselect(HFONT font);
    // Selects again at the next Select: something else may have changed the
    // DC's font meanwhile.
    void Forget() {
        current_ = nullptr;
        lastFont_ = nullptr;
    }
    SIZE Measure(const char* text, int length);
    // The number of leading bytes of `text` whose width is at most maxWidth
    // (0 when not even one character fits). In UTF-8 they end on a grapheme
    // boundary: never inside a sequence, before a combining mark, or inside
    // an emoji sequence.
    int Fit(const char* text, int length, int maxWidth);
    bool Utf8() const { return utf8_; }
    // UTF-8 only. The bytes of the first grapheme.
    int FirstGrapheme(const char* text, int length);
    // Where a caret may stand in `length` bytes of text in the selected
    // font: offsets[k] bytes from the start, xs[k] pixels from the run's
    // left edge; the first stop is at offset 0, the last at `length`. Left
    // to right text rises from x 0 to the run's width; right-to-left text
    // is drawn reversed, and its stops stand where Uniscribe's carets do
    // (its first stop on the right). In UTF-8 a stop is a grapheme
    // boundary, and a ligature's width is shared among the characters it
    // holds as Uniscribe's carets share it; in ANSI text every character
    // is one.
    void CaretStops(const char* text, int length, std::vector<int>& offsets, std::vector<int>& xs);
    // The same stops, and the columns [lefts[k], rights[k]) each grapheme
    // between stops k and k + 1 is drawn in: in text of both directions a
    // grapheme's own, not always the stretch between its two stops.
    void GraphemeColumns(const char* text, int length, std::vector<int>& offsets, std::vector<int>& lefts,
                         std::vector<int>& rights);
    // UTF-8 only. The longest prefix no wider than maxWidth that ends where
    // a line may wrap inside a run (between CJK characters, say), or all of
    // the text when it fits; 0 when there is none.
    int FitAtWrap(const char* text, int length, int maxWidth);
    // UTF-8 only. Whether the run holds characters a line may wrap between
    // (no such character is below U+1000).
    static bool MayWrapInside(const char* text, int length);
    HDC dc() const { return dc_; }
    // Characters passed to the measuring calls so far, over every measurer:
    // what layout costs, counted without a clock.
    static long long CharactersMeasured();

private:
    // UTF-8: decodes `length` bytes into wide_, with offsets_.
    void Decode(const char* text, int length);
    int CutUtf8(const char* text, int length, int maxWidth, bool atWraps);
    void Stops(const char* text, int length, std::vector<int>& offsets, std::vector<int>& xs, std::vector<int>* lefts,
               std::vector<int>* rights);

    HDC dc_;
    bool ownsScreenDC_;
    bool utf8_;
    uniscribe::FontFallback* fallback_;
    cWidthCache* widths_ = nullptr;
    std::wstring wide_;
    std::vector<int> offsets_;
    uniscribe::Breaks breaks_;
    std::vector<INT> extents_;
    std::vector<int> columnXs_;
    // UTF-8: the last run measured, in which font, and its size.
    const char* lastText_ = nullptr;
    int lastLength_ = 0;
    HFONT lastFont_ = nullptr;
    SIZE lastSize_ = {0, 0};
    HFONT current_ = nullptr;
    HGDIOBJ original_ = nullptr;
};

// Widths kept of words wider than a line that layout cut, in ANSI text: what
// each byte adds to a piece's width, so that a later layout at another width
// cuts the same word from them without measuring. They are kept only where a
// piece's width is exactly the sum of its bytes' widths (checked when they
// are measured), and found again only for the same bytes in a font of the
// same description: a changed body or font is measured anew. A style keeps
// one, made at its first cut word, so a message without such words costs
// nothing.
class cKeptWidths {
public:
    struct Word {
        // What each byte adds to the width of a piece that holds it.
        const unsigned short* advances = nullptr;
        // The height of every piece of the word.
        int height = 0;
    };
    // The widths of `length` bytes of `text` in `font`, measured now in the
    // measurer's DC unless kept already. False when they cannot be kept
    // (UTF-8, no font, a font whose widths do not add up, a word too long,
    // the room used up, no memory): the caller measures as before.
    bool Find(cMeasurer& measurer, HFONT font, const char* text, int length, Word& word);
    // What a style's layout reads. Widths are kept for one look: a style
    // that changed is laid out anew from measurements, as a fresh one is,
    // and the kept widths serve the size changes in between.
    struct Look {
        HFONT fonts[10];
        RECT margins;
        int frameWidth;
        int gap;
    };
    // Drops every kept width when `look` differs from the last one given.
    void UseFor(const Look& look);
    void Clear();
    size_t KeptBytes() const { return text_.size(); }
    // Bytes hashed, compared and copied to find or keep widths so far, over
    // every memo: what keeping costs, counted without a clock.
    static long long BytesRead();

    // A word longer than this is not kept: it would cost three times its
    // length, and cutting it costs time in proportion to it anyway.
    static constexpr int longestWord = 1024;
    // Bytes kept at most (each with its width: three bytes of memory).
    static constexpr size_t mostBytes = 1 << 19;

private:
    struct Font {
        HFONT handle;
        LOGFONTA description;
        // False once its widths did not add up, or its code page has
        // characters of two bytes.
        bool additive;
    };
    struct Entry {
        unsigned long long hash;
        size_t at;  // in text_ and advances_
        int length;
        int font;
        int height;
    };
    int FontIndex(cMeasurer& measurer, HFONT font);
    bool Keep(cMeasurer& measurer, const char* text, int length, int font, unsigned long long hash);
    void Insert(const Entry& entry);

    Look look_ = {};
    std::vector<Font> fonts_;
    std::vector<Entry> entries_;
    // Open addressing: an index into entries_ plus one, 0 where free.
    std::vector<unsigned> slots_;
    std::string text_;
    std::vector<unsigned short> advances_;
    // What measuring a word returns, kept for the next one.
    std::vector<INT> extents_;
    std::vector<INT> shifted_;
};
