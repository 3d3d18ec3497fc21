// The control as a host program embeds it: keyboard focus and its own keys,
// select-all and copy, the quit message, the link callback with a context,
// host pictures that change the DC, and titles drawn as typed.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

const char* const kBodies[] = {"Ala ma <b>kota</b>", "drugi\nwiersz <a cel>link</a>",
                               "trzecia wiadomość i słowo", "czwarta", "piąta <i>ostatnia</i>"};

class Embedding : public ControlTest {
protected:
    void SetUp() override {
        Create(300, 200);
        ShowWindow(parent, SW_SHOW);
        style = AddStyle();
        for (int round = 0; round < 3; ++round)
            for (const char* body : kBodies) control->AddMessage("Zosia:", body, style);
    }
    void TearDown() override {
        SetCtrlDown(false);
        Destroy();
    }
    void Key(WPARAM key, bool ctrl = false) {
        SetCtrlDown(ctrl);
        SendMessageA(control->hwnd, WM_KEYDOWN, key, 1);
        SetCtrlDown(false);
    }
    int style = 0;
};

}  // namespace

TEST_F(Embedding, APressOfAnyButtonTakesTheFocus) {
    const UINT presses[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    const UINT releases[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    for (int i = 0; i < 3; ++i) {
        SetFocus(parent);
        ASSERT_NE(GetFocus(), control->hwnd);
        // The context menu of a right release would wait for the user.
        SendMessageA(control->hwnd, presses[i], 0, MAKELPARAM(250, 150));
        EXPECT_EQ(GetFocus(), control->hwnd) << "button " << i;
        if (i == 0) SendMessageA(control->hwnd, releases[i], 0, MAKELPARAM(250, 150));
    }
    EXPECT_EQ(SendMessageA(control->hwnd, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// With the focus in the list its own WM_KEYDOWN scrolls it as the host's
// forwarding does.
TEST_F(Embedding, ItsOwnKeysScrollTheList) {
    ASSERT_GT(control->totalHeight, 2 * ClientHeight());
    const int end = control->totalHeight - ClientHeight();
    struct Case {
        WPARAM key;
        int from;
        int to;
    } cases[] = {{VK_HOME, end, 0},       {VK_END, 0, end},
                 {VK_NEXT, 0, ClientHeight()}, {VK_PRIOR, end, end - ClientHeight()},
                 {VK_DOWN, 0, 50},        {VK_UP, 60, 10}};
    for (const Case& c : cases) {
        control->ScrollTo(c.from);
        Key(c.key);
        EXPECT_EQ(ScrollPos(), c.to) << "key " << c.key;
    }
}

TEST_F(Embedding, CtrlASelectsEveryMessageAndCtrlCOrInsertCopiesTheLog) {
    // Each message whole: its header, then its source up to where its last
    // element ends (a closing tag after the last word has no element).
    std::string whole;
    for (const cMsg& msg : control->messages) {
        const cMsgItem& last = msg.items.back();
        std::string body = msg.body.substr(0, static_cast<size_t>(last.sourceStart + last.sourceLength));
        whole += msg.title + " " + msg.time + "\n" + body + "\n\n";
    }
    while (!whole.empty() && whole.back() == '\n') whole.pop_back();

    Key('A');  // without Ctrl: no selection
    EXPECT_EQ(control->selLastMsg, -1);
    Key('A', true);
    for (const cMsg& msg : control->messages) {
        EXPECT_EQ(msg.selFirst, 0);
        EXPECT_EQ(msg.selLast, msg.ItemCount() - 1);
    }
    std::string text;
    control->GetSelectedText(text);
    EXPECT_EQ(text, whole);
    EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));

    for (WPARAM copyKey : {WPARAM('C'), WPARAM(VK_INSERT)}) {
        ASSERT_TRUE(PutClipboardText(parent, "earlier"));
        Key(copyKey);  // without Ctrl nothing is copied
        EXPECT_EQ(ClipboardText(parent), "earlier");
        Key(copyKey, true);
        EXPECT_EQ(ClipboardText(parent), WithCrLf(whole)) << "key " << copyKey;
    }
}

TEST_F(Embedding, TheQuitMessageIsPostedOnlyWhenAsked) {
    for (bool post : {false, true}) {
        Destroy();
        Create(300, 200);
        control->postQuitOnDestroy = post;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        DestroyWindow(control->hwnd);
        EXPECT_EQ(control->hwnd, nullptr);
        bool quit = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_QUIT) quit = true;
        EXPECT_EQ(quit, post);
    }
}

namespace {
struct LinkHost {
    int calls = 0;
    cListMsgs* control = nullptr;
    std::string target;
};
int plainCalls = 0;
}  // namespace

TEST_F(Embedding, TheLinkCallbackWithAContextIsCalledInsteadOfThePlainOne) {
    LinkHost host;
    control->linkCallback = [](std::string*) { ++plainCalls; };
    control->linkContext = &host;
    control->linkCallbackEx = [](void* context, cListMsgs* list, const std::string& target) {
        auto* h = static_cast<LinkHost*>(context);
        ++h->calls;
        h->control = list;
        h->target = target;
    };
    control->ScrollTo(0);
    const cMsg& msg = Msg(1);
    const cMsgItem& link = msg.items[static_cast<size_t>(FindItem(msg, "link"))];
    LPARAM at = MAKELPARAM(msg.bodyRect.left + link.x + 2, msg.top + msg.bodyRect.top + link.y + 2);
    SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(control->hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.control, control.get());
    EXPECT_EQ(host.target, "cel");
    EXPECT_EQ(plainCalls, 0);

    control->linkCallbackEx = nullptr;
    SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(control->hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(plainCalls, 1);
    EXPECT_EQ(host.calls, 1);
}

namespace {
const COLORREF hostText = RGB(255, 0, 0);
const COLORREF hostBack = RGB(0, 255, 0);
// A legal picture function that leaves the DC in its own text state.
void MeddlingPicture(HDC dc, RECT* rect, unsigned, unsigned) {
    SetTextColor(dc, hostText);
    SetBkColor(dc, hostBack);
    SetBkMode(dc, OPAQUE);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

struct Colours {
    int text = 0, host = 0, hostBackground = 0;
};
}  // namespace

// Words after a picture that changed the DC's text state are drawn in their
// own font and colours.
TEST_F(Embedding, WordsAfterAPictureThatChangesTheDcKeepTheirColours) {
    const COLORREF textColour = RGB(0, 0, 160);
    LOGFONTA body = BodyLogFont();
    Style(style).SetTextFonts(&body, textColour);
    control->RegisterEmoticon("meddle", MeddlingPicture, 0, 1, 16, 16);
    control->AddMessage("Ola:", "przed <meddle> słowo po obrazku", style);
    control->ScrollToBottom();
    const cMsg& msg = control->messages.back();
    const int p = ScrollPos();
    for (const char* word : {"słowo", "po", "obrazku"}) {
        const cMsgItem& item = msg.items[static_cast<size_t>(FindItem(msg, word))];
        Colours seen;
        for (int y = 0; y < item.cy; ++y)
            for (int x = 0; x < item.cx; ++x) {
                COLORREF c = BackPixel(msg.bodyRect.left + item.x + x, msg.top - p + msg.bodyRect.top + item.y + y);
                if (c == textColour) ++seen.text;
                if (c == hostText) ++seen.host;
                if (c == hostBack) ++seen.hostBackground;
            }
        EXPECT_GT(seen.text, 0) << word;
        EXPECT_EQ(seen.host, 0) << word;
        EXPECT_EQ(seen.hostBackground, 0) << word;
        // In the style's own font: as wide as it measures there.
        EXPECT_EQ(item.cx, MeasureText(Style(style).fontRegular, word).cx);
    }
}

// A nickname with "&" is drawn as typed: the same pixels as the text drawn
// plainly in the title font at the title's place.
TEST_F(Embedding, ATitleWithAnAmpersandIsDrawnAsTyped) {
    control->AddMessage("Tom & Jerry", "treść", style);
    control->ScrollToBottom();
    const cMsg& msg = control->messages.back();
    const cMsgStyle& s = Style(style);
    const int p = ScrollPos();
    SIZE size = MeasureText(s.titleFont, msg.title);
    const int left = s.margins.left + s.frameWidth;
    const int top = msg.top - p + s.margins.top + s.frameWidth;

    HDC dc = CreateCompatibleDC(control->Parts().view.BackBufferDC());
    HBITMAP bitmap = CreateCompatibleBitmap(control->Parts().view.BackBufferDC(), size.cx, size.cy);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT area = {0, 0, size.cx, size.cy};
    FillRect(dc, &area, s.backgroundBrush);
    HGDIOBJ oldFont = SelectObject(dc, s.titleFont);
    SetTextColor(dc, s.titleColor);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 0, 0, msg.title.data(), static_cast<int>(msg.title.size()));
    int differing = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (GetPixel(dc, x, y) != BackPixel(left + x, top + y)) ++differing;
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(differing, 0);
}
