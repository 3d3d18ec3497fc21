// A numbered message style: fonts, colours, frame, margins and icon, and the
// operations that use them (parsing, line breaking, painting).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "DisplayScale.h"
#include "Emoticon.h"

class cListMsgs;
class cMsg;
class cMeasurer;
class cKeptWidths;

class cMsgStyle {
public:
    int number = 0;
    HFONT titleFont = nullptr;
    HFONT timeFont = nullptr;
    HFONT fontRegular = nullptr;
    HFONT fontBold = nullptr;
    HFONT fontItalic = nullptr;
    HFONT fontUnderline = nullptr;
    HFONT fontBoldItalic = nullptr;
    HFONT fontBoldUnderline = nullptr;
    HFONT fontItalicUnderline = nullptr;
    HFONT fontBoldItalicUnderline = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF titleColor = 0x000000;
    COLORREF timeColor = 0x000000;
    COLORREF linkColor = 0xFF0000;
    PictureDrawProc iconProc = nullptr;
    int iconPicture = 0;
    int frameWidth = 1;
    COLORREF frameColor = 0x000000;
    COLORREF backgroundColor = 0xFFFFFF;
    RECT margins = {3, 3, 3, 3};
    int gap = 3;
    COLORREF selectionTextColor = 0xFFFFFF;
    COLORREF selectionBackColor = 0xC56A31;
    cListMsgs* owner = nullptr;
    HBRUSH backgroundBrush = nullptr;
    HPEN framePen = nullptr;
    // Height of "ABC" in titleFont, measured once; -1 until then.
    int headerLineHeight = -1;
    // Height of "ABC" in timeFont, measured once; -1 until then. The time is
    // centred on the title's line, so a time font taller than the title's
    // draws above the message's box.
    int timeLineHeight = -1;
    // Changes whenever titleFont does, so that cached title heights are dropped.
    unsigned titleFontGeneration = 1;
    // The widths of the words its layout cut (ANSI text), made at the first
    // such word: a layout at another width cuts them without measuring.
    std::shared_ptr<cKeptWidths> keptWidths;
    // The fonts as the host gave them, in 96-DPI units: made again at the
    // list's scale when it moves to a display of another DPI.
    LOGFONTA givenTitleFont = {};
    LOGFONTA givenTimeFont = {};
    LOGFONTA givenTextFont = {};
    bool titleFontGiven = false;
    bool timeFontGiven = false;
    bool textFontGiven = false;

    cMsgStyle(int number, cListMsgs* owner);
    ~cMsgStyle();
    // A style owns GDI objects: a copy would delete them twice.
    cMsgStyle(const cMsgStyle&) = delete;
    cMsgStyle& operator=(const cMsgStyle&) = delete;

    int SetTextFonts(const LOGFONTA* font, COLORREF color);
    int SetTitleFont(const LOGFONTA* font, COLORREF color);
    int SetTimeFont(const LOGFONTA* font, COLORREF color);
    void SetLinkColor(COLORREF color);
    int SetIcon(PictureDrawProc proc, int picture);
    // Sizes are kept in the ranges of ListMsgsLimits: the frame width in
    // 0 .. maxSize, margins and the gap in -maxDistance .. maxDistance, the
    // fonts' lfHeight and lfWidth likewise.
    int SetFrame(int width, COLORREF color);
    int SetBackground(COLORREF color);
    int SetMargins(int left, int top, int right, int bottom);
    int SetGap(int gap);
    int SetSelectionColors(COLORREF text, COLORREF back);

    // The body font for a run's counts (a count above 0 switches it on).
    HFONT BodyFont(int bold, int italic, int underline) const;

    // Sizes as layout and painting use them: in their ranges, in the
    // pixels of the list's scale (the members hold them in 96-DPI units).
    const cDisplayScale& Scale() const { return owner && owner == scaleOwner_ ? *scale_ : ScaleOfOwner(); }
    int FramePixels() const { return Scale().Size(frameWidth); }
    int GapPixels() const { return Scale().Distance(gap); }
    RECT MarginPixels() const {
        const cDisplayScale& scale = Scale();
        return {scale.Distance(margins.left), scale.Distance(margins.top), scale.Distance(margins.right),
                scale.Distance(margins.bottom)};
    }
    // The side of the square icon cell (16 at 96 DPI).
    int IconPixels() const { return Scale().Size(16); }
    // The list moved to a display of another DPI: fonts and pens are made
    // again at its scale, and what was measured in the old fonts is dropped.
    void ScaleChanged();

    // Content.
    void Parse(cMsg& msg);
    void Parse(cMsg& msg, cMeasurer& measurer);
    int BreakLines(cMsg& msg, int width);
    int BreakLines(cMsg& msg, int width, cMeasurer& measurer);
    void ComputeBodyRect(HDC dc, const cMsg& msg, RECT& rect);
    void ComputeBodyRect(cMeasurer& measurer, cMsg& msg, RECT& rect);
    // Width left for a line of the body at client width `width`.
    int LineWidth(int width) const;
    int HeaderLineHeight(cMeasurer& measurer);
    int TimeLineHeight(cMeasurer& measurer);
    int TitleHeight(cMsg& msg, cMeasurer& measurer);

    // Bytes of bodies the parser went through, searched or copied so far,
    // over every style: what parsing costs, counted without a clock.
    static long long BytesParsed();
    // Items line breaking looked at, moved or made so far, with the kept
    // widths it read, over every style: what it costs, counted likewise.
    static long long LineBreakSteps();

    // Painting.
    int PaintFrame(HDC dc, const RECT& box);
    int PaintHeader(HDC dc, const RECT& box, const std::string& title, const std::string& time);
    int PaintIcon(HDC dc, RECT& box);
    // Text runs drawn so far, over every control: what painting costs,
    // counted without a clock.
    static long long TextRunsDrawn();
    // Elements painting looked at so far, over every control, likewise.
    static long long ItemsVisited();
    int PaintItems(HDC dc, const RECT& body, const cMsg& msg);
    // The same, skipping the items that stand wholly above or below `clip`.
    int PaintItems(HDC dc, const RECT& body, const cMsg& msg, const RECT& clip);

private:
    // Looks the owner's scale up and keeps where it is: a list keeps its
    // scale in one place for its life, and layout reads it for every box.
    const cDisplayScale& ScaleOfOwner() const;
    mutable const cListMsgs* scaleOwner_ = nullptr;
    mutable const cDisplayScale* scale_ = nullptr;

    void LookChanged();
    void ReplaceFont(HFONT& slot, const LOGFONTA& font);
    void MakeTextFonts(const LOGFONTA& font);
    void MakeFramePen();
};
