// High contrast: the list paints with the system's colours while it is on.
#include "platform/Display.h"

#include "MsgStyle.h"
#include "platform/Gdi.h"

namespace {

bool SystemHighContrast() {
    HIGHCONTRASTA contrast = {};
    // The system call needs the structure's size filled in beforehand. If the call fails, high
    // contrast counts as off.
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

bool cDisplay::RecheckHighContrast() {
    // Read before the new answer overwrites it, so that turning high contrast off is noticed as
    // well. The result is false only when it was off and still is.
    const bool was = highContrast_;
    highContrast_ = highContrastQuery_ ? highContrastQuery_() : SystemHighContrast();
    return was != highContrast_ || highContrast_;
}

cDisplay::Colors cDisplay::ColorsFor(const ListColors* list, const cMsgStyle* style, bool highContrast) {
    // Starts at zero, so colours left out for a null list or style are 0, which is black. In high
    // contrast the list is not read at all, and the style only for its frame width.
    Colors colors = {};
    if (highContrast) {
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        colors.listBackground = colors.background = window;
        colors.separator = colors.text = colors.title = colors.time = text;
        // A frame of width 0 disappears into the box, as it does in the style's colours.
        colors.frame = style && style->frameWidth == 0 ? window : text;
        colors.link = GetSysColor(COLOR_HOTLIGHT);
        colors.selectionText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        colors.selectionBack = GetSysColor(COLOR_HIGHLIGHT);
        // A colour made to stand on the window's, as text does: every theme
        // keeps the links readable.
        colors.findBack = colors.findCurrentBack = GetSysColor(COLOR_HOTLIGHT);
        colors.findOutlines = true;
        colors.markup = false;
        return colors;
    }
    colors.markup = true;
    colors.findBack = cDisplay::kFindBack;
    colors.findCurrentBack = cDisplay::kFindCurrentBack;
    colors.findOutlines = false;
    if (list) {
        colors.listBackground = list->background;
        colors.separator = list->separator;
    }
    if (!style) return colors;
    colors.background = style->backgroundColor;
    // The same rule MakeFramePen follows for the style's own pen; the two have to agree, or a
    // frame of width 0 would show.
    colors.frame = style->frameWidth != 0 ? style->frameColor : style->backgroundColor;
    colors.text = style->textColor;
    colors.title = style->titleColor;
    colors.time = style->timeColor;
    colors.link = style->linkColor;
    colors.selectionText = style->selectionTextColor;
    colors.selectionBack = style->selectionBackColor;
    return colors;
}

void cDisplay::FillBackground(HDC dc, const RECT& area, HBRUSH listBrush) const {
    if (!highContrast_) {
        FillRect(dc, &area, listBrush);
        return;
    }
    // Needs neither list nor style, as only the window colour is used. It is asked for at each
    // fill, so a changed theme shows at the next one; the brush is deleted on return, while
    // `listBrush` stays the caller's.
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(ColorsFor(nullptr, nullptr, true).listBackground));
    FillRect(dc, &area, brush);
}
