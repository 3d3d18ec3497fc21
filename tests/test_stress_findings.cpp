// Faults the randomized runs found, one test each.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Fixture.h"
#include "text/Measure.h"

namespace {
LPARAM PointParam(int x, int y) {
    x = std::max(-32768, std::min(32767, x));
    y = std::max(-32768, std::min(32767, y));
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}
}  // namespace

using StressFinding = ControlTest;

// Adds `body` in style 0, paints the list and copies it all: the body must
// come back whole.
static void ExpectShownAndCopied(cListMsgs& control, const char* body) {
    ASSERT_EQ(control.AddMessage("Ala:", body, 0), 0);
    control.RedrawBackBuffer();
    std::string all;
    control.SelectAll();
    control.GetSelectedText(all);
    EXPECT_NE(all.find(body), std::string::npos) << all;
}

namespace {
LPARAM ClientPoint(const cListMsgs& c, int message, int item, int dx = 1, int dy = 1) {
    const cMsg& msg = c.messages[static_cast<size_t>(message)];
    const cMsgItem& it = msg.items[static_cast<size_t>(item)];
    int p = GetScrollPos(c.hwnd, SB_VERT);
    return PointParam(msg.bodyRect.left + it.x + dx, msg.top + msg.bodyRect.top + it.y + dy - p);
}
}  // namespace

// A press whose release was lost (the capture went elsewhere), then a press
// outside every message: that press starts no drag, so moving the pointer
// over a message afterwards selects nothing (it used to index message -1).
TEST_F(StressFinding, PressOutsideMessagesAfterALostReleaseEndsTheDrag) {
    AddStyle();
    control->AddMessage("Ala:", "pierwsza wiadomość", 0);
    control->AddMessage("Ola:", "druga wiadomość", 0);
    ASSERT_LT(control->totalHeight, ClientHeight() - 20);
    HWND w = control->hwnd;
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(*control, 0, 2));
    // No release: a second press below the last message.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(20, control->totalHeight + 10));
    EXPECT_EQ(control->selecting, 0);
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(*control, 1, 2));
    SendMessageA(w, WM_LBUTTONUP, 0, ClientPoint(*control, 1, 2));
    for (const cMsg& msg : control->messages) {
        EXPECT_EQ(msg.selFirst, -1);
        EXPECT_EQ(msg.selLast, -1);
    }
    std::string text;
    control->GetSelectedText(text);
    EXPECT_EQ(text, "");
}

// The same with a link press in between: a press on a link keeps the earlier
// drag going, and the next press on plain text, while that link press is
// still pending, must end it too.
TEST_F(StressFinding, PressWhileALinkPressIsPendingEndsALostDrag) {
    AddStyle();
    control->AddMessage("Ala:", "słowo <a cel>link</a> słowo", 0);
    control->AddMessage("Ola:", "druga wiadomość", 0);
    const cMsg& first = control->messages[0];
    int link = -1, word = -1;
    for (int i = 2; i < first.ItemCount(); ++i) {
        if (first.items[i].kind == ItemKind::Link && link < 0) link = i;
        if (first.items[i].kind == ItemKind::Text && word < 0) word = i;
    }
    ASSERT_GE(link, 0);
    ASSERT_GE(word, 0);
    HWND w = control->hwnd;
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(*control, 0, word));
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(*control, 0, link));
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(*control, 0, word));
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(*control, 1, 2));
    for (const cMsg& msg : control->messages) {
        EXPECT_EQ(msg.selFirst, -1);
        EXPECT_EQ(msg.selLast, -1);
    }
    SendMessageA(w, WM_LBUTTONUP, 0, ClientPoint(*control, 1, 2));
}
// The thumb position of WM_VSCROLL is the message's 16-bit field: in a list
// shorter than 65536 pixels it is taken as it is, whatever the position was.
TEST_F(StressFinding, ThumbPositionInAShortListIsTheMessagesField) {
    AddStyle();
    std::string body;
    for (int i = 0; i < 40; ++i) body += "słowo\n";
    while (control->totalHeight < 50000) control->AddMessage("Ala:", body.c_str(), 0);
    ASSERT_LT(control->totalHeight, 65536);
    int bottom = control->totalHeight - ClientHeight();
    ASSERT_EQ(ScrollPos(), bottom);
    for (int code : {SB_THUMBPOSITION, SB_THUMBTRACK}) {
        SendMessageA(control->hwnd, WM_VSCROLL, MAKEWPARAM(code, 100), 0);
        EXPECT_EQ(ScrollPos(), 100) << "code " << code;
        SendMessageA(control->hwnd, WM_VSCROLL, MAKEWPARAM(code, bottom - 10), 0);
        EXPECT_EQ(ScrollPos(), bottom - 10) << "code " << code;
    }
}

// Cutting a word wider than a line measures only as much of the rest of the
// word as can fit, so a 10 kB word in a narrow control costs about four times
// a 2.5 kB one, not sixteen (it used to measure the whole rest for every
// piece: a second per layout of one 10 kB word).
TEST_F(StressFinding, CuttingALongWordMeasuresInProportionToItsLength) {
    AddStyle();
    Resize(60, 400);  // a line of 14 pixels: one W per piece
    auto charactersToLayOut = [&](int length) {
        std::string word(length, 'W');
        control->AddMessage("a", word.c_str(), 0);
        cMsg& msg = control->messages.back();
        EXPECT_EQ(msg.ItemCount(), 2 + length + 1);
        long long before = cMeasurer::CharactersMeasured();
        msg.Layout(ClientWidth(), msg.top);
        return cMeasurer::CharactersMeasured() - before;
    };
    long long shortCost = charactersToLayOut(2560);
    long long longCost = charactersToLayOut(10240);
    // Measuring the whole rest of the word for every piece would grow with
    // the square of its length.
    EXPECT_LT(longCost, 5 * shortCost) << "2.5 kB: " << shortCost << ", 10 kB: " << longCost;
    EXPECT_LT(longCost, 200LL * 10240);
}

// Cutting a word of emoji in a body font one pixel high, some fifty emoji
// to a line, measures in proportion to the word's length (a word of 1000
// emoji used to measure about fifty times what one of 250 did: five
// seconds, and a minute for 2000).
TEST_F(StressFinding, Utf8CuttingAnEmojiWordInATinyFontMeasuresInProportionToItsLength) {
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    int style = AddStyle();
    LOGFONTA tiny = BodyLogFont();
    tiny.lfHeight = 1;
    control->GetStyle(style)->SetTextFonts(&tiny, 0x000000);
    Resize(80, 400);
    auto charactersToAdd = [&](int emoji) {
        std::string word;
        for (int i = 0; i < emoji; ++i) word += u8"\U0001F600";
        long long before = cMeasurer::CharactersMeasured();
        EXPECT_EQ(control->AddMessage("a", word.c_str(), style), 0);
        return cMeasurer::CharactersMeasured() - before;
    };
    long long shortCost = charactersToAdd(250);
    long long longCost = charactersToAdd(1000);
    EXPECT_LT(longCost, 6 * shortCost) << "250 emoji: " << shortCost << ", 1000: " << longCost;
}

// A title that another font helps draw measures a pixel or two taller than
// the title font's line: the body starts that much lower, and the message
// must grow by as much, or its last line ends below its box.
TEST_F(StressFinding, Utf8BodyBelowATallTitleHoldsItsItems) {
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    int style = AddStyle();
    for (const char* title : {u8"\u6F22\u5B57", u8"\U0001F600", u8"\U000FBC6A", u8"\u05E9\u05DC\u05D5\u05DD", "Ala:"}) {
        ASSERT_EQ(control->AddMessage(title, "jeden\ndwa\ntrzy\ncztery", style), 0);
        const cMsg& msg = control->messages.back();
        const int bodyHeight = msg.bodyRect.bottom - msg.bodyRect.top;
        for (size_t i = 2; i < msg.items.size(); ++i)
            EXPECT_LE(msg.items[i].y + msg.items[i].cy, bodyHeight)
                << "title " << title << ", item " << i << ", title height " << msg.titleHeight << "\n" << Describe(msg);
    }
}

namespace {
void GrayPicture(HDC dc, RECT* rect, unsigned, unsigned) {
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}
}  // namespace

// A mark that begins the text right after an animated emoticon has no
// letter of its own and is drawn over the picture: a timer tick, which
// redraws the picture, must leave the back buffer as a repaint paints it
// (it used to wipe the mark out).
TEST_F(StressFinding, Utf8MarkAfterAnAnimatedEmoticonOutlivesATimerTick) {
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    control->RegisterEmoticon("smile", GrayPicture, 0, 4, 19, 19);
    AddStyle();
    ASSERT_EQ(control->AddMessage("Ala:", u8"a<smile>\u0301 b", 0), 0);
    control->RedrawBackBuffer();
    ASSERT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));
    control->OnTimer();
    // Compared whole: a failure would print every pixel.
    EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control)) << Describe(control->messages[0]);
}

// Marks where the shaping of their script does not expect them: a mark of a
// right-to-left script after a letter or digit of another kind within
// right-to-left text (Arabic-Indic digits too), a Lao mark after no Lao
// letter. Wine's ScriptStringAnalyse reads outside its buffers on such
// text, and must not be given it.
TEST_F(StressFinding, Utf8MarksOutOfPlaceInTheirScriptAreLaidOut) {
    SetUnhandledExceptionFilter(EndOnCrash);
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    AddStyle();
    for (const char* body : {u8"\u0627a\u064E", u8"\u05D0a\u05B4", u8"\u0627 1\u064E", u8"x\u0627\u4E00\u064E y",
                             u8"\u0ECD", u8"a\u0EC8", u8"\u0627\u0669\u064E", u8"\uFC57\u0669\u0652"}) {
        ExpectShownAndCopied(*control, body);
    }
}

// A Hebrew point in a body font one or two pixels high: Wine's Uniscribe
// corrupts the heap placing it, and so does its ExtTextOutW drawing it
// after a letter in most faces (not in Tahoma: a face that is not there
// falls back to one); either crashed the control as it painted.
TEST_F(StressFinding, Utf8PointedHebrewInATinyFontIsDrawn) {
    SetUnhandledExceptionFilter(EndOnCrash);
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    for (const char* face : {"Tahoma", "NoSuchFaceAnywhere"}) {
        for (int height : {1, 2}) {
            int style = AddStyle();
            LOGFONTA tiny = BodyLogFont();
            tiny.lfHeight = height;
            std::strcpy(tiny.lfFaceName, face);
            control->GetStyle(style)->SetTextFonts(&tiny, 0x000000);
            for (const char* body : {u8"\u05E8\u05B4\u05D9 \u0645\u064E\u0631", u8"E\u05B8", u8"\u05D0\u05B8"})
                ASSERT_EQ(control->AddMessage("Ala:", body, style), 0);
            control->RedrawBackBuffer();
        }
    }
    EXPECT_EQ(control->messages.size(), 12u);
}

// Marks that Uniscribe's items cut off from the letter they belong to: after
// an emoji modifier or a variation selector, after a character of no script,
// after marks of the later Arabic blocks, Syriac or Thaana, which were taken
// for letters. Wine's ScriptStringAnalyse reads out of its buffers placing
// a mark at the start of an item (it crashed the control adding a message,
// and a crash in the handler of a message sent from another thread went
// unseen: the system swallowed it halfway through the add).
TEST_F(StressFinding, Utf8MarksThatUniscribesItemsCutOffAreLaidOut) {
    SetUnhandledExceptionFilter(EndOnCrash);
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    AddStyle();
    const char* const bodies[] = {u8"\u08DC\u065A\U000C512B\U0003EB61\u0328\u07A4",
                                  u8"\u065A\u0328\u07A4",
                                  u8"\u064E\u0301\u0780",
                                  u8"\u0627\U0001F3FB\u064E",
                                  u8"\u0627\uFE0F\u064E \u0628",
                                  u8"\uFDD8\u0670\u0627",
                                  u8"\u0730\u0710\u064E",
                                  u8"\uFB1E\u200C"};
    for (const char* body : bodies) {
        ExpectShownAndCopied(*control, body);
    }
}

// A mark on a lam-alef ligature at the end of a word (and so of its
// right-to-left item): Wine's ScriptStringAnalyse reads an advance before
// its buffer placing it, and crashed the control on as common a word as
// lam, alef, fatha; so it did on a mark after a ligature's presentation form.
TEST_F(StressFinding, Utf8MarkOnALigatureThatEndsAWordIsLaidOut) {
    SetUnhandledExceptionFilter(EndOnCrash);
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    AddStyle();
    const char* const bodies[] = {u8"\u0644\u0627\u064E", u8"\u0643\u0644\u0627\u064E \u0644\u0623\u064F x",
                                  u8"\u0644\u0627\u0651a", u8"\uFEFB\u064E", u8"\u0628\u0644\u0622\u064E\u0651"};
    for (const char* body : bodies) {
        ExpectShownAndCopied(*control, body);
    }
}

// A long CJK word in a line too narrow for more than one of its characters
// wraps into a piece a line; finding each piece analysed a prefix of some
// eighty characters for the one it placed (the randomized runs spent five
// seconds on one re-layout of a control 29 pixels wide).
TEST_F(StressFinding, Utf8WrappingALongCjkWordInANarrowLineAnalysesLittlePerLine) {
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    AddStyle(0, 0, 0);
    Resize(46, 400);
    std::string word;
    for (int i = 0; i < 600; ++i) word += i % 2 ? u8"\u6F22" : u8"\u5B57";
    const long long before = cMeasurer::CharactersMeasured();
    ASSERT_EQ(control->AddMessage("Ala:", word.c_str(), 0), 0);
    const long long cost = cMeasurer::CharactersMeasured() - before;
    const cMsg& msg = control->messages.back();
    int pieces = 0;
    for (const cMsgItem& item : msg.items) pieces += item.kind == ItemKind::Piece;
    ASSERT_GE(pieces, 300) << Describe(msg);
    // Some sixty bytes a piece: the first probe of a narrow line, and the
    // measurements that settle the piece (it was some 250).
    EXPECT_LT(cost, 40LL * static_cast<long long>(word.size())) << pieces << " pieces";
}
