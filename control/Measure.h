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
    SIZE Measure(const char* text, int length);
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    bool ownsScreenDC_;
    HFONT current_ = nullptr;
    HGDIOBJ original_ = nullptr;
};
