// The list's text engine: its measuring DC, encoding and fonts' caches.
#include "text/TextEngine.h"

#include <new>
#include <vector>

#include "MsgStyle.h"
#include "platform/Gdi.h"
#include "text/WidthCache.h"

cTextEngine::cTextEngine() : widths_(new cWidthCache), measureDC_(gdi::MakeMemoryDC(nullptr)) {}

// The fallback fonts are selected in no DC by now.
cTextEngine::~cTextEngine() { gdi::DeleteMemoryDC(measureDC_); }

int cTextEngine::SetEncoding(UINT codePage) {
    if (codePage != CP_ACP && codePage != CP_UTF8) return -1;
    if (codePage == CP_UTF8 && !fallback_) {
        fallback_.reset(new (std::nothrow) uniscribe::FontFallback);
        if (!fallback_) return -1;
    }
    if (codePage == CP_ACP) fallback_.reset();
    utf8_ = codePage == CP_UTF8;
    return 0;
}

void cTextEngine::ReleaseUnusedFallbackFonts(const std::deque<cMsgStyle>& styles) {
    if (!fallback_ || fallback_->FontCount() == 0) return;
    try {
        std::vector<LOGFONTW> inUse;
        // A style without fonts measures and draws in the DCs' own.
        HGDIOBJ stock = GetStockObject(SYSTEM_FONT);
        LOGFONTW font;
        if (GetObjectW(stock, sizeof font, &font) == sizeof font) inUse.push_back(font);
        for (const cMsgStyle& style : styles) {
            const HFONT fonts[] = {style.titleFont,      style.timeFont,          style.fontRegular,
                                   style.fontBold,       style.fontItalic,        style.fontUnderline,
                                   style.fontBoldItalic, style.fontBoldUnderline, style.fontItalicUnderline,
                                   style.fontBoldItalicUnderline};
            for (HFONT made : fonts)
                if (made && GetObjectW(made, sizeof font, &font) == sizeof font) inUse.push_back(font);
        }
        fallback_->ReleaseFontsUnlike(inUse);
    } catch (const std::bad_alloc&) {
        // Kept until the next change: they are owned and deleted all the same.
    }
}

void cTextEngine::ClearWidths() {
    if (widths_) widths_->Clear();
}
