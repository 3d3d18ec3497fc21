// The one seam through which layout reaches text widths: select one of a
// style's fonts, measure a run, find where a run may be cut. One DC serves a
// whole pass. Text is in the ANSI code page, or UTF-8 (then measured through
// Uniscribe); DrawTextRun is the drawing side of the same seam.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Uniscribe.h"

// Draws `length` bytes of text with its top left corner at (x, y), in the
// DC's font, colours and background mode; clipped to `clip` when given.
// `fallback` (UTF-8 only, else ANSI) supplies the fonts for what the DC's
// font lacks.
void DrawTextRun(HDC dc, int x, int y, const char* text, int length, bool utf8,
                 uniscribe::FontFallback* fallback, const RECT* clip = nullptr);

// The size of `length` bytes of text in the DC's font.
SIZE MeasureTextRun(HDC dc, const char* text, int length, bool utf8, uniscribe::FontFallback* fallback);

class cMeasurer {
public:
    // Measures in `dc` (not owned), or in a screen DC taken here when null;
    // `utf8` tells the encoding of the text it gets, which needs `fallback`
    // (the control's): without it text counts as ANSI.
    explicit cMeasurer(HDC dc = nullptr, bool utf8 = false, uniscribe::FontFallback* fallback = nullptr);
    ~cMeasurer();
    cMeasurer(const cMeasurer&) = delete;
    cMeasurer& operator=(const cMeasurer&) = delete;

    void Select(HFONT font);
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

    HDC dc_;
    bool ownsScreenDC_;
    bool utf8_;
    uniscribe::FontFallback* fallback_;
    std::wstring wide_;
    std::vector<int> offsets_;
    uniscribe::Breaks breaks_;
    // UTF-8: the last run measured, in which font, and its size.
    const char* lastText_ = nullptr;
    int lastLength_ = 0;
    HFONT lastFont_ = nullptr;
    SIZE lastSize_ = {0, 0};
    HFONT current_ = nullptr;
    HGDIOBJ original_ = nullptr;
};
