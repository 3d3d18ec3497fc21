// The list's display: the scale its window's DPI sets for every size given
// in 96-DPI units, and high contrast, under which the list paints with the
// system's colours. Owns the scale, whether high contrast is on and how that
// is asked; reads the list's window and colours and the styles' only when
// they are handed to it.
#pragma once

#include <windows.h>

#include "DisplayScale.h"
#include "Emoticon.h"

class cListMsgs;
class cMsgStyle;

class cDisplay {
public:
    // The colours a paint uses, decided in one place: the list's, the
    // style's and the markup's own, or the system's while high contrast is
    // on.
    struct Colors {
        COLORREF listBackground, separator;
        COLORREF background, frame, text, title, time, link;
        COLORREF selectionText, selectionBack;
        // Whether the markup's <col> colours are drawn.
        bool markup;
        // Find's matches, and the current one, behind text in its own
        // colours; in high contrast outlines around them instead, since no
        // system background but the selection's is sure to differ from the
        // window's in every theme.
        COLORREF findBack, findCurrentBack;
        bool findOutlines;
    };
    // The matches' backgrounds outside high contrast: a light yellow, and a
    // stronger orange for the current one, both unlike any selection colour.
    static constexpr COLORREF kFindBack = RGB(255, 238, 140);
    static constexpr COLORREF kFindCurrentBack = RGB(255, 160, 60);
    // The list's own colours.
    struct ListColors {
        COLORREF background, separator;
    };
    // A null `list` leaves the list's colours out (a style of no list), a
    // null style the style's.
    static Colors ColorsFor(const ListColors* list, const cMsgStyle* style, bool highContrast);

    const cDisplayScale& Scale() const { return scale_; }
    int Dpi() const { return scale_.dpi; }
    void SetDpi(int dpi) { scale_.dpi = dpi; }
    // The DPI of `window` as the system tells it (GetDpiForWindow where the
    // system has it, the screen's LOGPIXELSY otherwise).
    static int WindowDpi(HWND window);
    // The separator's width and an emoticon's size, in pixels (at 96 DPI
    // the separator as given).
    int SeparatorPixels(int separatorWidth) const {
        return scale_.IsIdentity() ? separatorWidth : scale_.Distance(separatorWidth);
    }
    SIZE EmoticonPixels(const cEmoticon& emoticon) const {
        return {scale_.Size(emoticon.width), scale_.Size(emoticon.height)};
    }

    bool HighContrast() const { return highContrast_; }
    // Asks whether high contrast is on. True when the picture must be made
    // again: it was turned on or off, or it stays on (the system's colours
    // themselves may have changed).
    bool RecheckHighContrast();
    // What RecheckHighContrast asks; null asks the system. Tests set their
    // own: Wine cannot switch it on.
    void SetHighContrastQuery(bool (*query)()) { highContrastQuery_ = query; }
    // Fills `area` with the list's background: `listBrush`, or a brush of
    // the system's window colour made for the fill in high contrast.
    void FillBackground(HDC dc, const RECT& area, HBRUSH listBrush) const;

private:
    cDisplayScale scale_;
    bool highContrast_ = false;
    bool (*highContrastQuery_)() = nullptr;
};

// The display of the list `owner` (not null), for the records' code.
const cDisplay& DisplayOf(const cListMsgs* owner);
// The colours a paint of `style` uses in the list `owner`; a null owner (a
// style of no list) gives the style's, a null style the list's alone.
cDisplay::Colors ColorsOf(const cListMsgs* owner, const cMsgStyle* style);
