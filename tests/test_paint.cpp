// Painting into the back buffer: background, frames, separators, text in its
// fonts and colours, the selection, the set of painted messages, WM_PAINT and
// the GDI objects painting makes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

// Builds a message list through the fixture, lets it paint into its back buffer and checks the
// result against the layout numbers the list itself stores. A message's top is in content
// coordinates, so the helpers subtract the scroll position to find the buffer rows that BackPixel
// reads. Where pixels alone cannot tell what was drawn, picture callbacks record their calls, and
// a test clears that record just before the step it wants to count. Tests that loop over cases
// destroy and recreate the control, so message 0 and the styles belong to the current case.
const COLORREF controlBack = 0x0000C000;  // the control's own background
const COLORREF styleBack = 0x00E0F0F0;    // inside the messages
// A COLORREF is laid out as 0x00BBGGRR, so this is pure red. The four colours differ from one
// another, so one pixel tells which part of the painting produced it.
const COLORREF frameColor = 0x000000FF;
const COLORREF separatorColor = 0x00FF00FF;

// An item's box in the back buffer while the list is scrolled to `scroll`.
RECT ItemBox(const cMsg& msg, const cMsgItem& item, int scroll) {
    int x = msg.bodyRect.left + item.x;
    // Three origins add up here: the item lies within the body, the body within the message, the
    // message within the content. With top 100, scroll 30, bodyRect.top 20 and item.y 5, the box
    // begins at buffer row 95. Only the vertical axis is scrolled.
    int y = msg.top - scroll + msg.bodyRect.top + item.y;
    return {x, y, x + item.cx, y + item.cy};
}

// An emoticon's cell: the picture's own size, without the item's extra column.
RECT EmoticonCell(const cMsg& msg, const cMsgItem& item, int scroll) {
    RECT box = ItemBox(msg, item, scroll);
    // Reads item.emoticon without a check, so pass only items of kind Emoticon.
    box.right = box.left + item.emoticon->width;
    box.bottom = box.top + item.emoticon->height;
    return box;
}

std::string ItemText(const cMsg& msg, const cMsgItem& item) {
    return msg.body.substr(item.textStart, item.textLength);
}

// Compares the whole text of an item, so "bi" does not find "biu", and gives the first match or
// -1. Pieces of a split word and the header's items are passed over, even if their text would
// match.
int FindWord(const cMsg& msg, const std::string& word) {
    for (int i = 0; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[i];
        if ((item.kind == ItemKind::Text || item.kind == ItemKind::Link) && ItemText(msg, item) == word)
            return i;
    }
    return -1;
}

// Gives the first item of the kind, or -1, which must not be used as an index into items.
int FindKind(const cMsg& msg, unsigned char kind) {
    for (int i = 0; i < msg.ItemCount(); ++i)
        if (msg.items[i].kind == kind) return i;
    return -1;
}

}  // namespace

class Painting : public ControlTest {
protected:
    // A style over a background of its own, with a coloured frame.
    int AddColouredStyle(int frame = 1) {
        // The width goes in twice because SetFrame takes width and colour together; passing
        // another width there would undo the one given to AddStyle. The result is the index that
        // Style and AddMessage take.
        int s = AddStyle(frame);
        Style(s).SetBackground(styleBack);
        Style(s).SetFrame(frame, frameColor);
        return s;
    }
    // Right and bottom are exclusive, as in GDI. An empty rectangle gives false here but true from
    // AllColor, so a check that must not pass on an empty box needs this one.
    bool HasColor(const RECT& r, COLORREF color) const {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (BackPixel(x, y) == color) return true;
        return false;
    }
    bool AllColor(const RECT& r, COLORREF color) const {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (BackPixel(x, y) != color) return false;
        return true;
    }
    // Goes row by row from the top, left to right within a row. Two results can be compared
    // directly only if their rectangles have the same width and height, and ReferenceText's answer
    // is compared in this same order.
    std::vector<COLORREF> BackPixels(const RECT& r) const {
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(BackPixel(x, y));
        return pixels;
    }
};

TEST_F(Painting, EmptyControlShowsOnlyItsBackground) {
    control->SetBackgroundColor(controlBack);
    // Setting the colour does not repaint by itself, so the buffer has to be redrawn before it is
    // read.
    control->RedrawBackBuffer();
    EXPECT_TRUE(AllColor({0, 0, ClientWidth(), ClientHeight()}, controlBack));
}

TEST_F(Painting, FrameFollowsTheInsetRule) {
    // Widths 0 and 1 outline the box itself (0 in the style's background);
    // wider frames are inset by half their width and so fill the box's
    // outer frameWidth pixels.
    struct Case {
        int frameWidth;
        int outline;  // pixels from each edge drawn by the frame
        COLORREF color;
    };
    // For width 4 the frame's centre line lies 2 pixels inside the box, so it covers columns 0 to
    // 3 and column 4 is already background. For width 0 the one outline pixel has the background's
    // colour and cannot be told from the inside.
    const Case cases[] = {{0, 1, styleBack}, {1, 1, frameColor}, {4, 4, frameColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        Destroy();
        Create(300, 400);
        control->SetBackgroundColor(controlBack);
        control->AddMessage("Ala:", "ma kota", AddColouredStyle(c.frameWidth));
        const cMsg& msg = Msg(0);
        ASSERT_EQ(ScrollPos(), 0);
        // Content rows equal buffer rows only because the scroll position was just asserted to be
        // 0.
        const RECT box = {0, msg.top, ClientWidth(), msg.top + msg.height};
        // The side edges are sampled halfway down, away from the corners, where the top and bottom
        // frame would give the same colour.
        const int midY = (box.top + box.bottom) / 2;
        const int nearRight = box.right - 20;  // clear of the header text
        for (int d = 0; d < c.outline; ++d) {
            EXPECT_EQ(BackPixel(box.left + d, midY), c.color) << "left " << d;
            EXPECT_EQ(BackPixel(box.right - 1 - d, midY), c.color) << "right " << d;
            EXPECT_EQ(BackPixel(nearRight, box.top + d), c.color) << "top " << d;
            EXPECT_EQ(BackPixel(nearRight, box.bottom - 1 - d), c.color) << "bottom " << d;
        }
        // The first pixel past the frame must be background on all four sides; without these
        // checks a frame drawn too thick would pass the loop above.
        EXPECT_EQ(BackPixel(box.left + c.outline, midY), styleBack);
        EXPECT_EQ(BackPixel(box.right - 1 - c.outline, midY), styleBack);
        EXPECT_EQ(BackPixel(nearRight, box.top + c.outline), styleBack);
        EXPECT_EQ(BackPixel(nearRight, box.bottom - 1 - c.outline), styleBack);
        // Nothing below the box: the only message has no separator.
        EXPECT_EQ(BackPixel(nearRight, box.bottom), controlBack);
        EXPECT_EQ(BackPixel(0, box.bottom), controlBack);
    }
}

TEST_F(Painting, SeparatorFillsTheGapUnderEveryMessageButTheLast) {
    for (int width : {1, 4}) {
        SCOPED_TRACE(width);
        Destroy();
        Create(300, 400);
        control->SetBackgroundColor(controlBack);
        control->SetSeparator(width, separatorColor);
        int s = AddColouredStyle();
        for (int i = 0; i < 3; ++i) control->AddMessage("Ola:", "krótka", s);
        // All three messages must fit in the window, so that nothing is scrolled and the tops can
        // be used directly as buffer rows.
        ASSERT_LT(control->totalHeight, ClientHeight());
        const int right = ClientWidth();
        for (int i = 0; i < 3; ++i) {
            // This is the first row under the box. The gap covers rows below to below + width - 1,
            // sampled at both window edges and in the middle, since the separator runs across the
            // full width.
            const int below = Msg(i).top + Msg(i).height;
            const COLORREF expected = i < 2 ? separatorColor : controlBack;
            for (int row = below; row < below + width; ++row)
                for (int x : {0, right / 2, right - 1})
                    EXPECT_EQ(BackPixel(x, row), expected) << "message " << i << " row " << row;
            // The message's own last row is its frame.
            EXPECT_EQ(BackPixel(right / 2, below - 1), frameColor);
        }
        // The separator ends where the next message begins.
        EXPECT_EQ(BackPixel(right / 2, Msg(1).top), frameColor);
    }
}

TEST_F(Painting, SeparatorIsDrawnWhenTheNextMessageIsOffScreen) {
    const int width = 4;
    control->SetBackgroundColor(controlBack);
    control->SetSeparator(width, separatorColor);
    int s = AddColouredStyle();
    for (int i = 0; i < 20; ++i) control->AddMessage("Ola:", "wiadomość", s);
    const int ch = ClientHeight();
    const int i = 10;
    // The band ends one row above message i + 1: part of the gap shows.
    const int p = Msg(i + 1).top - ch - 1;
    control->ScrollTo(p);
    ASSERT_EQ(ScrollPos(), p);
    ASSERT_TRUE(Msg(i).IntersectsBand(p, ch));
    ASSERT_FALSE(Msg(i + 1).IntersectsBand(p, ch));
    for (int row = Msg(i).top + Msg(i).height - p; row < ch; ++row)
        EXPECT_EQ(BackPixel(ClientWidth() / 2, row), separatorColor) << row;
}

TEST_F(Painting, TextIsDrawnInTheFontAndColourOfItsMarkup) {
    int s = AddColouredStyle();
    cMsgStyle& style = Style(s);
    style.textColor = 0x00203080;
    style.titleColor = 0x00A00000;
    style.timeColor = 0x00008080;
    style.SetLinkColor(0x00C08000);
    control->AddMessage("Ala:",
                        std::string("plain <b>bold</b> <i>italic</i> <u>under</u> <b><i>bi</i></b> "
                        "<b><u>bu</u></b> <i><u>iu</u></i> <b><i><u>biu</u></i></b> "
                        "<a t>link</a> <a t><b>lb</b></a> <a t><i>li</i></a> <a t><u>lu</u></a> "
                        "<a t><b><i>lbi</i></b></a> <col 00c000>green</col> "
                        "<a t><col 0000d0>blue</col></a> <b><col 00d0d0>" +
                            std::string(50, 'W') + "</col></b>")
                            .c_str(),
                        s);
    const cMsg& msg = Msg(0);
    using Font = HFONT cMsgStyle::*;
    struct Case {
        const char* word;
        Font font;
        // Markup writes colours as RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change
        // places: "0000d0" in the text must appear here as 0x00D00000.
        COLORREF color;
    };
    // Links are always underlined.
    const Case cases[] = {
        {"plain", &cMsgStyle::fontRegular, style.textColor},
        {"bold", &cMsgStyle::fontBold, style.textColor},
        {"italic", &cMsgStyle::fontItalic, style.textColor},
        {"under", &cMsgStyle::fontUnderline, style.textColor},
        {"bi", &cMsgStyle::fontBoldItalic, style.textColor},
        {"bu", &cMsgStyle::fontBoldUnderline, style.textColor},
        {"iu", &cMsgStyle::fontItalicUnderline, style.textColor},
        {"biu", &cMsgStyle::fontBoldItalicUnderline, style.textColor},
        {"link", &cMsgStyle::fontUnderline, style.linkColor},
        {"lb", &cMsgStyle::fontBoldUnderline, style.linkColor},
        {"li", &cMsgStyle::fontItalicUnderline, style.linkColor},
        {"lu", &cMsgStyle::fontUnderline, style.linkColor},
        {"lbi", &cMsgStyle::fontBoldItalicUnderline, style.linkColor},
        {"green", &cMsgStyle::fontRegular, 0x0000C000},
        {"blue", &cMsgStyle::fontUnderline, 0x00D00000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int i = FindWord(msg, c.word);
        ASSERT_GE(i, 0);
        const cMsgItem& item = msg.items[i];
        RECT box = ItemBox(msg, item, ScrollPos());
        // Demands at least one pixel in the full text colour first, because an empty box would
        // also equal an empty reference in the comparison below.
        EXPECT_TRUE(HasColor(box, c.color));
        // The word is drawn again on its own, with the expected font and colours, in a box of the
        // item's size. Comparing all the pixels catches a wrong font, a missing underline and a
        // shifted position alike.
        std::vector<COLORREF> expected = ReferenceText(control->Parts().view.BackBufferDC(), style.*c.font, c.color,
                                                       styleBack, c.word, item.cx, item.cy);
        EXPECT_EQ(BackPixels(box), expected);
    }
    // A word wider than a line is drawn as its pieces, each in the word's
    // font and colour; the word itself is not drawn.
    int pieces = 0;
    for (const cMsgItem& item : msg.items) {
        if (item.kind != ItemKind::Piece) continue;
        ++pieces;
        std::string text = ItemText(msg, item);
        SCOPED_TRACE(text);
        std::vector<COLORREF> expected = ReferenceText(control->Parts().view.BackBufferDC(), style.fontBold,
                                                       0x00D0D000, styleBack, text, item.cx, item.cy);
        EXPECT_EQ(BackPixels(ItemBox(msg, item, ScrollPos())), expected);
    }
    // Without this the loop above would pass when the long word produced no pieces at all.
    EXPECT_GE(pieces, 2);
    // The header, in its own colours.
    EXPECT_TRUE(HasColor(ItemBox(msg, msg.items[0], ScrollPos()), style.titleColor));
    // Items 0 and 1 of a message are its title and time; the items of the body follow them.
    EXPECT_TRUE(HasColor(ItemBox(msg, msg.items[1], ScrollPos()), style.timeColor));
}

TEST_F(Painting, SelectedItemsAreDrawnOnTheSelectionColours) {
    control->RegisterEmoticon("smile", RecordingPicture, 1, 1, 16, 16);
    int s = AddColouredStyle();
    cMsgStyle& style = Style(s);
    style.SetSelectionColors(0x0000FFFF, 0x00802000);
    control->AddMessage("Ala:", "alpha <smile> <a x>beta</a>", s);
    cMsg& msg = Msg(0);
    const int alpha = FindWord(msg, "alpha"), smile = FindKind(msg, ItemKind::Emoticon),
              beta = FindWord(msg, "beta");
    // An index of -1 would turn a case below into one with no selection, so the lookups must
    // succeed before the cases are built.
    ASSERT_TRUE(alpha >= 0 && smile >= 0 && beta >= 0);
    struct Case {
        int first, last;
    };
    // A range is drawn only when neither end is -1 and first does not lie after last, so the
    // reversed pair {beta, alpha} must show nothing selected. {0, 1} covers just the header's
    // title and time.
    const Case cases[] = {
        {-1, -1}, {alpha, alpha}, {smile, smile}, {0, 1}, {alpha, beta}, {0, beta},
        {-1, beta}, {alpha, -1}, {beta, alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        msg.selFirst = c.first;
        msg.selLast = c.last;
        // Writing selFirst and selLast directly paints nothing, so the buffer would still show the
        // previous case.
        control->RedrawBackBuffer();
        for (int i = 0; i < msg.ItemCount(); ++i) {
            SCOPED_TRACE(i);
            const cMsgItem& item = msg.items[i];
            const bool selected = c.first != -1 && c.last != -1 && c.first <= i && i <= c.last;
            if (item.kind == ItemKind::Emoticon) {
                const RECT cell = EmoticonCell(msg, item, 0);
                // RecordingPicture leaves the pixels alone, so the cell shows just the fill that
                // the list put under the picture.
                EXPECT_TRUE(AllColor(cell, selected ? style.selectionBackColor : styleBack));
                // The item's extra column beside the picture is not part of the cell.
                EXPECT_TRUE(AllColor({cell.right, cell.top, cell.right + 1, cell.bottom}, styleBack));
            } else if (item.kind == ItemKind::Text || item.kind == ItemKind::Link ||
                       item.kind == ItemKind::Title || item.kind == ItemKind::Time) {
                RECT box = ItemBox(msg, item, 0);
                EXPECT_EQ(HasColor(box, style.selectionBackColor), selected);
                // An item made of spaces has a background but no glyph pixels, so the selection's
                // text colour cannot be expected in it. Title and time count as inked whatever
                // ItemText gives, since that slices the body and the title is stored apart from
                // it.
                bool hasInk = ItemText(msg, item).find_first_not_of(' ') != std::string::npos ||
                              item.kind == ItemKind::Title || item.kind == ItemKind::Time;
                if (hasInk) {
                    EXPECT_EQ(HasColor(box, style.selectionTextColor), selected);
                }
            }
        }
    }
}

TEST_F(Painting, IconAndBodySitWhereTheLayoutPutThem) {
    // The icon lies a gap below the header line; the body, where the
    // emoticon's item places it, starts at the message's body rectangle.
    struct Case {
        int frame, margin, gap;
    };
    const Case cases[] = {{1, 3, 3}, {4, 0, 0}, {0, 5, 7}, {2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.margin << " " << c.gap);
        Destroy();
        Create(300, 400);
        control->RegisterEmoticon("smile", RecordingPicture, 1, 1, 15, 14);
        int s = AddStyle(c.frame, c.margin, c.gap);
        Style(s).SetIcon(RecordingPicture, 9);
        // Drops calls made during the setup, so that the two counted below are those of painting
        // this message: the icon first, then the emoticon.
        ClearPictureCalls();
        control->AddMessage("Ola ma kota:", "tekst <smile>", s);
        const cMsg& msg = Msg(0);
        const int y = msg.top - ScrollPos();
        ASSERT_EQ(PictureCalls().size(), 2u);
        const int header = c.frame + c.margin + MeasureText(Style(s).titleFont, msg.title).cy;
        const PictureCall& icon = PictureCalls()[0];
        const RECT iconRect = {c.frame + c.margin, y + header + c.gap, c.frame + c.margin + 16,
                               y + header + c.gap + 16};
        EXPECT_TRUE(EqualRect(&icon.rect, &iconRect));
        EXPECT_EQ(icon.picture, 9u);
        EXPECT_EQ(icon.frame, 0u);
        const cMsgItem& smile = msg.items[FindKind(msg, ItemKind::Emoticon)];
        const RECT cell = EmoticonCell(msg, smile, ScrollPos());
        EXPECT_TRUE(EqualRect(&PictureCalls()[1].rect, &cell));
        // The body starts two gaps to the right of the 16-pixel icon. For frame 1, margin 3 and
        // gap 3 the icon begins at 1 + 3 = 4 and the body at 4 + 16 + 6 = 26.
        EXPECT_EQ(msg.bodyRect.left, iconRect.left + 16 + 2 * c.gap);
        EXPECT_EQ(msg.bodyRect.top, header + c.gap);
    }
}

TEST_F(Painting, MessageTallerThanTheWindowIsPaintedOverTheWholeBand) {
    control->SetBackgroundColor(controlBack);
    int s = AddColouredStyle();
    std::string body;
    for (int i = 0; i < 40; ++i) body += "wiersz\n";
    control->AddMessage("Ala:", "przed", s);
    control->AddMessage("Ala:", body.c_str(), s);
    control->AddMessage("Ala:", "po", s);
    const cMsg& tall = Msg(1);
    const int ch = ClientHeight();
    // Places the view 100 pixels into the tall message. The asserts below make sure that both its
    // top and bottom edges are outside the window, so each row has to show the one-pixel side
    // frame and then the background.
    const int p = tall.top + 100;
    control->ScrollTo(p);
    ASSERT_EQ(ScrollPos(), p);
    ASSERT_LT(tall.top, p);
    ASSERT_GT(tall.top + tall.height, p + ch);
    for (int y = 0; y < ch; ++y) {
        EXPECT_EQ(BackPixel(0, y), frameColor) << y;
        EXPECT_EQ(BackPixel(1, y), styleBack) << y;
    }
}

TEST_F(Painting, BandTestMeetsClosedRanges) {
    control->AddMessage("Ala:", "", AddStyle());
    // Works on a copy, so the numbers set below do not disturb the control's own layout.
    cMsg msg = Msg(0);
    msg.top = 100;
    msg.height = 50;
    struct Case {
        int bandTop, bandHeight;
        bool meets;
    };
    // The box spans 100 to 150, and both ends count. A band meets it when its top is at most 150
    // and its top plus height at least 100: 40 + 60 = 100 still touches, 39 + 60 = 99 does not. A
    // band of height 0 is treated as a single line.
    const Case cases[] = {
        {150, 10, true},  // the message's bottom on the band's top
        {151, 10, false}, {40, 60, true},  // the message's top on the band's bottom
        {39, 60, false},  {110, 10, true}, // the band inside the message
        {0, 400, true},   // the message inside the band
        {120, 0, true},   {99, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msg.IntersectsBand(c.bandTop, c.bandHeight), c.meets)
            << c.bandTop << "+" << c.bandHeight;
}

TEST_F(Painting, PaintAndTickTouchExactlyTheMessagesInTheBand) {
    // Every message shows its own two-frame emoticon, so both the paint and
    // the animation tick name the messages they reach through the picture
    // index. Heights vary, one message is taller than the window, and every
    // scroll position is visited, so every edge of the band meets every edge
    // of a message.
    const int count = 24;
    for (int separator : {0, 1, 6}) {
        SCOPED_TRACE(separator);
        Destroy();
        Create(300, 400);
        control->SetSeparator(separator, separatorColor);
        int s = AddColouredStyle();
        for (int i = 0; i < count; ++i) {
            std::string name = "e" + std::to_string(i);
            control->RegisterEmoticon(name, RecordingPicture, 100 + i, 2, 16, 16);
            // The picture comes first and 0 to 3 line breaks follow, which gives four heights.
            // Message 7 gets 40 more breaks and so becomes the one taller than the window.
            std::string body = "<" + name + ">" + std::string(i % 4, '\n') + " wiadomość";
            if (i == 7) body += std::string(40, '\n') + "koniec";
            control->AddMessage("Ola:", body.c_str(), s);
        }
        const int ch = ClientHeight();
        const int end = control->totalHeight - ch;
        // The scroll range must be longer than two windows; in a short list the edges would not
        // pass one another and the loop below would prove little.
        ASSERT_GT(end, 2 * ch);
        for (int p = 0; p <= end; ++p) {
            ClearPictureCalls();
            control->ScrollTo(p);
            ASSERT_EQ(ScrollPos(), p);
            // A message is expected as soon as it meets the band, even if its emoticon has
            // scrolled out of view. The comparison is exact, so a message drawn twice, left out or
            // out of top-to-bottom order fails.
            std::vector<unsigned> expected;
            for (int i = 0; i < count; ++i)
                if (Msg(i).IntersectsBand(p, ch)) expected.push_back(100 + i);
            auto drawn = [] {
                std::vector<unsigned> pictures;
                for (const PictureCall& call : PictureCalls()) pictures.push_back(call.picture);
                return pictures;
            };
            ASSERT_EQ(drawn(), expected) << "painted at " << p;
            ClearPictureCalls();
            // SendMessage runs the timer handler before it returns, so its picture calls are
            // complete when they are read. The record was cleared just before, which keeps them
            // apart from those of the paint.
            SendMessageA(control->hwnd, WM_TIMER, 0, 0);
            ASSERT_EQ(drawn(), expected) << "animated at " << p;
        }
    }
}

TEST_F(Painting, PaintingLeavesNoGdiObjectBehind) {
    control->RegisterEmoticon("smile", RecordingPicture, 1, 1, 16, 16);
    control->RegisterEmoticon("wink", RecordingPicture, 2, 7, 16, 16);
    int s = AddColouredStyle(4);
    Style(s).SetIcon(RecordingPicture, 9);
    for (int i = 0; i < 30; ++i)
        control->AddMessage("Ala:", "<b>tekst</b> <smile> <a x>link</a> <wink> <col ff0000>k</col>", s);
    // The baseline is taken after the styles, icon and messages exist, so objects that live as
    // long as the control are in both counts.
    const long before = ListMsgsLiveGdiObjects();
    // Selects the whole last message, header included, so that painting the selection is part of
    // what is counted.
    Msg(29).selFirst = 0;
    Msg(29).selLast = Msg(29).ItemCount() - 1;
    for (int i = 0; i < 100; ++i) {
        control->ScrollTo(i * 37 % control->totalHeight);
        SendMessageA(control->hwnd, WM_TIMER, 0, 0);
        SendMessageA(control->hwnd, WM_PAINT, 0, 0);
    }
    Resize(250, 300);
    Resize(0, 0);  // a minimised host
    // Returns to the starting size, so the final count is taken in the same state as the baseline,
    // with a back buffer of the same dimensions.
    Resize(300, 400);
    control->ScrollToBottom();
    for (int i = 0; i < 20; ++i) SendMessageA(control->hwnd, WM_TIMER, 0, 0);
    EXPECT_EQ(ListMsgsLiveGdiObjects(), before);
}

TEST_F(Painting, PaintCopiesTheBackBufferToTheWindow) {
    // Window pixels can be read back only while the window is visible. SW_SHOWNA shows it without
    // activating it, and pumping the queue lets the first paints finish before the test draws over
    // them.
    ShowWindow(parent, SW_SHOWNA);
    PumpMessages();
    control->SetBackgroundColor(controlBack);
    control->RegisterEmoticon("smile", RecordingPicture, 1, 1, 16, 16);
    int s = AddColouredStyle(4);
    for (int i = 0; i < 12; ++i) control->AddMessage("Ala:", "<b>tekst</b> <smile> <a x>link</a>", s);
    const RECT client = {0, 0, ClientWidth(), ClientHeight()};
    HDC screen = GetDC(control->hwnd);
    HBRUSH brush = CreateSolidBrush(separatorColor);
    // Overwrites the window itself but not the back buffer, so whatever WM_PAINT fails to copy
    // stays visible as a difference.
    FillRect(screen, &client, brush);
    DeleteObject(brush);
    // Marks the whole client area as needing paint, without erasing. UpdateWindow then sends
    // WM_PAINT at once, and does so only because there is an invalid region.
    InvalidateRect(control->hwnd, nullptr, FALSE);
    UpdateWindow(control->hwnd);
    // Counts the differences and checks once at the end, so a bad copy gives one failure instead
    // of one per pixel.
    int differing = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (GetPixel(screen, x, y) != BackPixel(x, y)) ++differing;
    ReleaseDC(control->hwnd, screen);
    EXPECT_EQ(differing, 0);
}

TEST_F(Painting, SizeChangeLeavesACompletePicture) {
    control->SetBackgroundColor(controlBack);
    int s = AddColouredStyle(4);
    for (int i = 0; i < 12; ++i) control->AddMessage("Ala:", "<b>tekst</b> <a x>link</a>", s);
    Resize(250, 300);
    const RECT client = {0, 0, ClientWidth(), ClientHeight()};
    ASSERT_EQ(client.bottom, 300);
    // Keeps what the resize alone painted, before the explicit redraw below replaces it with the
    // reference picture.
    std::vector<COLORREF> afterSize = BackPixels(client);
    control->RedrawBackBuffer();
    EXPECT_EQ(afterSize, BackPixels(client));
    // Two blank pictures would be equal too, so some frame must be visible.
    EXPECT_TRUE(HasColor(client, frameColor));
}

namespace {

// Closes every message box as soon as it shows, noting what it said.
struct BoxWatch {
    // The state is static because a hook procedure is a plain function and gets no pointer to an
    // object.
    static HHOOK hook;
    static int shown;
    static std::string caption;
    static std::vector<std::string> texts;
    static bool warningIcon;
    static void (*onShow)();

    static BOOL CALLBACK Child(HWND child, LPARAM) {
        char text[256] = {};
        GetWindowTextA(child, text, sizeof text);
        if (text[0]) texts.push_back(text);
        // LoadIconA hands out shared handles for the system icons, so comparing handles is enough
        // to recognise the warning icon.
        if (SendMessageA(child, STM_GETICON, 0, 0) ==
            reinterpret_cast<LRESULT>(LoadIconA(nullptr, IDI_WARNING)))
            warningIcon = true;
        return TRUE;
    }
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        // This hook code arrives when a window is about to be activated. By then a message box has
        // its caption and child controls, so they can be read. "#32770" is the system's window
        // class for dialogs, which message boxes use.
        if (code == HCBT_ACTIVATE) {
            HWND box = reinterpret_cast<HWND>(wParam);
            char name[32] = {};
            GetClassNameA(box, name, sizeof name);
            if (std::strcmp(name, "#32770") == 0) {
                ++shown;
                char text[256] = {};
                GetWindowTextA(box, text, sizeof text);
                caption = text;
                EnumChildWindows(box, Child, 0);
                if (onShow) onShow();
                // Posted rather than sent, so that the box finishes activating and its own loop
                // handles the OK press.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(hook, code, wParam, lParam);
    }
};
HHOOK BoxWatch::hook = nullptr;
int BoxWatch::shown = 0;
std::string BoxWatch::caption;
std::vector<std::string> BoxWatch::texts;
bool BoxWatch::warningIcon = false;
void (*BoxWatch::onShow)() = nullptr;

}  // namespace

TEST_F(Painting, PaintBeforeAnySizeWarnsAndEndsTheMessageLoop) {
    // Only a paint that comes before the control was ever told its size has
    // nothing to show.
    const long before = ListMsgsLiveGdiObjects();
    // The back buffer still exists at this point and only the flag says otherwise. That is why the
    // object count further down falls by two.
    control->Parts().view.SetSized(false);
    // The hook covers this thread only. The box runs inside the SendMessage call below, so that
    // call returns once the hook has dismissed it.
    BoxWatch::hook = SetWindowsHookExA(WH_CBT, BoxWatch::Proc, nullptr, GetCurrentThreadId());
    ASSERT_NE(BoxWatch::hook, nullptr);
    SendMessageA(control->hwnd, WM_PAINT, 0, 0);
    UnhookWindowsHookEx(BoxWatch::hook);

    EXPECT_EQ(BoxWatch::shown, 1);
    EXPECT_EQ(BoxWatch::caption, "info");
    EXPECT_NE(std::find(BoxWatch::texts.begin(), BoxWatch::texts.end(),
                        std::string("WM_PAINT zanim utworzono back buffer\nOkno zostanie zamknięte")),
              BoxWatch::texts.end());
    EXPECT_TRUE(BoxWatch::warningIcon);

    EXPECT_EQ(control->hwnd, nullptr);
    EXPECT_EQ(control->backBuffer, nullptr);
    EXPECT_EQ(ListMsgsLiveGdiObjects(), before - 2) << "the back buffer and its DC are freed";
    // The thread's message loop would end: the quit message is waiting.
    MSG msg;
    bool quit = false;
    // Emptying the queue also removes WM_QUIT, which would otherwise end the next message loop on
    // this thread. Its wParam is the exit code, and 0 is expected.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = msg.wParam == 0;
    EXPECT_TRUE(quit);
    RECT area = {0, 0, 100, 100};
    // With the window gone, Move must still be callable and report 0.
    EXPECT_EQ(control->Move(&area), 0);
}


namespace {

// Each frame of each picture in a colour of its own, so a stale frame shows.
void ColouredPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    // RGB keeps only the low byte of each part. Picture 9 therefore gets red 360 - 256 = 104 and
    // picture 3 gets 120, which still differ. Frames 0 to 6 give green 0 to 180.
    HBRUSH brush = CreateSolidBrush(RGB(40 * picture, 30 * frame, 200));
    // Leaves a rim of 2 pixels unpainted, so the background under the picture takes part in the
    // comparison as well.
    RECT inner = {rect->left + 2, rect->top + 2, rect->right - 2, rect->bottom - 2};
    FillRect(dc, &inner, brush);
    DeleteObject(brush);
    // Passes the call on to be recorded, since the append test counts pictures as well as
    // comparing pixels.
    RecordingPicture(dc, rect, picture, frame);
}

}  // namespace

// Appending to a list shown to its end shifts the picture and paints only the
// new rows; the result must be what a whole repaint gives.
TEST_F(Painting, AppendingAtTheEndPaintsWhatAWholeRepaintPaints) {
    const char* bodies[] = {"krótka", "dwa <b>słowa</b> i <smile> w środku",
                            "wiersz\ndrugi <col ff0000>czerwony</col>\ntrzeci <smile>",
                            "<smile><smile> bardzo długi wyraz: toJestJakaśStrasznieDługaWiadomość"};
    for (int separator : {0, 1, 4}) {
        for (int frame : {0, 1, 4}) {
            SCOPED_TRACE("separator " + std::to_string(separator) + ", frame " + std::to_string(frame));
            Destroy();
            Create(300, 400);
            control->RegisterEmoticon("smile", ColouredPicture, 3, 7, 20, 18);
            control->SetSeparator(separator, 0x0000C0);
            int s = AddColouredStyle(frame);
            Style(s).SetIcon(ColouredPicture, 9);
            const int w = ClientWidth();
            int shifted = 0;
            for (int i = 0; i < 40; ++i) {
                if (i == 20) control->OnTimer();  // frames move on between appends
                // Rows kept from the earlier picture would still have the old background, so this
                // append must repaint them too. The frame change at message 30 sets the same trap
                // through the style.
                if (i == 25) control->SetBackgroundColor(0x00E0FFE0);  // no repaint of its own
                if (i == 30) Style(s).SetFrame(frame + 1, 0x00FF0000);
                ClearPictureCalls();
                control->AddMessage("Ala:", bodies[i % 4], s);
                // Must be read before the record is cleared for the whole repaint, which is
                // counted separately.
                size_t drawnByAppend = PictureCalls().size();
                std::vector<DWORD> appended = BackBufferPixels(*control);
                ClearPictureCalls();
                std::vector<DWORD> whole = WholeRepaintPixels(*control);
                // Fewer pictures than in a whole repaint means that the append left some visible
                // messages unpainted and moved their rows instead.
                if (PictureCalls().size() > drawnByAppend) ++shifted;
                if (appended != whole) {
                    size_t k = 0;
                    while (appended[k] == whole[k]) ++k;
                    // Turns a pixel index back into a position: with a width of 300, index 905 is
                    // x 5, y 3. FAIL leaves the test, so the remaining combinations are not run.
                    FAIL() << "after append " << i << ": first difference at x " << k % w << ", y "
                           << k / w << ", " << std::hex << appended[k] << " instead of " << whole[k];
                }
            }
            // Equal pixels alone would also result from repainting everything on each append. More
            // than 10 of the 40 appends must have drawn fewer pictures than the whole repaint did.
            EXPECT_GT(shifted, 10) << "appends at the end should paint only the new rows";
        }
    }
}
