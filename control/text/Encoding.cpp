// The control's text encoding and its wide-text entry points.
#include <new>
#include <vector>

#include "ListMsgs.h"
#include "text/TextEncoding.h"
#include "text/Uniscribe.h"

int cListMsgs::SetTextEncoding(UINT codePage) {
    if (!messages.empty()) return -1;
    if (codePage != CP_ACP && codePage != CP_UTF8) return -1;
    if (codePage == CP_UTF8 && !internal.fallback) {
        internal.fallback = new (std::nothrow) uniscribe::FontFallback;
        if (!internal.fallback) return -1;
    }
    if (codePage == CP_ACP) {
        delete internal.fallback;
        internal.fallback = nullptr;
    }
    internal.utf8 = codePage == CP_UTF8;
    return 0;
}

void cListMsgs::ReleaseUnusedFallbackFonts() {
    if (!internal.fallback || internal.fallback->FontCount() == 0) return;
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
        internal.fallback->ReleaseFontsUnlike(inUse);
    } catch (const std::bad_alloc&) {
        // Kept until the next change: they are owned and deleted all the same.
    }
}

int cListMsgs::AddMessageW(const wchar_t* title, const wchar_t* body, int styleNumber) {
    std::string narrowTitle, narrowBody;
    try {
        if (title) narrowTitle = text::FromUtf16(title, lstrlenW(title), internal.utf8);
        if (body) narrowBody = text::FromUtf16(body, lstrlenW(body), internal.utf8);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return AddMessage(narrowTitle.c_str(), narrowBody.c_str(), styleNumber);
}
