// The list's text engine: the encoding of its texts, the memory DC layout
// measures in (one per list, selected into nothing but fonts), the fonts
// UTF-8 text falls back on for what a style's font lacks, and the sizes of
// words already measured in the styles' fonts. Owns all four; reads the
// styles' fonts only when they are handed to it.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>

#include "text/Measure.h"

class cListMsgs;
class cMsgStyle;
class cWidthCache;

class cTextEngine {
public:
    cTextEngine();
    ~cTextEngine();
    cTextEngine(const cTextEngine&) = delete;
    cTextEngine& operator=(const cTextEngine&) = delete;

    HDC MeasureDC() const { return measureDC_; }
    bool Utf8() const { return utf8_; }
    UINT Encoding() const { return utf8_ ? CP_UTF8 : CP_ACP; }
    // Null in ANSI mode.
    uniscribe::FontFallback* Fallback() const { return fallback_.get(); }
    cWidthCache* Widths() const { return widths_.get(); }
    // A measurer for one pass over the list's texts: the measuring DC, the
    // encoding, the fallback fonts and the kept widths.
    cMeasurer Measurer() const { return cMeasurer(measureDC_, utf8_, fallback_.get(), widths_.get()); }

    // CP_ACP or CP_UTF8 (which makes the fallback fonts' owner); -1 with
    // nothing changed for any other code page or when memory ran out.
    int SetEncoding(UINT codePage);
    // Deletes the fallback fonts made in sizes none of `styles`' fonts has
    // any more (nor the DCs' own font, which a style without fonts uses).
    void ReleaseUnusedFallbackFonts(const std::deque<cMsgStyle>& styles);
    // A font of the list's may have gone, and its handle come back for another.
    void ClearWidths();

private:
    std::unique_ptr<cWidthCache> widths_;
    HDC measureDC_ = nullptr;
    bool utf8_ = false;
    std::unique_ptr<uniscribe::FontFallback> fallback_;
};

// The text engine of the list `owner` (not null), for the records' code.
cTextEngine& TextOf(const cListMsgs* owner);
