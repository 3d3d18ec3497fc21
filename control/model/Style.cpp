// Message styles: defaults, the GDI objects they own, and their setters.
#include "MsgStyle.h"

#include "platform/Gdi.h"
#include "ListMsgs.h"
#include "model/RecordDoors.h"
#include "platform/Display.h"
#include "text/TextEngine.h"

// A null owner makes a style of no list: calls to the list are skipped and sizes stay unscaled.
// MakeFramePen deletes the pen it finds, so framePen has to be null by the time this body runs.
cMsgStyle::cMsgStyle(int styleNumber, cListMsgs* styleOwner) : number(styleNumber), owner(styleOwner) {
    backgroundBrush = gdi::MakeBrush(backgroundColor);
    MakeFramePen();
}

cMsgStyle::~cMsgStyle() {
    // Ten fonts, the brush and the pen: a new GDI member has to be listed here too, or it outlives
    // the style. Slots still null are skipped by gdi::Delete.
    HGDIOBJ owned[] = {titleFont,      timeFont,          fontRegular,         fontBold,
                       fontItalic,     fontUnderline,     fontBoldItalic,      fontBoldUnderline,
                       fontItalicUnderline, fontBoldItalicUnderline, backgroundBrush, framePen};
    for (HGDIOBJ object : owned) gdi::Delete(object);
}

// Keeps the address of the list's scale, not a copy, next to the owner it was read from, so a
// later SetDpi shows through it. A style without an owner gets the shared identity scale and keeps
// nothing.
const cDisplayScale& cMsgStyle::ScaleOfOwner() const {
    static const cDisplayScale identity;
    if (!owner) return identity;
    scale_ = &DisplayOf(owner).Scale();
    scaleOwner_ = owner;
    return *scale_;
}

// Made at the list's scale: the same LOGFONT is right at every DPI.
void cMsgStyle::ReplaceFont(HFONT& slot, const LOGFONTA& font) {
    // Only the copy is scaled: at 144 DPI a height of -16 becomes -24, while the caller's
    // description stays in 96-DPI units.
    LOGFONTA kept = font;
    kept.lfHeight = Scale().Distance(font.lfHeight);
    kept.lfWidth = Scale().Distance(font.lfWidth);
    gdi::Delete(slot);
    slot = gdi::MakeFont(kept);
    // The new font may come back with the old one's handle.
    if (owner) TextOf(owner).ClearWidths();
}

int cMsgStyle::SetTextFonts(const LOGFONTA* font, COLORREF color) {
    LookChanged();
    // The unscaled description is kept because ScaleChanged makes the fonts again from it. `font`
    // is read at once and must not be null.
    givenTextFont = *font;
    textFontGiven = true;
    MakeTextFonts(*font);
    textColor = color;
    if (owner) StyleFontsReplaced(owner);
    return 0;
}

// Weight, italic and underline of the given font are overridden for each variant, so a bold font
// still yields a normal-weight regular one. Face, size and the other fields carry over to all
// eight.
void cMsgStyle::MakeTextFonts(const LOGFONTA& font) {
    struct Variant {
        HFONT* slot;
        LONG weight;
        BYTE italic;
        BYTE underline;
    };
    const Variant variants[] = {
        {&fontRegular, FW_NORMAL, 0, 0},        {&fontBold, FW_BOLD, 0, 0},
        {&fontItalic, FW_NORMAL, 1, 0},         {&fontUnderline, FW_NORMAL, 0, 1},
        {&fontBoldItalic, FW_BOLD, 1, 0},       {&fontBoldUnderline, FW_BOLD, 0, 1},
        {&fontItalicUnderline, FW_NORMAL, 1, 1}, {&fontBoldItalicUnderline, FW_BOLD, 1, 1},
    };
    for (const Variant& v : variants) {
        LOGFONTA variant = font;
        variant.lfWeight = v.weight;
        variant.lfItalic = v.italic;
        variant.lfUnderline = v.underline;
        ReplaceFont(*v.slot, variant);
    }
}

int cMsgStyle::SetTitleFont(const LOGFONTA* font, COLORREF color) {
    LookChanged();
    givenTitleFont = *font;
    titleFontGiven = true;
    ReplaceFont(titleFont, *font);
    if (owner) StyleFontsReplaced(owner);
    titleColor = color;
    // The kept height belonged to the old title font; -1 marks it as unknown, and the new
    // generation number sets apart what was worked out with that font.
    headerLineHeight = -1;
    ++titleFontGeneration;
    return 0;
}

int cMsgStyle::SetTimeFont(const LOGFONTA* font, COLORREF color) {
    LookChanged();
    givenTimeFont = *font;
    timeFontGiven = true;
    ReplaceFont(timeFont, *font);
    if (owner) StyleFontsReplaced(owner);
    timeColor = color;
    timeLineHeight = -1;
    return 0;
}

void cMsgStyle::SetLinkColor(COLORREF color) {
    LookChanged();
    linkColor = color;
}

int cMsgStyle::SetIcon(PictureDrawProc proc, int picture) {
    LookChanged();
    iconProc = proc;
    iconPicture = picture;
    return 0;
}

// A zero-width frame is drawn with a 1-pixel pen in the background colour of
// the moment, so that it disappears into the message.
void cMsgStyle::MakeFramePen() {
    gdi::Delete(framePen);
    framePen = frameWidth != 0 ? gdi::MakePen(PS_SOLID, FramePixels(), frameColor)
                               : gdi::MakePen(PS_SOLID, 1, backgroundColor);
}

// Fonts are remade from the descriptions as given, never from the scaled ones, so going from 96 to
// 144 DPI and back returns to the first size without rounding adding up. A font that was never
// given has no description and is passed over. Heights and kept widths measured in the old fonts
// are dropped with them.
void cMsgStyle::ScaleChanged() {
    LookChanged();
    if (textFontGiven) MakeTextFonts(givenTextFont);
    if (titleFontGiven) ReplaceFont(titleFont, givenTitleFont);
    if (timeFontGiven) ReplaceFont(timeFont, givenTimeFont);
    headerLineHeight = -1;
    timeLineHeight = -1;
    ++titleFontGeneration;
    keptWidths.reset();
    MakeFramePen();
}

int cMsgStyle::SetFrame(int width, COLORREF color) {
    LookChanged();
    frameWidth = ListMsgsLimits::Size(width);
    frameColor = color;
    // Comes after both assignments, since the pen is made from the stored width and colour.
    MakeFramePen();
    return 0;
}

int cMsgStyle::SetBackground(COLORREF color) {
    LookChanged();
    backgroundColor = color;
    gdi::Delete(backgroundBrush);
    backgroundBrush = gdi::MakeBrush(color);
    return 0;
}

int cMsgStyle::SetMargins(int left, int top, int right, int bottom) {
    LookChanged();
    // Margins and the gap may be negative, which lets a message draw outside its own box.
    margins = {ListMsgsLimits::Distance(left), ListMsgsLimits::Distance(top),
               ListMsgsLimits::Distance(right), ListMsgsLimits::Distance(bottom)};
    return 0;
}

int cMsgStyle::SetGap(int newGap) {
    LookChanged();
    gap = ListMsgsLimits::Distance(newGap);
    return 0;
}

int cMsgStyle::SetSelectionColors(COLORREF text, COLORREF back) {
    LookChanged();
    selectionTextColor = text;
    selectionBackColor = back;
    return 0;
}

// The control's picture no longer matches its styles until the next repaint.
void cMsgStyle::LookChanged() {
    if (owner) StyleLookChanged(owner);
}

HFONT cMsgStyle::BodyFont(int bold, int italic, int underline) const {
    const HFONT fonts[8] = {fontRegular,   fontBold,          fontItalic,          fontBoldItalic,
                            fontUnderline, fontBoldUnderline, fontItalicUnderline, fontBoldItalicUnderline};
    // Bold counts 1, italic 2 and underline 4, and the table above is in that order: bold with
    // underline gives 5, fontBoldUnderline. Zero or a negative value means off.
    int which = (bold > 0 ? 1 : 0) | (italic > 0 ? 2 : 0) | (underline > 0 ? 4 : 0);
    return fonts[which];
}
