// A selection drag held above or below the list (scrolling it when the host
// asks for it), and Shift+click extending a selection. The drag's timer is
// driven by sending its WM_TIMER: nothing here waits.
#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

using Range = std::pair<int, int>;
const Range none = {-1, -1};

// Element indexes of this body: 0 title, 1 time, 2 alpha, 3 space, 4 beta,
// 5 space, 6 gamma, 7 line break, 8 delta, 9 space, 10 epsilon.
const char* const twoLines = "alpha beta gamma\ndelta epsilon";

struct Word {
    int msg, item;
};

}  // namespace

class DragScroll : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }

    void Fill(int count) {
        for (int i = 0; i < count; ++i) control->AddMessage("Ala:", twoLines, style);
    }
    int Count() const { return static_cast<int>(control->messages.size()); }
    int Last() const { return Count() - 1; }
    int MaxPos() const { return control->totalHeight - ClientHeight(); }

    // The middle of a word, in client coordinates at the current position.
    POINT At(Word w) {
        const cMsg& msg = Msg(w.msg);
        const cMsgItem& item = msg.items.at(w.item);
        return {msg.bodyRect.left + item.x + item.cx / 2, msg.top + msg.bodyRect.top + item.y + item.cy / 2 - ScrollPos()};
    }
    // `distance` pixels below the client's last row, or above its first.
    POINT Below(int x, int distance) { return {x, ClientHeight() - 1 + distance}; }
    POINT Above(int x, int distance) { return {x, -distance}; }

    void Send(UINT message, POINT p, WPARAM keys) { SendMessageA(control->hwnd, message, keys, MAKELPARAM(p.x, p.y)); }
    void Down(POINT p, bool shift = false) { Send(WM_LBUTTONDOWN, p, MK_LBUTTON | (shift ? MK_SHIFT : 0)); }
    void MoveTo(POINT p, bool shift = false) { Send(WM_MOUSEMOVE, p, MK_LBUTTON | (shift ? MK_SHIFT : 0)); }
    void Up(POINT p) { Send(WM_LBUTTONUP, p, 0); }
    void Tick() { SendMessageA(control->hwnd, WM_TIMER, cPointerInput::kDragScrollTimer, 0); }
    bool Scrolling() const { return control->Parts().pointer.DragScrolling(); }
    int Step(int distance) {
        return cPointerInput::DragScrollStep(distance, ClientHeight(), control->Dpi());
    }

    std::vector<Range> Ranges() {
        std::vector<Range> out;
        for (const cMsg& msg : control->messages) out.push_back({msg.selFirst, msg.selLast});
        return out;
    }
    Range Whole(int m) { return {0, Msg(m).ItemCount() - 1}; }

    int style = 0;
};

// The speed: at least a pixel a tick, growing with the distance, a page a
// second from the full-speed distance on.
TEST_F(DragScroll, TheStepGrowsWithTheDistanceUpToAPageASecond) {
    const int full = MulDiv(cPointerInput::kDragScrollFullSpeedDistance, control->Dpi(), 96);
    const int distances[] = {1, full / 10, full / 4, full / 2, full, 2 * full, 10 * full};
    int previous = 0;
    for (int d : distances) {
        const int step = Step(d);
        EXPECT_GE(step, 1) << d;
        EXPECT_GE(step, previous) << d;
        previous = step;
    }
    EXPECT_LT(Step(full / 10), Step(full / 2));
    EXPECT_LT(Step(full / 2), Step(full));
    EXPECT_EQ(Step(2 * full), Step(full));
    EXPECT_EQ(Step(10 * full), Step(full));
    const int perSecond = Step(full) * 1000 / static_cast<int>(cPointerInput::kDragScrollPeriod);
    EXPECT_GE(perSecond, ClientHeight() * 9 / 10);
    EXPECT_LE(perSecond, ClientHeight() * 11 / 10);
}

// Held still below or above the list: each tick of the drag's timer scrolls
// one step toward the pointer, and the selection takes in what came into
// view, as a move to the same point would.
TEST_F(DragScroll, HeldOutsideScrollsOneStepATickAndExtendsTheSelection) {
    Fill(60);
    ASSERT_GT(MaxPos(), 3 * ClientHeight());
    control->autoScrollWhileDragging = true;
    struct Case {
        const char* name;
        bool below;
        int distance;
    };
    const Case cases[] = {
        {"just below", true, 1},  {"below", true, 30},  {"far below", true, 100},  {"very far below", true, 400},
        {"just above", false, 1}, {"above", false, 30}, {"far above", false, 100}, {"very far above", false, 400},
    };
    const int ticks = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start where the list has room for every tick.
        control->ScrollTo(c.below ? 0 : MaxPos());
        const int start = ScrollPos();
        const int anchor = c.below ? 0 : Last();
        const POINT press = At({anchor, 4});
        const POINT held = c.below ? Below(press.x, c.distance) : Above(press.x, c.distance);
        Down(press);
        MoveTo(held);
        EXPECT_EQ(ScrollPos(), start) << "a move alone does not scroll";
        EXPECT_TRUE(Scrolling());
        const int before = control->selLastMsg;
        const int step = Step(c.distance);
        for (int t = 1; t <= ticks; ++t) {
            Tick();
            EXPECT_EQ(ScrollPos(), c.below ? start + t * step : start - t * step) << "tick " << t;
        }
        // What came in is selected: a move to the held point changes nothing.
        const std::vector<Range> ticked = Ranges();
        const int reached = control->selLastMsg;
        MoveTo(held);
        EXPECT_EQ(Ranges(), ticked);
        EXPECT_EQ(control->selLastMsg, reached);
        const int pointerMsg = control->MessageAt(held.y + ScrollPos());
        ASSERT_GE(pointerMsg, 0);
        EXPECT_EQ(reached, pointerMsg);
        if (ticks * step > Msg(1).height) {
            EXPECT_NE(reached, before);
        }
        if (c.below) {
            EXPECT_EQ(Msg(anchor).selFirst, 4);
            for (int m = anchor + 1; m < reached; ++m) EXPECT_EQ(Ranges()[m], Whole(m)) << m;
        } else {
            EXPECT_EQ(Msg(anchor).selLast, 4);
            for (int m = reached + 1; m < anchor; ++m) EXPECT_EQ(Ranges()[m], Whole(m)) << m;
        }
        Up(held);
        EXPECT_FALSE(Scrolling());
        EXPECT_EQ(control->selFirstMsg, c.below ? anchor : reached);
        EXPECT_EQ(control->selLastMsg, c.below ? reached : anchor);
    }
}

// Where the pointer is held decides the speed: farther out, bigger steps.
TEST_F(DragScroll, FartherOutScrollsFaster) {
    Fill(30);
    control->autoScrollWhileDragging = true;
    const int full = MulDiv(cPointerInput::kDragScrollFullSpeedDistance, control->Dpi(), 96);
    std::vector<int> moved;
    for (int d : {full / 10, full / 2, full}) {
        control->ScrollTo(0);
        const POINT press = At({0, 4});
        Down(press);
        MoveTo(Below(press.x, d));
        for (int t = 0; t < 4; ++t) Tick();
        moved.push_back(ScrollPos());
        Up(Below(press.x, d));
    }
    EXPECT_GT(moved[0], 0);
    EXPECT_LT(moved[0], moved[1]);
    EXPECT_LT(moved[1], moved[2]);
}

// The scrolling ends at either end of the list (the selection reaching its
// first or last element), on the release, on the capture's loss and when
// the pointer comes back over the list. A tick of the drag's timer that is
// not scrolling ticks the list's animation, as every other timer does.
TEST_F(DragScroll, StopsAtTheEndsOnReleaseAndWhenTheCaptureGoes) {
    Fill(30);
    control->autoScrollWhileDragging = true;
    const int farAway = 4 * ClientHeight();

    // The end of the list.
    control->ScrollTo(0);
    POINT press = At({0, 4});
    Down(press);
    MoveTo(Below(press.x, 50));
    int guard = 0;
    while (Scrolling() && ++guard < 10000) Tick();
    EXPECT_EQ(ScrollPos(), MaxPos());
    EXPECT_FALSE(Scrolling());
    EXPECT_EQ(Ranges()[Last()], Whole(Last()));
    unsigned tick = control->animationTick;
    Tick();
    EXPECT_EQ(ScrollPos(), MaxPos());
    EXPECT_EQ(control->animationTick, tick + 1);
    Up(Below(press.x, 50));
    EXPECT_EQ(control->selFirstMsg, 0);
    EXPECT_EQ(control->selLastMsg, Last());

    // The top of the list, the pointer far above.
    press = At({Last(), 4});
    Down(press);
    MoveTo(Above(press.x, farAway));
    guard = 0;
    while (Scrolling() && ++guard < 10000) Tick();
    EXPECT_EQ(ScrollPos(), 0);
    EXPECT_EQ(Msg(0).selFirst, 0);
    Up(Above(press.x, farAway));

    // The release: the timer itself is gone.
    control->ScrollTo(0);
    press = At({0, 4});
    Down(press);
    MoveTo(Below(press.x, 50));
    Tick();
    const int afterOne = ScrollPos();
    EXPECT_GT(afterOne, 0);
    Up(Below(press.x, 50));
    EXPECT_FALSE(Scrolling());
    EXPECT_FALSE(KillTimer(control->hwnd, cPointerInput::kDragScrollTimer));
    tick = control->animationTick;
    Tick();
    EXPECT_EQ(ScrollPos(), afterOne);
    EXPECT_EQ(control->animationTick, tick + 1);

    // The capture taken away (another window, a menu).
    control->ScrollTo(0);
    press = At({0, 4});
    Down(press);
    MoveTo(Below(press.x, 50));
    EXPECT_TRUE(Scrolling());
    ReleaseCapture();
    EXPECT_FALSE(Scrolling());
    Tick();
    EXPECT_EQ(ScrollPos(), 0);
    Up(Below(press.x, 50));

    // Back over the list. The timer the system runs is the drag's own.
    press = At({0, 4});
    Down(press);
    MoveTo(Below(press.x, 50));
    EXPECT_TRUE(KillTimer(control->hwnd, cPointerInput::kDragScrollTimer));
    Tick();
    const int held = ScrollPos();
    MoveTo({press.x, ClientHeight() / 2});
    EXPECT_FALSE(Scrolling());
    Tick();
    EXPECT_EQ(ScrollPos(), held);
    Up({press.x, ClientHeight() / 2});
}

// Left off (the default), a drag outside the list never scrolls it: no timer,
// and the drag's timer id ticks the animation like any other.
TEST_F(DragScroll, OffByDefaultADragOutsideNeverScrolls) {
    Fill(30);
    ASSERT_FALSE(control->autoScrollWhileDragging);
    struct Case {
        const char* name;
        bool below;
    };
    for (const Case& c : {Case{"below", true}, Case{"above", false}}) {
        SCOPED_TRACE(c.name);
        control->ScrollTo(c.below ? 0 : MaxPos());
        const int start = ScrollPos();
        const int anchor = c.below ? 0 : Last();
        const POINT press = At({anchor, 4});
        const POINT held = c.below ? Below(press.x, 200) : Above(press.x, 200);
        Down(press);
        MoveTo(held);
        const std::vector<Range> moved = Ranges();
        EXPECT_FALSE(Scrolling());
        EXPECT_FALSE(KillTimer(control->hwnd, cPointerInput::kDragScrollTimer));
        const unsigned tick = control->animationTick;
        for (int t = 0; t < 5; ++t) Tick();
        EXPECT_EQ(ScrollPos(), start);
        EXPECT_EQ(Ranges(), moved);
        EXPECT_EQ(control->animationTick, tick + 5);
        Up(held);
    }
}

// Shift+click moves the selection's free end to the word under the pointer,
// its anchor (where the drag began, or the word double-clicked) staying; a
// drag goes on from there. Without a selection it is a plain click. The same
// with the drag's scrolling on or off.
TEST_F(DragScroll, ShiftClickExtendsTheSelectionFromItsAnchor) {
    Fill(3);
    enum class Make { Nothing, Drag, DoubleClick, All };
    struct Case {
        const char* name;
        Make make;
        Word from, to;                // the drag, or the double-clicked word (from)
        std::vector<Word> shiftClicks;
        Word dragOn;                  // after the last Shift press, before its release (msg -1: none)
        std::vector<Range> expected;  // after the release
    };
    const Word noDrag = {-1, -1};
    const std::vector<Case> cases = {
        {"forward, further on", Make::Drag, {0, 4}, {0, 6}, {{0, 10}}, noDrag, {{4, 10}, none, none}},
        {"forward, before the anchor", Make::Drag, {0, 4}, {0, 6}, {{0, 2}}, noDrag, {{2, 4}, none, none}},
        {"backward, further back", Make::Drag, {0, 8}, {0, 4}, {{0, 2}}, noDrag, {{2, 8}, none, none}},
        {"backward, past the anchor", Make::Drag, {0, 8}, {0, 4}, {{0, 10}}, noDrag, {{8, 10}, none, none}},
        {"across messages, forward", Make::Drag, {0, 4}, {0, 6}, {{2, 4}}, noDrag, {{4, 10}, {0, 10}, {0, 4}}},
        {"across messages, backward", Make::Drag, {2, 8}, {2, 4}, {{0, 6}}, noDrag, {{6, 10}, {0, 10}, {0, 8}}},
        {"twice: the anchor stays", Make::Drag, {0, 4}, {0, 6}, {{0, 10}, {0, 2}}, noDrag, {{2, 4}, none, none}},
        {"from a double-clicked word", Make::DoubleClick, {1, 6}, noDrag, {{1, 10}}, noDrag, {none, {6, 10}, none}},
        {"from everything selected", Make::All, noDrag, noDrag, {{1, 4}}, noDrag, {{0, 10}, {0, 4}, none}},
        {"and dragged on", Make::Drag, {0, 4}, {0, 6}, {{0, 10}}, {1, 4}, {{4, 10}, {0, 4}, none}},
        {"no selection: a plain press and drag", Make::Nothing, noDrag, noDrag, {{0, 4}}, {0, 8},
         {{4, 8}, none, none}},
    };
    for (bool scrolling : {false, true}) {
        control->autoScrollWhileDragging = scrolling;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scrolling ? ", scrolling on" : ", scrolling off"));
            control->ClearSelection();
            switch (c.make) {
                case Make::Nothing: break;
                case Make::Drag:
                    Down(At(c.from));
                    MoveTo(At(c.to));
                    Up(At(c.to));
                    break;
                case Make::DoubleClick:
                    Down(At(c.from));
                    Up(At(c.from));
                    Send(WM_LBUTTONDBLCLK, At(c.from), MK_LBUTTON);
                    Up(At(c.from));
                    break;
                case Make::All: control->SelectAll(); break;
            }
            const int anchorX = control->anchorX, anchorY = control->anchorY;
            for (size_t k = 0; k < c.shiftClicks.size(); ++k) {
                const POINT p = At(c.shiftClicks[k]);
                Down(p, true);
                EXPECT_EQ(control->selecting, 1);
                EXPECT_EQ(GetCapture(), control->hwnd);
                if (c.make == Make::Nothing) {
                    // A plain press: it keeps its point and selects nothing yet.
                    EXPECT_EQ(control->anchorX, p.x);
                    EXPECT_EQ(control->anchorY, p.y + ScrollPos());
                    EXPECT_EQ(Ranges(), std::vector<Range>(Count(), none));
                } else {
                    EXPECT_EQ(control->anchorX, anchorX);
                    EXPECT_EQ(control->anchorY, anchorY);
                }
                const bool last = k + 1 == c.shiftClicks.size();
                POINT release = p;
                if (last && c.dragOn.msg >= 0) {
                    release = At(c.dragOn);
                    MoveTo(release, true);
                }
                Up(release);
            }
            EXPECT_EQ(control->selecting, 0);
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(Ranges(), c.expected);
            int first = -1, lastMsg = -1;
            for (int m = 0; m < Count(); ++m) {
                if (c.expected[m] == none) continue;
                if (first < 0) first = m;
                lastMsg = m;
            }
            EXPECT_EQ(control->selFirstMsg, first);
            EXPECT_EQ(control->selLastMsg, lastMsg);
        }
    }
}
