// High contrast: the list paints with the system's colours while it is on.
#include "platform/Gdi.h"
#include "ListMsgs.h"

namespace {

bool SystemHighContrast() {
    HIGHCONTRASTA contrast = {};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

// Called from WM_CREATE too, before there is a back buffer: then only the
// flag is set, and the first paint uses it.
void cListMsgs::OnSettingChange() {
    const bool was = internal.highContrast;
    internal.highContrast = internal.highContrastQuery ? internal.highContrastQuery() : SystemHighContrast();
    // While it stays on, the system's colours themselves may have changed.
    if (was == internal.highContrast && !internal.highContrast) return;
    PictureChanged();
    if (!hwnd || !backBuffer) return;
    RedrawBackBuffer();
    InvalidateView(false);
}

cListMsgs::Internal::Colors cListMsgs::Internal::ColorsFor(const cListMsgs* control, const cMsgStyle* style) {
    Colors colors = {};
    if (control && control->internal.highContrast) {
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        colors.listBackground = colors.background = window;
        colors.separator = colors.text = colors.title = colors.time = text;
        // A frame of width 0 disappears into the box, as it does in the style's colours.
        colors.frame = style && style->frameWidth == 0 ? window : text;
        colors.link = GetSysColor(COLOR_HOTLIGHT);
        colors.selectionText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        colors.selectionBack = GetSysColor(COLOR_HIGHLIGHT);
        colors.markup = false;
        return colors;
    }
    colors.markup = true;
    if (control) {
        colors.listBackground = control->backgroundColor;
        colors.separator = control->separatorColor;
    }
    if (!style) return colors;
    colors.background = style->backgroundColor;
    colors.frame = style->frameWidth != 0 ? style->frameColor : style->backgroundColor;
    colors.text = style->textColor;
    colors.title = style->titleColor;
    colors.time = style->timeColor;
    colors.link = style->linkColor;
    colors.selectionText = style->selectionTextColor;
    colors.selectionBack = style->selectionBackColor;
    return colors;
}

void cListMsgs::Internal::FillBackground(const cListMsgs& control, HDC dc, const RECT& area) {
    if (!control.internal.highContrast) {
        FillRect(dc, &area, control.backgroundBrush);
        return;
    }
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(ColorsFor(&control, nullptr).listBackground));
    FillRect(dc, &area, brush);
}
