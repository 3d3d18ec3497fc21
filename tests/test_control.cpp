// The control object: its defaults, setters, window and destruction.
#include <cstring>
#include <stdexcept>

#include "Fixture.h"

using ControlObject = ControlTest;

// A message or item index of -1 stands for none here, because 0 is already the first message or
// element. The brush and pen exist before any setter runs, and the style and emoticon lists start
// empty, so a host must add a style of its own.
TEST_F(ControlObject, NewControlHasTheDocumentedDefaults) {
    EXPECT_NE(control->hwnd, nullptr);
    EXPECT_EQ(control->separatorWidth, 1);
    EXPECT_EQ(control->separatorColor, 0x000000u);
    EXPECT_EQ(control->backgroundColor, 0xFFFFFFu);
    EXPECT_EQ(control->totalHeight, 0);
    EXPECT_NE(control->backgroundBrush, nullptr);
    EXPECT_NE(control->separatorPen, nullptr);
    EXPECT_EQ(control->linkCallback, nullptr);
    EXPECT_TRUE(control->messages.empty());
    EXPECT_TRUE(control->styles.empty());
    EXPECT_TRUE(control->emoticons.empty());
    EXPECT_EQ(control->selecting, 0);
    EXPECT_EQ(control->selFirstMsg, -1);
    EXPECT_EQ(control->selLastMsg, -1);
    EXPECT_EQ(control->pressedLinkMsg, -1);
    EXPECT_EQ(control->pressedLinkItem, -1);
    EXPECT_EQ(control->animationTick, 1u);
}

TEST_F(ControlObject, WindowIsAVisibleChildOfTheRightClassOverTheParent) {
    char name[64] = {};
    GetClassNameA(control->hwnd, name, sizeof name);
    EXPECT_STREQ(name, "ListMsgsV01");
    EXPECT_EQ(GetParent(control->hwnd), parent);
    LONG_PTR style = GetWindowLongPtrA(control->hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VSCROLL);
    // WS_VISIBLE is the window's own bit; IsWindowVisible would also depend on the parent being
    // shown.
    EXPECT_TRUE(style & WS_VISIBLE);
    // The window's user data holds the control's address, the way back from an HWND to its object.
    EXPECT_EQ(reinterpret_cast<cListMsgs*>(GetWindowLongPtrA(control->hwnd, GWLP_USERDATA)),
              control.get());
    RECT window;
    GetWindowRect(control->hwnd, &window);
    EXPECT_EQ(window.right - window.left, 300);
    EXPECT_EQ(window.bottom - window.top, 400);
    EXPECT_NE(control->backBuffer, nullptr);
}

TEST_F(ControlObject, ClassHasDoubleClicksTheIBeamAndNoBrush) {
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "ListMsgsV01", &info));
    // The style is compared whole, so an extra or missing bit fails. Without CS_DBLCLKS Windows
    // sends no double-click messages to the window.
    EXPECT_EQ(info.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    // With no class brush, the default handling of WM_ERASEBKGND fills nothing, so the background
    // is left to the control's own painting.
    EXPECT_EQ(info.hbrBackground, nullptr);
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_IBEAM));
}

TEST_F(ControlObject, EmptyControlHasADisabledScrollBar) {
    SCROLLBARINFO bar = {};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(control->hwnd, OBJID_VSCROLL, &bar));
    EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(control->totalHeight, 0);
}

TEST_F(ControlObject, SettersReplaceTheirGdiObjects) {
    // Each setter has to delete the object it replaces: one pen or brush left behind would make
    // the count at the end higher than this one.
    long before = ListMsgsLiveGdiObjects();
    EXPECT_EQ(control->SetSeparator(4, 0x123456), 0);
    EXPECT_EQ(control->separatorWidth, 4);
    EXPECT_EQ(control->separatorColor, 0x123456u);
    LOGPEN pen = {};
    // Reading the pen back through its handle shows that GDI has the new values, not just the
    // control's fields. GetObjectA returns the number of bytes it filled in.
    ASSERT_EQ(GetObjectA(control->separatorPen, sizeof pen, &pen), static_cast<int>(sizeof pen));
    EXPECT_EQ(pen.lopnWidth.x, 4);
    EXPECT_EQ(pen.lopnColor, 0x123456u);

    EXPECT_EQ(control->SetBackgroundColor(0x00B7F5FF), 0);
    LOGBRUSH brush = {};
    ASSERT_EQ(GetObjectA(control->backgroundBrush, sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbColor, 0x00B7F5FFu);
    EXPECT_EQ(ListMsgsLiveGdiObjects(), before);
}

TEST_F(ControlObject, MoveAfterTheWindowIsGoneDoesNothing) {
    DestroyWindow(control->hwnd);
    // DestroyWindow delivers its messages before it returns, so the handle is already cleared
    // here.
    EXPECT_EQ(control->hwnd, nullptr);
    RECT area = {0, 0, 100, 100};
    EXPECT_EQ(control->Move(&area), 0);
}

TEST_F(ControlObject, DestroyingTheWindowPostsQuit) {
    DestroyWindow(control->hwnd);
    MSG msg;
    bool quit = false;
    // Unlike GetMessage, PeekMessage returns nonzero for WM_QUIT too, so the loop sees it and also
    // empties the queue for the tests that follow.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = msg.wParam == 0;
    EXPECT_TRUE(quit);
}

TEST(ControlLifetime, DestructorPostsQuitAndFreesEveryGdiObject) {
    long before = ListMsgsLiveGdiObjects();
    HWND parent = MakeParentWindow(200, 200);
    {
        cListMsgs control(parent, GetModuleHandleA(nullptr));
        LOGFONTA title = TitleLogFont(), body = BodyLogFont(), time = TimeLogFont();
        for (int i = 0; i < 3; ++i) {
            cMsgStyle* style = control.GetStyle(control.AddStyle());
            style->SetTitleFont(&title, 0);
            style->SetTextFonts(&body, 0);
            style->SetTimeFont(&time, 0);
            style->SetFrame(2, 0x00FF00);
            style->SetBackground(0x112233);
        }
        // Three styles and the control together must hold more than 36 objects; otherwise the
        // equal counts after the block would prove little.
        EXPECT_GT(ListMsgsLiveGdiObjects(), before + 36);
    }
    EXPECT_EQ(ListMsgsLiveGdiObjects(), before);
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
    DestroyWindow(parent);
}

TEST(ControlLifetime, ParentThatCannotTakeTheWindowThrowsError) {
    // A destroyed parent cannot take a child window.
    HWND parent = MakeParentWindow(100, 100);
    DestroyWindow(parent);
    // The destructor does not run for an object whose constructor throws, so the constructor must
    // itself release whatever it made before failing. The last line compares with this count.
    long before = ListMsgsLiveGdiObjects();
    try {
        cListMsgs control(parent, GetModuleHandleA(nullptr));
        FAIL() << "no error thrown";
    } catch (const cError& error) {
        EXPECT_STREQ(error.text, "Błąd tworzenia okna ListMsgs");
    }
    EXPECT_EQ(ListMsgsLiveGdiObjects(), before);
}

TEST(ErrorRecord, HoldsAZeroTerminatedCopyOfAtMost199Characters) {
    std::string longText(500, 'x');
    // Of the 500 characters 199 are kept, and the terminator takes the last of the 200 bytes.
    cError error(longText.c_str());
    EXPECT_EQ(sizeof error.text, 200u);
    EXPECT_EQ(std::strlen(error.text), 199u);
}
