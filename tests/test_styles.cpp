// Message styles and the emoticon registry.
#include <stdexcept>

#include "Fixture.h"

using Styles = ControlTest;

// AddStyle returns the index of the new style, and the same value is kept in its `number`, so a
// caller may hold either the index or the pointer.
TEST_F(Styles, AreNumberedInOrderAndLookedUpWithABoundsTest) {
    EXPECT_EQ(control->AddStyle(), 0);
    EXPECT_EQ(control->AddStyle(), 1);
    EXPECT_EQ(control->AddStyle(), 2);
    cMsgStyle* first = control->GetStyle(0);
    EXPECT_EQ(first->number, 0);
    EXPECT_EQ(control->GetStyle(2)->number, 2);
    EXPECT_THROW(control->GetStyle(3), std::out_of_range);
    // The cast turns -1 into 4294967295, so a negative index is refused by the same upper bound
    // that refuses 3.
    EXPECT_THROW(control->GetStyle(static_cast<unsigned>(-1)), std::out_of_range);
    // Fifty more styles make the store grow well past its first few entries. The tests below keep
    // the pointer from GetStyle across other calls, which works only as long as growth leaves
    // existing styles at their address.
    for (int i = 0; i < 50; ++i) control->AddStyle();
    EXPECT_EQ(control->GetStyle(0), first) << "a stored style must never move";
}

// The state before any setter has run: colours, margins and gap have values, and the brush and the
// pen already exist as GDI objects, but there is no font yet.
TEST_F(Styles, NewStyleHasTheDocumentedDefaults) {
    cMsgStyle* style = control->GetStyle(control->AddStyle());
    EXPECT_EQ(style->owner, control.get());
    EXPECT_EQ(style->frameWidth, 1);
    EXPECT_EQ(style->frameColor, 0x000000u);
    EXPECT_EQ(style->backgroundColor, 0xFFFFFFu);
    EXPECT_EQ(style->margins.left, 3);
    EXPECT_EQ(style->margins.top, 3);
    EXPECT_EQ(style->margins.right, 3);
    EXPECT_EQ(style->margins.bottom, 3);
    EXPECT_EQ(style->gap, 3);
    EXPECT_EQ(style->textColor, 0u);
    EXPECT_EQ(style->titleColor, 0u);
    EXPECT_EQ(style->timeColor, 0u);
    // A COLORREF holds blue in its highest used byte, 0x00BBGGRR, so this is pure blue and not
    // red.
    EXPECT_EQ(style->linkColor, 0xFF0000u);
    EXPECT_EQ(style->selectionTextColor, 0xFFFFFFu);
    EXPECT_EQ(style->selectionBackColor, static_cast<COLORREF>(RGB(49, 106, 197)));
    EXPECT_EQ(style->iconProc, nullptr);
    EXPECT_EQ(style->iconPicture, 0);
    // All ten handles stay null until SetTextFonts, SetTitleFont and SetTimeFont fill them, so a
    // new style needs those calls before text can be drawn in its own fonts.
    for (HFONT font : {style->titleFont, style->timeFont, style->fontRegular, style->fontBold,
                       style->fontItalic, style->fontUnderline, style->fontBoldItalic,
                       style->fontBoldUnderline, style->fontItalicUnderline,
                       style->fontBoldItalicUnderline})
        EXPECT_EQ(font, nullptr);

    // GetObjectA reads the description back from GDI. This tests the brush and the pen themselves,
    // which could differ from the colours and the width stored beside them.
    LOGBRUSH brush = {};
    ASSERT_TRUE(GetObjectA(style->backgroundBrush, sizeof brush, &brush));
    EXPECT_EQ(brush.lbColor, 0xFFFFFFu);
    LOGPEN pen = {};
    ASSERT_TRUE(GetObjectA(style->framePen, sizeof pen, &pen));
    EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(pen.lopnWidth.x, 1);
    EXPECT_EQ(pen.lopnColor, 0x000000u);
}

// SetTextFonts takes the height and the face from the template but sets weight, italic and
// underline itself for each of the eight fonts. The template here has all three switched on, so a
// font that merely inherited them would show.
TEST_F(Styles, TextFontsSetWeightItalicAndUnderlineWhateverTheTemplate) {
    cMsgStyle* style = control->GetStyle(control->AddStyle());
    LOGFONTA body = BodyLogFont();
    body.lfWeight = FW_BOLD;  // a bold template still gives a regular fontRegular
    body.lfItalic = 1;
    body.lfUnderline = 1;
    EXPECT_EQ(style->SetTextFonts(&body, 0x0000008C), 0);
    EXPECT_EQ(style->textColor, 0x0000008Cu);
    struct Expected {
        HFONT font;
        LONG weight;
        BYTE italic;
        BYTE underline;
    };
    // The table copies the handles, so it has to be built after SetTextFonts; before that call it
    // would hold eight nulls.
    const Expected table[] = {
        {style->fontRegular, 400, 0, 0},        {style->fontBold, 700, 0, 0},
        {style->fontItalic, 400, 1, 0},         {style->fontUnderline, 400, 0, 1},
        {style->fontBoldItalic, 700, 1, 0},     {style->fontBoldUnderline, 700, 0, 1},
        {style->fontItalicUnderline, 400, 1, 1}, {style->fontBoldItalicUnderline, 700, 1, 1},
    };
    for (const Expected& e : table) {
        LOGFONTA got = {};
        // GetObjectA returns 0 for a handle that is null or deleted. Stopping here keeps the lines
        // below from comparing a zeroed LOGFONTA.
        ASSERT_EQ(GetObjectA(e.font, sizeof got, &got), static_cast<int>(sizeof got));
        EXPECT_EQ(got.lfWeight, e.weight);
        EXPECT_EQ(got.lfItalic, e.italic);
        EXPECT_EQ(got.lfUnderline, e.underline);
        EXPECT_EQ(got.lfHeight, 13);
        EXPECT_STREQ(got.lfFaceName, "Tahoma");
    }
    // The body font choice by counts, as parsing and painting use it.
    EXPECT_EQ(style->BodyFont(0, 0, 0), style->fontRegular);
    // The arguments count bold, italic and underline in that order, and a count above one means
    // the same as one: BodyFont(2, 0, 0) gives the plain bold font, as for text inside two nested
    // bold tags.
    EXPECT_EQ(style->BodyFont(2, 0, 0), style->fontBold);
    EXPECT_EQ(style->BodyFont(0, 1, 1), style->fontItalicUnderline);
    EXPECT_EQ(style->BodyFont(1, 1, 1), style->fontBoldItalicUnderline);
}

// Unlike SetTextFonts, these two setters override nothing in the template: the italic flag set
// here must still be there in the finished font.
TEST_F(Styles, TitleAndTimeFontsAreTheTemplateUnchanged) {
    cMsgStyle* style = control->GetStyle(control->AddStyle());
    LOGFONTA title = TitleLogFont();
    title.lfItalic = 1;
    style->SetTitleFont(&title, 0x0000FF);
    LOGFONTA time = TimeLogFont();
    style->SetTimeFont(&time, 0x505050);
    LOGFONTA got = {};
    GetObjectA(style->titleFont, sizeof got, &got);
    EXPECT_EQ(got.lfWeight, 700);
    EXPECT_EQ(got.lfItalic, 1);
    EXPECT_EQ(got.lfHeight, 15);
    GetObjectA(style->timeFont, sizeof got, &got);
    EXPECT_EQ(got.lfHeight, 10);
    EXPECT_EQ(style->titleColor, 0x0000FFu);
    EXPECT_EQ(style->timeColor, 0x505050u);
}

TEST_F(Styles, FramePenFollowsTheFrameRule) {
    cMsgStyle* style = control->GetStyle(control->AddStyle());
    struct Case {
        int width;
        COLORREF color;
        COLORREF background;
        LONG penWidth;
        COLORREF penColor;
    };
    // Width 0 draws a 1-pixel line in the background colour of the moment.
    const Case cases[] = {
        {6, 0x0000FF, 0x8FC3FF, 6, 0x0000FF},
        {1, 0x505050, 0xD5FFFF, 1, 0x505050},
        {0, 0x0093FF, 0xE5FFFF, 1, 0xE5FFFF},
    };
    // The background must be set before the frame, because SetFrame reads it when the width is 0.
    // In the third case SetFrame(0, 0x0093FF) makes a pen of width 1 in 0xE5FFFF, while frameWidth
    // stays 0 and frameColor stays 0x0093FF. With the calls swapped the pen would take 0xD5FFFF,
    // left over from the second case.
    for (const Case& c : cases) {
        style->SetBackground(c.background);
        style->SetFrame(c.width, c.color);
        LOGPEN pen = {};
        ASSERT_TRUE(GetObjectA(style->framePen, sizeof pen, &pen));
        EXPECT_EQ(pen.lopnWidth.x, c.penWidth);
        EXPECT_EQ(pen.lopnColor, c.penColor);
        EXPECT_EQ(style->frameWidth, c.width);
        EXPECT_EQ(style->frameColor, c.color);
    }
    // The background changes later leave the pen of a zero frame alone.
    style->SetBackground(0x000001);
    // SetBackground replaces the brush only. A style with a zero frame needs another SetFrame call
    // before its pen takes the new background.
    LOGPEN pen = {};
    GetObjectA(style->framePen, sizeof pen, &pen);
    EXPECT_EQ(pen.lopnColor, 0xE5FFFFu);
    LOGBRUSH brush = {};
    GetObjectA(style->backgroundBrush, sizeof brush, &brush);
    EXPECT_EQ(brush.lbColor, 0x000001u);
}

TEST_F(Styles, PlainSettersStoreTheirValues) {
    cMsgStyle* style = control->GetStyle(control->AddStyle());
    // The order is left, top, right, bottom. Four different values show up any two that are
    // swapped, and 0 is accepted as a margin.
    EXPECT_EQ(style->SetMargins(4, 0, 5, 3), 0);
    EXPECT_EQ(style->margins.left, 4);
    EXPECT_EQ(style->margins.top, 0);
    EXPECT_EQ(style->margins.right, 5);
    EXPECT_EQ(style->margins.bottom, 3);
    EXPECT_EQ(style->SetGap(7), 0);
    EXPECT_EQ(style->gap, 7);
    EXPECT_EQ(style->SetIcon(RecordingPicture, 101), 0);
    EXPECT_EQ(style->iconProc, &RecordingPicture);
    EXPECT_EQ(style->iconPicture, 101);
    EXPECT_EQ(style->SetSelectionColors(0x010203, 0x040506), 0);
    EXPECT_EQ(style->selectionTextColor, 0x010203u);
    EXPECT_EQ(style->selectionBackColor, 0x040506u);
    style->SetLinkColor(0x0000FF);
    EXPECT_EQ(style->linkColor, 0x0000FFu);
}

TEST_F(Styles, ReplacingFontsKeepsTheGdiCountSteady) {
    cMsgStyle* style = control->GetStyle(control->AddStyle());
    LOGFONTA body = BodyLogFont(), title = TitleLogFont();
    style->SetTextFonts(&body, 0);
    style->SetTitleFont(&title, 0);
    // The count is taken once the body and title fonts exist, so setting them again must add
    // nothing. The first SetTimeFont adds one font and the second replaces it, hence the one extra
    // at the end. If old handles were kept, the count would rise by 8 + 1 + 2 = 11.
    long after = ListMsgsLiveGdiObjects();
    style->SetTextFonts(&body, 0);
    style->SetTitleFont(&title, 0);
    style->SetTimeFont(&title, 0);
    style->SetTimeFont(&title, 0);
    EXPECT_EQ(ListMsgsLiveGdiObjects(), after + 1);
}

using Emoticons = ControlTest;

// Only the address of this function matters: it differs from RecordingPicture, so drawProc tells
// which registration won.
void OtherPicture(HDC, RECT*, unsigned, unsigned) {}

TEST_F(Emoticons, FirstRegistrationOfANameStaysInForce) {
    EXPECT_EQ(control->RegisterEmoticon("smile", RecordingPicture, 0, 7, 32, 32), 0);
    cEmoticon* entry = control->FindEmoticon("smile");
    ASSERT_NE(entry, nullptr);
    // A repeated name also returns 0, so the caller can't tell from the result that its picture,
    // frame count and size were ignored.
    EXPECT_EQ(control->RegisterEmoticon("smile", OtherPicture, 9, 1, 16, 16), 0);
    EXPECT_EQ(control->FindEmoticon("smile"), entry);
    EXPECT_EQ(entry->drawProc, &RecordingPicture);
    EXPECT_EQ(entry->pictureIndex, 0);
    EXPECT_EQ(entry->frameCount, 7u);
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 32);
    EXPECT_EQ(entry->currentFrame, 0u);
    EXPECT_EQ(control->emoticons.size(), 1u);
}

// A pointer from FindEmoticon has to stay valid while more names are registered; the hundred
// entries added below would expose a store that moves them.
TEST_F(Emoticons, NamesAreCaseSensitiveAndEntriesNeverMove) {
    control->RegisterEmoticon("Smile", RecordingPicture, 1, 1, 16, 16);
    cEmoticon* upper = control->FindEmoticon("Smile");
    EXPECT_EQ(control->FindEmoticon("smile"), nullptr);
    control->RegisterEmoticon("smile", RecordingPicture, 2, 1, 16, 16);
    for (int i = 0; i < 100; ++i)
        control->RegisterEmoticon("e" + std::to_string(i), RecordingPicture, i, 1, 8, 8);
    EXPECT_EQ(control->FindEmoticon("Smile"), upper);
    EXPECT_EQ(upper->pictureIndex, 1);
    EXPECT_EQ(control->FindEmoticon("smile")->pictureIndex, 2);
}

// Both counts are raised to 1. A raw 0 would be useless as a divisor or a frame limit, and -3
// stored as an unsigned number would become more than four billion frames.
TEST_F(Emoticons, ZeroOrNegativeFrameCountIsAStillPicture) {
    control->RegisterEmoticon("none", RecordingPicture, 0, 0, 16, 16);
    control->RegisterEmoticon("negative", RecordingPicture, 0, -3, 16, 16);
    EXPECT_EQ(control->FindEmoticon("none")->frameCount, 1u);
    EXPECT_EQ(control->FindEmoticon("negative")->frameCount, 1u);
}
