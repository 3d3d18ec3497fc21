// Hostile hosts and input: messages sent from other threads while the list
// is laid out, host pictures that change the list while it is painted, host
// callbacks that throw, windows larger than the screen, and sizes and heights
// at the ends of their ranges.
#include <windows.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

// A hidden window of the GUI thread that other threads send WM_APP to; its
// handler runs whatever the test put in `onSent`.
std::function<void()> onSent;
std::atomic<int> sentHandled{0};

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        if (onSent) onSent();
        ++sentHandled;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeReceiver() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA receiver = {};
        receiver.lpfnWndProc = ReceiverProc;
        receiver.hInstance = GetModuleHandleA(nullptr);
        receiver.lpszClassName = "ListMsgsTestReceiver";
        RegisterClassA(&receiver);
        registered = true;
    }
    return CreateWindowA("ListMsgsTestReceiver", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// True once a message sent by another thread waits for this one; GetQueueStatus
// runs nothing.
bool WaitForPendingSend() {
    for (int i = 0; i < 2000; ++i) {
        if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) return true;
        Sleep(1);
    }
    return false;
}

// Pumps until `done` is set (bounded).
bool PumpUntil(const std::atomic<bool>& done) {
    for (int i = 0; i < 5000 && !done; ++i) {
        PumpMessages();
        if (!done) Sleep(1);
    }
    PumpMessages();
    return done;
}

const char* const kBodies[] = {
    "Ala ma kota, a kot ma <b>Alę</b> i <i>jeszcze</i> coś",
    "bardzo_długie_słowo_które_trzeba_pociąć_na_kawałki_bo_nie_mieści_się_w_wierszu_wcale",
    "<a http://example.com/x>link do strony</a> i tekst za nim <smile> koniec",
    "wiersz\ndrugi wiersz\n\ntrzeci   ze   spacjami",
};

class Hostile : public ControlTest {
public:
    using ControlTest::control;
    using ControlTest::AddStyle;
    void SetUp() override {
        Create(233, 400);
        Prepare();
    }
    void Prepare() {
        style = AddStyle();
        control->RegisterEmoticon("smile", RecordingPicture, 1, 4, 19, 19);
    }
    void AddSamples(int count) {
        for (int i = 0; i < count; ++i)
            control->AddMessage("Zosia:", kBodies[i % (sizeof kBodies / sizeof kBodies[0])], style);
    }
    void MoveTo(int width, int height) {
        RECT area = {0, 0, width, height};
        control->Move(&area);
    }
    void ExpectSound(const std::string& what) {
        EXPECT_EQ(StoreProblem(*control), "") << what;
        if (!control->hwnd) return;
        // A changed style is laid out at the next size change, as a host makes one.
        if (control->Parts().store.LayoutInputsChanged())
            SendMessageA(control->hwnd, WM_SIZE, 0, MAKELPARAM(ClientWidth(), ClientHeight()));
        EXPECT_EQ(LayoutProblem(*control), "") << what;
        EXPECT_EQ(control->Parts().view.BackBufferWidth(), std::min(ClientWidth(), GetSystemMetrics(SM_CXVIRTUALSCREEN)))
            << what;
        EXPECT_EQ(control->Parts().view.BackBufferHeight(), std::min(ClientHeight(), GetSystemMetrics(SM_CYVIRTUALSCREEN)))
            << what;
        EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control))
            << what << ": the back buffer differs from a whole repaint";
    }
    int style = 0;
};

// What a host does when another thread's message reaches it.
struct ReentrantCase {
    const char* name;
    std::function<void(cListMsgs&, int style)> action;
};

std::vector<ReentrantCase> ReentrantActions() {
    return {
        {"adds 2000 messages",
         [](cListMsgs& c, int s) {
             for (int i = 0; i < 2000; ++i) c.AddMessage("Michał:", kBodies[i % 4], s);
         }},
        {"resizes to 103 pixels",
         [](cListMsgs& c, int) {
             RECT area = {0, 0, 103, 300};
             c.Move(&area);
         }},
        {"scrolls to the top", [](cListMsgs& c, int) { c.ScrollTo(0); }},
        {"selects a word",
         [](cListMsgs& c, int) {
             SendMessageA(c.hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(60, 40));
         }},
        {"changes a style",
         [](cListMsgs& c, int s) {
             c.GetStyle(s)->SetMargins(9, 2, 14, 5);
             c.GetStyle(s)->SetGap(7);
         }},
        {"destroys the control's window", [](cListMsgs& c, int) { DestroyWindow(c.hwnd); }},
    };
}

}  // namespace

// Another thread sends the host a message while the GUI thread lays the list
// out for a new width: the look into the queue that the pass makes must not
// run the handler in the middle of the pass. It runs after, and the list
// ends laid out for the window's latest width.
TEST_F(Hostile, MessagesSentDuringARelayoutWaitForThePassToEnd) {
    for (const ReentrantCase& c : ReentrantActions()) {
        SCOPED_TRACE(c.name);
        Destroy();
        Create(233, 400);
        Prepare();
        AddSamples(64);
        HWND receiver = MakeReceiver();
        ASSERT_NE(receiver, nullptr);
        onSent = [&] { c.action(*control, style); };
        sentHandled = 0;
        std::atomic<bool> done{false};
        std::thread sender([&] {
            SendMessageA(receiver, WM_APP, 0, 0);
            done = true;
        });
        ASSERT_TRUE(WaitForPendingSend());
        MoveTo(483, 400);
        EXPECT_EQ(sentHandled, 0) << "the handler ran inside the re-layout";
        EXPECT_EQ(control->Parts().store.LaidOutWidth(), ClientWidth());
        EXPECT_TRUE(PumpUntil(done));
        sender.join();
        EXPECT_EQ(sentHandled, 1);
        onSent = nullptr;
        DestroyWindow(receiver);
        ExpectSound(c.name);
    }
}

// Three threads each send a burst of adds while the GUI thread keeps
// resizing and pumping.
TEST_F(Hostile, SeveralSendingThreadsDuringResizes) {
    AddSamples(64);
    HWND receiver = MakeReceiver();
    ASSERT_NE(receiver, nullptr);
    onSent = [&] {
        for (int i = 0; i < 300; ++i) control->AddMessage("Ola:", kBodies[i % 4], style);
    };
    sentHandled = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&] {
            for (int k = 0; k < 3; ++k) SendMessageA(receiver, WM_APP, 0, 0);
            ++finished;
        });
    const int widths[] = {233, 483, 103, 300, 150, 640};
    for (int round = 0; finished < 3 && round < 20000; ++round) {
        MoveTo(widths[round % 6], 380 + round % 40);
        ASSERT_EQ(StoreProblem(*control), "") << "round " << round;
        if (round % 3 == 0) PumpMessages();
    }
    for (std::thread& sender : senders) sender.join();
    PumpMessages();
    onSent = nullptr;
    DestroyWindow(receiver);
    EXPECT_EQ(sentHandled, 9);
    EXPECT_EQ(control->messages.size(), 64u + 9 * 300);
    ExpectSound("after the bursts");
}

namespace {

// An animated emoticon whose picture, once armed, runs a host action from
// inside the control's paint, after drawing itself.
std::function<void()> fromPicture;
void ReentrantPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    RecordingPicture(dc, rect, picture, frame);
    if (!fromPicture) return;
    std::function<void()> action = fromPicture;
    fromPicture = nullptr;
    action();
}

}  // namespace

// The host's picture function changes the list while the control paints: the
// paint stops and starts again (or leaves it to the nested repaint), so the
// picture ends as a whole repaint of the list as it now stands, and nothing
// is read through a stale reference.
TEST_F(Hostile, PicturesThatChangeTheListWhileItIsPainted) {
    struct Trigger {
        const char* name;
        std::function<void(Hostile&)> run;
    };
    const Trigger triggers[] = {
        {"RedrawBackBuffer", [](Hostile& t) { t.control->RedrawBackBuffer(); }},
        {"a size change", [](Hostile& t) { t.MoveTo(260, 390); }},
        {"an animation tick", [](Hostile& t) { t.control->OnTimer(); }},
        {"an append", [](Hostile& t) { t.control->AddMessage("Jan:", "<hook> nowa", t.style); }},
        {"a scroll", [](Hostile& t) { t.control->ScrollTo(40); }},
        {"a find's step to a match above", [](Hostile& t) {
             t.control->FindAll("a", 0);
             t.control->FindNext(false);
         }},
    };
    for (const Trigger& trigger : triggers) {
        for (const ReentrantCase& c : ReentrantActions()) {
            SCOPED_TRACE(std::string(trigger.name) + " while the picture " + c.name);
            Destroy();
            Create(233, 400);
            Prepare();
            control->RegisterEmoticon("hook", ReentrantPicture, 2, 5, 24, 24);
            AddSamples(6);
            for (int i = 0; i < 6; ++i) control->AddMessage("Ala:", "<hook> a <hook> b <hook>", style);
            control->ScrollToBottom();
            fromPicture = [&] { c.action(*control, style); };
            trigger.run(*this);
            bool fired = !fromPicture;
            fromPicture = nullptr;
            EXPECT_TRUE(fired) << "the picture was never drawn";
            PumpMessages();
            ExpectSound(c.name);
        }
    }
}

// A link callback that throws: the exception ends at the window procedure,
// not in the system's frames, and the control goes on working.
TEST_F(Hostile, AThrowingLinkCallbackStopsAtTheWindowProcedure) {
    control->linkCallback = [](std::string*) { throw std::runtime_error("host failure"); };
    control->AddMessage("Jan:", "<a cel>link</a>", style);
    const cMsg& msg = control->messages[0];
    int link = FindItem(msg, "link");
    const cMsgItem& item = msg.items[static_cast<size_t>(link)];
    LPARAM at = MAKELPARAM(msg.bodyRect.left + item.x + 2, msg.top + msg.bodyRect.top + item.y + 2);
    bool escaped = false;
    try {
        SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(control->hwnd, WM_LBUTTONUP, 0, at);
    } catch (...) {
        escaped = true;
    }
    EXPECT_FALSE(escaped);
    EXPECT_EQ(control->pressedLinkMsg, -1);
    EXPECT_EQ(control->AddMessage("Ola:", "dalej", style), 0);
    ExpectSound("after the throwing callback");
}

namespace {
bool throwFromPicture = false;
void ThrowingPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    RecordingPicture(dc, rect, picture, frame);
    if (throwFromPicture) {
        throwFromPicture = false;
        throw std::runtime_error("picture failure");
    }
}
}  // namespace

// A picture that throws in the middle of a whole repaint leaves the back
// buffer's DC with the font it had: a style font left selected there could
// not be deleted when the style replaces it.
TEST_F(Hostile, APictureThatThrowsLeavesTheBackBufferWithItsFont) {
    control->RegisterEmoticon("boom", ThrowingPicture, 2, 5, 24, 24);
    AddSamples(3);
    control->AddMessage("Ala:", "<b>pogrubione</b> <boom> i dalej", style);
    ASSERT_NE(control->Parts().view.BackBufferDC(), nullptr);
    const HGDIOBJ before = GetCurrentObject(control->Parts().view.BackBufferDC(), OBJ_FONT);
    throwFromPicture = true;
    bool thrown = false;
    try {
        control->RedrawBackBuffer();
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    throwFromPicture = false;
    ASSERT_TRUE(thrown) << "the picture was never drawn";
    EXPECT_EQ(GetCurrentObject(control->Parts().view.BackBufferDC(), OBJ_FONT), before);
    control->RedrawBackBuffer();
    ExpectSound("after the throwing picture");
}

namespace {

// Counts the message boxes that show, closing each at once.
struct DialogWatch {
    static HHOOK hook;
    static int shown;
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) {
            char name[32] = {};
            GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
            if (std::strcmp(name, "#32770") == 0) {
                ++shown;
                PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(hook, code, wParam, lParam);
    }
    DialogWatch() {
        shown = 0;
        hook = SetWindowsHookExA(WH_CBT, Proc, nullptr, GetCurrentThreadId());
    }
    ~DialogWatch() { UnhookWindowsHookEx(hook); }
};
HHOOK DialogWatch::hook = nullptr;
int DialogWatch::shown = 0;

// Handles what waits (a paint waiting is only removed by painting) and
// tells whether a quit message was among it.
bool QuitWaiting() {
    MSG msg;
    bool quit = false;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) quit = true;
        DispatchMessageA(&msg);
    }
    return quit;
}

// Paints the control's window now, with its whole client area invalid.
void PaintNow(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    SendMessageA(window, WM_PAINT, 0, 0);
}

}  // namespace

// A window far larger than the screen: the back buffer stays the screen's
// size, and the window neither warns nor closes when it is painted.
TEST_F(Hostile, AWindowLargerThanTheScreenKeepsAScreenSizedBuffer) {
    ShowWindow(parent, SW_SHOWNA);
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    for (int i = 0; i < 40; ++i) control->AddMessage("Jan:", "<smile> wiadomość", style);
    for (SIZE size : {SIZE{32767, 32767}, SIZE{20000, 20000}, SIZE{300, 32767}}) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        DialogWatch watch;
        MoveTo(size.cx, size.cy);
        ASSERT_NE(control->hwnd, nullptr);
        ASSERT_NE(control->backBuffer, nullptr);
        EXPECT_EQ(control->Parts().view.BackBufferWidth(), std::min<int>(ClientWidth(), screenWidth));
        EXPECT_EQ(control->Parts().view.BackBufferHeight(), std::min<int>(ClientHeight(), screenHeight));
        EXPECT_GT(ClientHeight(), screenHeight);
        PaintNow(control->hwnd);
        EXPECT_EQ(DialogWatch::shown, 0);
        EXPECT_NE(control->hwnd, nullptr);
        EXPECT_FALSE(QuitWaiting());
        EXPECT_EQ(StoreProblem(*control), "");
    }
}

// The part of a tall window that the back buffer does not hold (here the
// window stands 20,000 pixels above its parent's top, so that part is what
// shows) is painted straight into the window: every emoticon there once.
TEST_F(Hostile, WhatLiesBeyondTheBufferIsPaintedStraight) {
    ShowWindow(parent, SW_SHOWNA);
    for (int i = 0; i < 700; ++i) control->AddMessage("Jan:", "<smile> wiadomość", style);
    MoveWindow(control->hwnd, 0, -20000, 300, 32767, FALSE);
    ASSERT_EQ(ScrollPos(), 0);
    ASSERT_GT(control->totalHeight, 20400);
    PumpMessages();
    InvalidateRect(control->hwnd, nullptr, FALSE);
    RECT update = {0, 0, 0, 0};
    GetUpdateRect(control->hwnd, &update, FALSE);
    RECT beyond = {0, control->Parts().view.BackBufferHeight(), 300, 32767};
    RECT painted;
    ASSERT_TRUE(IntersectRect(&painted, &update, &beyond)) << "the update lies inside the buffer";
    // Every message that meets the area is drawn whole (clipped to it), and
    // so is the one whose separator reaches into it.
    std::vector<RECT> expected;
    for (const cMsg& msg : control->messages) {
        const cMsgItem& smile = msg.items[2];
        ASSERT_EQ(smile.kind, ItemKind::Emoticon);
        RECT cell = {msg.bodyRect.left + smile.x, msg.top + msg.bodyRect.top + smile.y, 0, 0};
        cell.right = cell.left + 19;
        cell.bottom = cell.top + 19;
        if (msg.top <= painted.bottom && msg.top + msg.height + control->separatorWidth >= painted.top)
            expected.push_back(cell);
    }
    ASSERT_FALSE(expected.empty());
    ClearPictureCalls();
    {
        DialogWatch watch;
        SendMessageA(control->hwnd, WM_PAINT, 0, 0);
        EXPECT_EQ(DialogWatch::shown, 0);
    }
    ASSERT_EQ(PictureCalls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(EqualRect(&PictureCalls()[i].rect, &expected[i])) << "emoticon " << i;
}

// No bitmap could be made: the paint draws straight into the window instead
// of warning and destroying the control.
TEST_F(Hostile, APaintWithoutABitmapDrawsStraightIntoTheWindow) {
    ShowWindow(parent, SW_SHOWNA);
    for (int i = 0; i < 5; ++i) control->AddMessage("Jan:", "<smile> wiadomość", style);
    HBITMAP kept = control->backBuffer;
    const int keptWidth = control->Parts().view.BackBufferWidth(), keptHeight = control->Parts().view.BackBufferHeight();
    control->backBuffer = nullptr;
    control->Parts().view.SetBackBufferSize(0, 0);
    ClearPictureCalls();
    {
        DialogWatch watch;
        PaintNow(control->hwnd);
        EXPECT_EQ(DialogWatch::shown, 0);
    }
    control->backBuffer = kept;
    control->Parts().view.SetBackBufferSize(keptWidth, keptHeight);
    EXPECT_NE(control->hwnd, nullptr);
    EXPECT_FALSE(QuitWaiting());
    EXPECT_EQ(PictureCalls().size(), 5u) << "each message's emoticon drawn into the window";
}

// Emoticons 30,000 pixels tall, each on a line of its own: 72 such messages
// would reach past 2^31 pixels. The list stops at its limit instead of
// wrapping round, and scrolling, hit tests and painting at the end work.
TEST_F(Hostile, TallMessagesStopAtTheListsLimit) {
    control->RegisterEmoticon("tall", RecordingPicture, 3, 1, 20, 30000);
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "<tall>";
    MoveTo(40, 300);
    for (int i = 0; i < 72; ++i) ASSERT_EQ(control->AddMessage("Jan:", body.c_str(), style), 0);
    const int limit = ListMsgsLimits::maxListHeight;
    EXPECT_EQ(control->totalHeight, limit);
    EXPECT_EQ(StoreProblem(*control), "");
    EXPECT_GT(control->messages[1].height, 1000 * 30000) << "a message below the limit is whole";
    EXPECT_EQ(control->messages.back().top, limit);
    EXPECT_EQ(control->messages.back().height, 0);

    int low = 0, high = 0;
    GetScrollRange(control->hwnd, SB_VERT, &low, &high);
    EXPECT_EQ(high, limit - 1);
    EXPECT_EQ(ScrollPos(), limit - ClientHeight());
    EXPECT_TRUE(control->IsScrolledToBottom());
    control->OnKeyDown(VK_HOME, 0);
    EXPECT_EQ(ScrollPos(), 0);
    control->OnKeyDown(VK_END, 0);
    EXPECT_EQ(ScrollPos(), limit - ClientHeight());
    // Presses, moves and double clicks at the ends of the client area.
    for (int y : {-32768, 0, ClientHeight(), 32767}) {
        LPARAM at = MAKELPARAM(10, static_cast<WORD>(static_cast<short>(y)));
        SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(control->hwnd, WM_MOUSEMOVE, MK_LBUTTON, at);
        SendMessageA(control->hwnd, WM_LBUTTONUP, 0, at);
        SendMessageA(control->hwnd, WM_LBUTTONDBLCLK, 0, at);
    }
    control->OnTimer();
    MoveTo(60, 300);
    EXPECT_EQ(StoreProblem(*control), "");
    EXPECT_EQ(control->totalHeight, limit);
}

// Sizes a host may hand over, at the ends of int: each is kept in its range,
// and the control lays out, scrolls, hit-tests, copies and paints with it.
TEST_F(Hostile, HostGivenExtremesAreKeptInTheirRanges) {
    const int size = ListMsgsLimits::maxSize, distance = ListMsgsLimits::maxDistance;
    struct Case {
        const char* name;
        std::function<void(cListMsgs&, int)> set;
        std::function<bool(cListMsgs&, int)> kept;
    };
    const Case cases[] = {
        {"emoticon INT_MAX x INT_MAX",
         [](cListMsgs& c, int) { c.RegisterEmoticon("smile2", RecordingPicture, 1, 2, INT_MAX, INT_MAX); },
         [=](cListMsgs& c, int) { return c.FindEmoticon("smile2")->width == size && c.FindEmoticon("smile2")->height == size; }},
        {"emoticon INT_MIN",
         [](cListMsgs& c, int) { c.RegisterEmoticon("smile2", RecordingPicture, 1, 2, INT_MIN, -5); },
         [](cListMsgs& c, int) { return c.FindEmoticon("smile2")->width == 0 && c.FindEmoticon("smile2")->height == 0; }},
        {"separator INT_MAX", [](cListMsgs& c, int) { c.SetSeparator(INT_MAX, 0x808080); },
         [=](cListMsgs& c, int) { return c.separatorWidth == distance; }},
        {"separator INT_MIN", [](cListMsgs& c, int) { c.SetSeparator(INT_MIN, 0x808080); },
         [=](cListMsgs& c, int) { return c.separatorWidth == -distance; }},
        {"margins INT_MIN", [](cListMsgs& c, int s) { c.GetStyle(s)->SetMargins(INT_MIN, INT_MIN, INT_MIN, INT_MIN); },
         [=](cListMsgs& c, int s) {
             const RECT& m = c.GetStyle(s)->margins;
             return m.left == -distance && m.top == -distance && m.right == -distance && m.bottom == -distance;
         }},
        {"margins INT_MAX", [](cListMsgs& c, int s) { c.GetStyle(s)->SetMargins(INT_MAX, INT_MAX, INT_MAX, INT_MAX); },
         [=](cListMsgs& c, int s) { return c.GetStyle(s)->margins.left == distance; }},
        {"frame INT_MAX", [](cListMsgs& c, int s) { c.GetStyle(s)->SetFrame(INT_MAX, 0); },
         [=](cListMsgs& c, int s) { return c.GetStyle(s)->frameWidth == size; }},
        {"frame -7", [](cListMsgs& c, int s) { c.GetStyle(s)->SetFrame(-7, 0); },
         [](cListMsgs& c, int s) { return c.GetStyle(s)->frameWidth == 0; }},
        {"gap INT_MAX", [](cListMsgs& c, int s) { c.GetStyle(s)->SetGap(INT_MAX); },
         [=](cListMsgs& c, int s) { return c.GetStyle(s)->gap == distance; }},
        {"gap INT_MIN", [](cListMsgs& c, int s) { c.GetStyle(s)->SetGap(INT_MIN); },
         [=](cListMsgs& c, int s) { return c.GetStyle(s)->gap == -distance; }},
        {"font height INT_MIN",
         [](cListMsgs& c, int s) {
             LOGFONTA font = BodyLogFont();
             font.lfHeight = INT_MIN;
             font.lfWidth = INT_MAX;
             c.GetStyle(s)->SetTextFonts(&font, 0);
             c.GetStyle(s)->SetTitleFont(&font, 0);
         },
         [=](cListMsgs& c, int s) {
             LOGFONTA got = {};
             GetObjectA(c.GetStyle(s)->fontRegular, sizeof got, &got);
             return got.lfHeight == -distance && got.lfWidth == distance;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        Destroy();
        Create(233, 400);
        Prepare();
        c.set(*control, style);
        if (!control->FindEmoticon("smile2")) control->RegisterEmoticon("smile2", RecordingPicture, 1, 2, 20, 20);
        EXPECT_TRUE(c.kept(*control, style));
        // Glyphs 32767 pixels tall take Wine a minute to draw: the font's
        // range is checked, not drawn with.
        if (std::string(c.name).find("font") != std::string::npos) continue;
        for (int i = 0; i < 4; ++i)
            control->AddMessage("Jan:", "tekst <smile2> i <a x>link</a> bardzo_długie_słowo_do_cięcia", style);
        for (SIZE size2 : {SIZE{0, 0}, SIZE{50, 300}, SIZE{32767, 400}, SIZE{233, 0}, SIZE{233, 400}}) {
            MoveTo(size2.cx, size2.cy);
            ASSERT_EQ(StoreProblem(*control), "") << size2.cx << " x " << size2.cy;
            for (WPARAM key : {VK_END, VK_PRIOR, VK_HOME, VK_NEXT, VK_DOWN}) control->OnKeyDown(key, 0);
            control->ScrollByWheel(120);
            for (POINT at : {POINT{-32768, -32768}, POINT{30, 5}, POINT{40, 200}, POINT{32767, 32767}}) {
                LPARAM point = MAKELPARAM(static_cast<WORD>(static_cast<short>(at.x)),
                                          static_cast<WORD>(static_cast<short>(at.y)));
                SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
                SendMessageA(control->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
                SendMessageA(control->hwnd, WM_MOUSEMOVE, MK_LBUTTON, point);
                SendMessageA(control->hwnd, WM_LBUTTONUP, 0, point);
                SendMessageA(control->hwnd, WM_LBUTTONDBLCLK, 0, point);
            }
            std::string text;
            control->GetSelectedText(text);
            control->OnTimer();
            PaintNow(control->hwnd);
            EXPECT_EQ(StoreProblem(*control), "");
        }
    }
}

// The demo gives the control a height of 0 below 100 pixels: a list shown to
// its end there still says so.
TEST_F(Hostile, AListOfHeightZeroKnowsItIsAtItsEnd) {
    MoveTo(233, 0);
    for (int i = 0; i < 5; ++i) control->AddMessage("Jan:", kBodies[i % 4], style);
    EXPECT_EQ(ScrollPos(), control->totalHeight - 1);
    EXPECT_TRUE(control->IsScrolledToBottom());
    control->ScrollTo(0);
    EXPECT_FALSE(control->IsScrolledToBottom());
    control->ScrollToBottom();
    EXPECT_TRUE(control->IsScrolledToBottom());
    // An empty list of height 0 is at its end, as it was.
    Destroy();
    Create(233, 400);
    Prepare();
    MoveTo(233, 0);
    EXPECT_TRUE(control->IsScrolledToBottom());
}

// Messages that draw outside their own box (a negative top margin puts the
// header above it; a message at the list's limit has height 0 and still a
// frame): painting part of the view must still give what a whole repaint
// gives there.
TEST_F(Hostile, MessagesDrawnOutsideTheirBoxesArePaintedAsAWholeRepaint) {
    struct Case {
        const char* name;
        std::function<void(Hostile&)> build;
    };
    const Case cases[] = {
        {"a header lifted into the buffer's rows from below them",
         [](Hostile& t) {
             t.MoveTo(300, 2000);
             int lifted = t.control->AddStyle();
             t.control->GetStyle(lifted)->SetMargins(3, -800, 3, 3);
             std::string lines;
             for (int i = 0; i < 100; ++i) lines += "wiersz\n";
             t.control->AddMessage("Ala:", lines.c_str(), t.style);
             t.control->AddMessage("Ola:", "druga", lifted);
             t.control->RedrawBackBuffer();
         }},
        {"an appended message drawn above its box",
         [](Hostile& t) {
             int lifted = t.control->AddStyle();
             t.control->GetStyle(lifted)->SetMargins(3, -40, 3, 3);
             std::string lines;
             for (int i = 0; i < 60; ++i) lines += "wiersz\n";
             t.control->AddMessage("Ala:", lines.c_str(), t.style);
             t.control->AddMessage("Ola:", "druga\ntrzecia\nczwarta", lifted);
         }},
        {"a time taller than its title, appended",
         [](Hostile& t) {
             int tiny = t.AddStyle();
             LOGFONTA title = TitleLogFont();
             title.lfHeight = 1;
             t.control->GetStyle(tiny)->SetTitleFont(&title, 0);
             LOGFONTA time = BodyLogFont();
             time.lfHeight = 30;
             t.control->GetStyle(tiny)->SetTimeFont(&time, 0x0000FF);
             t.control->GetStyle(tiny)->SetMargins(0, 0, 0, 0);
             std::string lines;
             for (int i = 0; i < 60; ++i) lines += "wiersz\n";
             t.control->AddMessage("Ala:", lines.c_str(), t.style);
             t.control->AddMessage("Ola:", "druga", tiny);
         }},
        {"a framed message at the list's limit",
         [](Hostile& t) {
             t.MoveTo(245, 769);
             t.control->RegisterEmoticon("giant", RecordingPicture, 0, 1, INT_MAX, INT_MAX);
             std::string giants;
             for (int i = 0; i < 33000; ++i) giants += "<giant>";
             int framed = t.control->AddStyle();
             t.control->GetStyle(framed)->SetFrame(5, 0);
             t.control->AddMessage("Ala:", giants.c_str(), t.style);
             t.control->AddMessage("Ola:", "druga", framed);
             t.control->RedrawBackBuffer();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destroy();
        Create(300, 400);
        Prepare();
        c.build(*this);
        EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));
    }
}
