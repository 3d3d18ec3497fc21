// The one seam through which layout reaches text widths: select one of a
// style's fonts, measure a run. One DC serves a whole pass.
#pragma once

#include <windows.h>

class cMeasurer {
public:
    // Measures in `dc` (not owned), or in a screen DC taken here when null.
    explicit cMeasurer(HDC dc = nullptr);
    ~cMeasurer();
    cMeasurer(const cMeasurer&) = delete;
    cMeasurer& operator=(const cMeasurer&) = delete;

    void Select(HFONT font);
    // Selects again at the next Select: something else may have changed the
    // DC's font meanwhile.
    void Forget() { current_ = nullptr; }
    SIZE Measure(const char* text, int length);
    // The number of leading characters of `text` whose width is at most
    // maxWidth (0 when not even one fits).
    int Fit(const char* text, int length, int maxWidth);
    HDC dc() const { return dc_; }
    // Characters passed to the measuring calls so far, over every measurer:
    // what layout costs, counted without a clock.
    static long long CharactersMeasured();

private:
    HDC dc_;
    bool ownsScreenDC_;
    HFONT current_ = nullptr;
    HGDIOBJ original_ = nullptr;
};
