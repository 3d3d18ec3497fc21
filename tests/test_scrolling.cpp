// Scrolling: the scroll bar's requests, the keys the host forwards and the
// mouse wheel, each moving the position, repainting and invalidating.
#include <algorithm>
#include <climits>
#include <string>

#include "Fixture.h"
#include "Parts.h"

namespace {

const COLORREF marker = 0x00123456;  // never painted by the control

struct Request {
    enum How { Bar, Key, Wheel } how;
    int code;   // scroll-bar request or virtual key
    int value;  // thumb position or wheel distance
};

Request Bar(int code, int thumb = 0) { return {Request::Bar, code, thumb}; }
Request Key(int virtualKey) { return {Request::Key, virtualKey, 0}; }
Request Wheel(int distance) { return {Request::Wheel, 0, distance}; }

std::string Describe(const Request& r) {
    const char* how[] = {"bar", "key", "wheel"};
    return std::string(how[r.how]) + " " + std::to_string(r.code) + " " + std::to_string(r.value);
}

}  // namespace

class Scrolling : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Shown, so that invalidation leaves an update region to look at.
        ShowWindow(parent, SW_SHOWNA);
        PumpMessages();
    }
    // Messages of `lines` lines each until the list is at least `height` tall.
    void FillTo(int height, int lines = 3) {
        int s = AddStyle();
        std::string body;
        for (int i = 0; i < lines; ++i) body += "wiersz\n";
        while (control->totalHeight < height) control->AddMessage("Ala:", body.c_str(), s);
    }
    int End() const { return control->totalHeight - ClientHeight(); }
    void Send(const Request& r) {
        switch (r.how) {
            case Request::Bar:
                SendMessageA(control->hwnd, WM_VSCROLL, MAKEWPARAM(r.code, r.value), 0);
                break;
            case Request::Key:
                EXPECT_EQ(control->OnKeyDown(r.code, 0), 0);
                break;
            case Request::Wheel:
                control->ScrollByWheel(r.value);
                break;
        }
    }
    // Starts at `position` with a marked back buffer and a valid window.
    void StartAt(int position) {
        control->ScrollTo(position);
        ASSERT_EQ(ScrollPos(), position);
        SetPixel(control->Parts().view.BackBufferDC(), 0, 0, marker);
        ValidateRect(control->hwnd, nullptr);
    }
    bool Repainted() const { return BackPixel(0, 0) != marker; }
    bool WhollyInvalid() const {
        RECT update;
        if (!GetUpdateRect(control->hwnd, &update, FALSE)) return false;
        return update.left == 0 && update.top == 0 && update.right == ClientWidth() &&
               update.bottom == ClientHeight();
    }
};

TEST_F(Scrolling, RequestsMoveByTheirTables) {
    FillTo(3000);
    const int ch = ClientHeight(), end = End(), mid = 1000;
    ASSERT_GT(end, mid + ch + 50);
    struct Case {
        Request request;
        int start;
        int expected;
    };
    const Case cases[] = {
        {Bar(SB_LINEUP), mid, mid - 50},
        {Bar(SB_LINEUP), 30, 0},
        {Bar(SB_LINEUP), 0, 0},
        {Bar(SB_LINEDOWN), mid, mid + 50},
        {Bar(SB_LINEDOWN), end - 20, end},
        {Bar(SB_PAGEUP), mid, mid - ch},
        {Bar(SB_PAGEUP), 100, 0},
        {Bar(SB_PAGEDOWN), mid, mid + ch},
        {Bar(SB_PAGEDOWN), end - 10, end},  // the last page stays at the end
        {Bar(SB_THUMBTRACK, 1234), mid, 1234},
        {Bar(SB_THUMBPOSITION, 777), mid, 777},
        {Bar(SB_THUMBTRACK, end + 300), mid, end},
        {Bar(SB_TOP), mid, 0},
        {Bar(SB_BOTTOM), mid, end},  // the range's maximum, clamped to the last page
        {Bar(SB_ENDSCROLL), mid, mid},
        {Key(VK_PRIOR), mid, mid - ch},
        {Key(VK_PRIOR), 100, 0},
        {Key(VK_NEXT), mid, mid + ch},
        {Key(VK_NEXT), end - 10, end},
        {Key(VK_END), mid, end},
        {Key(VK_HOME), mid, 0},
        {Key(VK_UP), mid, mid - 50},
        {Key(VK_UP), 0, 0},
        {Key(VK_DOWN), mid, mid + 50},
        {Key(VK_DOWN), end, end},
        {Key(VK_LEFT), mid, mid},  // other keys keep the position
        {Key(VK_RIGHT), mid, mid},
        {Key(VK_RETURN), mid, mid},
        {Key('A'), mid, mid},
        {Key(VK_F5), mid, mid},
        {Wheel(120), mid, mid - 50},
        {Wheel(1200), mid, mid - 50},  // one step, whatever the distance
        {Wheel(1), mid, mid - 50},
        {Wheel(-120), mid, mid + 50},
        {Wheel(0), mid, mid + 50},  // no distance scrolls down
        {Wheel(120), 20, 0},
        {Wheel(-120), end, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.request) + " from " + std::to_string(c.start));
        StartAt(c.start);
        Send(c.request);
        EXPECT_EQ(ScrollPos(), c.expected);
        EXPECT_TRUE(Repainted());
        EXPECT_TRUE(WhollyInvalid());
    }
}

TEST_F(Scrolling, TheCKeyWithoutCtrlDoesNothing) {
    FillTo(3000);
    ASSERT_GE(GetKeyState(VK_CONTROL), 0);
    StartAt(1000);
    Send(Key('C'));
    EXPECT_EQ(ScrollPos(), 1000);
    EXPECT_FALSE(Repainted());
    EXPECT_FALSE(WhollyInvalid());
}

TEST_F(Scrolling, EmptyListStaysAtTheTop) {
    const Request requests[] = {
        Bar(SB_LINEUP),    Bar(SB_LINEDOWN),      Bar(SB_PAGEUP),     Bar(SB_PAGEDOWN),
        Bar(SB_THUMBTRACK, 500), Bar(SB_THUMBPOSITION, 500), Bar(SB_TOP), Bar(SB_BOTTOM),
        Bar(SB_ENDSCROLL), Key(VK_PRIOR), Key(VK_NEXT), Key(VK_END), Key(VK_HOME), Key(VK_UP),
        Key(VK_DOWN),      Key(VK_LEFT),          Wheel(120),         Wheel(-120),
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(Describe(r));
        StartAt(0);
        Send(r);
        EXPECT_EQ(ScrollPos(), 0);
        EXPECT_TRUE(Repainted());
    }
    EXPECT_EQ(control->totalHeight, 0);
}

TEST_F(Scrolling, ThumbReachesPositionsBeyondSixteenBits) {
    // The request carries the low 16 bits; the rest is the position in the
    // list nearest to the scroll bar's track position (here the current
    // one) with those bits.
    FillTo(150000, 400);
    const int end = End();
    ASSERT_GT(end, 0x20000 + 1000);
    struct Case {
        int start;
        int target;
    };
    const Case cases[] = {
        {69000, 70000},
        {65600, 65500},    // across 0x10000 downwards
        {65500, 65600},    // and upwards
        {131000, 131100},  // across 0x20000
        {end - 100, end},  // dragged to the end
        {1000, 500},
        // The nearest value with the field's bits would lie past the end of
        // the list: the position is the one inside it.
        {end, end - 40000},
    };
    for (int code : {SB_THUMBTRACK, SB_THUMBPOSITION}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(code) + ": " + std::to_string(c.start) + " to " +
                         std::to_string(c.target));
            StartAt(c.start);
            Send(Bar(code, c.target & 0xFFFF));
            EXPECT_EQ(ScrollPos(), c.target);
            EXPECT_TRUE(Repainted());
        }
    }
}

namespace {

int framePaints = 0;
WNDPROC controlProc = nullptr;

LRESULT CALLBACK CountingFramePaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCPAINT) ++framePaints;
    return CallWindowProcA(controlProc, window, message, wParam, lParam);
}

struct Thumb {
    int top, bottom;
    bool operator==(const Thumb& o) const { return top == o.top && bottom == o.bottom; }
};

Thumb ThumbOf(HWND window) {
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    GetScrollBarInfo(window, OBJID_VSCROLL, &info);
    return {info.xyThumbTop, info.xyThumbBottom};
}

}  // namespace

// The bar is drawn again only with a paint, and only when what it shows
// changed; a thumb that moves or shrinks on screen is always drawn again.
TEST_F(Scrolling, ScrollBarIsDrawnAgainWheneverItsThumbChanges) {
    int s = AddStyle();
    controlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingFramePaints)));
    UpdateWindow(control->hwnd);
    Thumb shown = ThumbOf(control->hwnd);
    int changes = 0, skipped = 0;
    auto check = [&](const std::string& step) {
        framePaints = 0;
        UpdateWindow(control->hwnd);
        Thumb now = ThumbOf(control->hwnd);
        if (!(now == shown)) {
            ++changes;
            EXPECT_GT(framePaints, 0) << step << ": the thumb moved but the bar was not drawn";
        } else if (framePaints == 0) {
            ++skipped;
        }
        shown = now;
    };
    for (int i = 0; i < 120; ++i) {
        control->AddMessage("Ala:", "jeden dwa trzy", s);
        check("add " + std::to_string(i));
    }
    for (int key : {VK_HOME, VK_NEXT, VK_NEXT, VK_DOWN, VK_END, VK_PRIOR, VK_UP}) {
        control->OnKeyDown(key, 0);
        check("key " + std::to_string(key));
    }
    control->ScrollToBottom();
    check("to the bottom");
    SetWindowLongPtrA(control->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc));
    EXPECT_GT(changes, 5);
    EXPECT_GT(skipped, 5) << "a long list should not redraw its bar for every message";
}

// A width change makes the messages above the view grow or shrink: the
// message at the top of the view stays there at the same fraction of its
// height, a view in the separator above a message stays as far above it, and
// a view at the end stays at the end.
TEST_F(Scrolling, AWidthChangeKeepsTheReadersPlace) {
    int s = AddStyle();
    const std::string words =
        "ala ma kota a kot ma ale i jeszcze troche slow ktore zawijaja sie w wiersze";
    for (int i = 0; i < 40; ++i) control->AddMessage("Ala:", words.substr(0, 20 + i % 50).c_str(), s);
    control->SetSeparator(6, 0x808080);
    Resize(300, 400);
    struct Case {
        const char* name;
        int message;     // the message at the top of the view
        double fraction; // where in it; -1: in the separator above it
    } cases[] = {{"top of a message", 12, 0.0}, {"a third into one", 20, 1.0 / 3},
                 {"near a message's bottom", 25, 0.9}, {"in a separator", 18, -1}};
    for (int width : {180, 420, 300}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", to width " + std::to_string(width));
            Resize(300, 400);
            const cMsg& msg = Msg(c.message);
            int at = c.fraction < 0 ? msg.top - 3 : msg.top + static_cast<int>(c.fraction * msg.height);
            control->ScrollTo(at);
            ASSERT_EQ(ScrollPos(), at);
            Resize(width, 400);
            ASSERT_EQ(control->Parts().store.LaidOutWidth(), ClientWidth());
            const cMsg& after = Msg(c.message);
            int expected = c.fraction < 0 ? after.top - 3
                                          : after.top + static_cast<int>(c.fraction * after.height + 0.5);
            EXPECT_NEAR(ScrollPos(), expected, 1);
        }
        // At the end it stays at the end.
        Resize(300, 400);
        control->ScrollToBottom();
        Resize(width, 400);
        EXPECT_EQ(ScrollPos(), End()) << "width " << width;
        EXPECT_TRUE(control->IsScrolledToBottom());
    }
}

// What a width change keeps is what IsScrolledToBottom() tells the host
// before it: the end of a list scrolled to its end, otherwise the message at
// the top of the view. A list that fits its window is not scrolled to its
// end: it keeps its first message at the top, whatever the width does.
TEST_F(Scrolling, AWidthChangeKeepsWhatIsScrolledToBottomTells) {
    struct Case {
        const char* name;
        int messages;
        int from;         // the width before
        int width;        // ...and after
        bool fitsBefore;  // the list fits its window at `from`
        bool fitsAfter;   // ...and at `width`
        // Where the view stands before: -1 the end, otherwise the message
        // at its top (a third into it).
        int topMessage;
    } cases[] = {
        {"a fitting list narrowed past its window", 5, 300, 80, true, false, 0},
        {"a fitting list narrowed, still fitting", 5, 300, 200, true, true, 0},
        {"a fitting list widened", 5, 300, 420, true, true, 0},
        {"a list scrolled to its end, narrowed", 40, 300, 180, false, false, -1},
        {"a list scrolled to its end, widened", 40, 300, 420, false, false, -1},
        {"a list scrolled to its end, widened until it fits", 5, 100, 420, false, true, -1},
        {"a list scrolled to the middle, narrowed", 40, 300, 180, false, false, 20},
        {"a list scrolled to the middle, widened", 40, 300, 420, false, false, 20},
    };
    const std::string words = "ala ma kota a kot ma ale i jeszcze troche slow";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destroy();
        Create(c.from, 400);
        const int s = AddStyle();
        for (int i = 0; i < c.messages; ++i) control->AddMessage("Ala:", words.c_str(), s);
        // A window height between the list's heights at the two widths, or
        // above or below both, as the case wants.
        Resize(c.width, 400);
        const int after = control->totalHeight;
        Resize(c.from, 400);
        const int before = control->totalHeight;
        const int low = std::max(c.fitsBefore ? before : 0, c.fitsAfter ? after : 0);
        const int high = std::min(c.fitsBefore ? INT_MAX : before, c.fitsAfter ? INT_MAX : after);
        ASSERT_LT(low, high) << before << " and " << after << " px tall";
        const int height = high == INT_MAX ? low + 100 : low == 0 ? std::min(400, high / 2) : low + (high - low) / 2;
        Resize(c.from, height);

        if (c.topMessage < 0) {
            control->ScrollToBottom();
        } else if (!c.fitsBefore) {
            control->ScrollTo(Msg(c.topMessage).top + Msg(c.topMessage).height / 3);
        }
        const int top = c.topMessage < 0 ? -1 : control->FirstMessageReaching(ScrollPos());
        const double fraction =
            top < 0 ? 0 : static_cast<double>(ScrollPos() - Msg(top).top) / Msg(top).height;
        const bool atEnd = control->IsScrolledToBottom();
        EXPECT_EQ(atEnd, c.topMessage < 0);

        Resize(c.width, ClientHeight());
        ASSERT_EQ(control->totalHeight, after);
        if (atEnd) {
            EXPECT_EQ(ScrollPos(), std::max(End(), 0));
        } else {
            const cMsg& msg = Msg(top);
            EXPECT_NEAR(ScrollPos(), msg.top + static_cast<int>(fraction * msg.height + 0.5), 1)
                << "message " << top << " stays at the top";
        }
        EXPECT_EQ(control->IsScrolledToBottom(), atEnd && !c.fitsAfter);
    }
}
