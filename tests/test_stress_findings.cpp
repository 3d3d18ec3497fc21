// Faults the randomized runs found, one test each.
#include <windows.h>

#include <algorithm>
#include <string>

#include "Fixture.h"
#include "Measure.h"

namespace {
LPARAM PointParam(int x, int y) {
    x = std::max(-32768, std::min(32767, x));
    y = std::max(-32768, std::min(32767, y));
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}
}  // namespace

using StressFinding = ControlTest;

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
