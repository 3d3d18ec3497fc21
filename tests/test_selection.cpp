// Mouse selection: presses, drags and double clicks sent to the real control
// window at points taken from the laid-out elements.
#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"

namespace {

using Range = std::pair<int, int>;
// The pair of a message with nothing selected. Both ends are compared, so a range with one end
// left over does not pass as empty.
const Range none = {-1, -1};

// Where a point lies, relative to one element of a message.
enum class Where {
    In,         // inside the element, `offset` pixels from its left edge (from
                // its right edge when negative, its middle when 0)
    RightOf,    // 15 pixels right of the element, at its mid-height
    LeftOfBody, // 6 pixels left of the body, at the element's mid-height
    LeftOfWindow, // 30 pixels left of the window, at the element's mid-height
    // At() answers this kind before it looks up an element, so the item of such a spot is never
    // read.
    BelowBody,  // one pixel above the message's bottom edge
};

// Names a place by indexes instead of pixels, so a case table can be written before its message
// has been added or laid out. At() turns it into a point when the case runs and needs the message
// to exist by then.
struct Spot {
    int msg;
    Where where;
    int item;
    int offset;
};

// A positive offset counts from the left edge and a negative one from the right, so In(0, 2, 2)
// and In(0, 2, -2) are two points near opposite ends of the same word.
Spot In(int msg, int item, int offset = 0) { return {msg, Where::In, item, offset}; }
Spot RightOf(int msg, int item) { return {msg, Where::RightOf, item, 0}; }
Spot LeftOfBody(int msg, int item) { return {msg, Where::LeftOfBody, item, 0}; }
Spot LeftOfWindow(int msg, int item) { return {msg, Where::LeftOfWindow, item, 0}; }
Spot BelowBody(int msg) { return {msg, Where::BelowBody, 0, 0}; }

}  // namespace

// Adds mouse input and range reading to the control fixture. Expected ranges are pairs of element
// indexes with both ends included, so {4, 4} is one element and {0, 10} covers an eleven-element
// message.
class Selection : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }

    // Returns the index of the message just stored, 0 for the first. Adding moves the view to the
    // end of the list, so take points with At() after the last add, not before.
    int Add(const char* body, const char* title = "Ala:") {
        control->AddMessage(title, body, style);
        return static_cast<int>(control->messages.size()) - 1;
    }

    // The client point of a spot, at the current scroll position.
    POINT At(const Spot& s) {
        // Elements are placed relative to the body, the body relative to the message, and the
        // message relative to the top of the list. Subtracting the scroll position gives client
        // coordinates: top 500, body top 4 and position 300 put the body at y 204, and an element
        // at y 20 with height 16 then has its middle at 232.
        const cMsg& msg = Msg(s.msg);
        int originX = msg.bodyRect.left;
        int originY = msg.top + msg.bodyRect.top - ScrollPos();
        // The last row that still belongs to the message: top 100 and height 60 give content y
        // 159. One row further would be its bottom edge, where a neighbour can touch it.
        if (s.where == Where::BelowBody) return {originX + 2, msg.top + msg.height - 1 - ScrollPos()};
        // at() throws on an index past the last element, so a wrong index in a table fails the
        // test instead of reading outside the vector.
        const cMsgItem& item = msg.items.at(s.item);
        int midY = originY + item.y + item.cy / 2;
        switch (s.where) {
            case Where::In: {
                // With an element at x 40 and 30 wide, offset 5 gives 45, offset -2 gives 68 and
                // offset 0 gives the middle, 55.
                int x = s.offset > 0 ? item.x + s.offset
                        : s.offset < 0 ? item.x + item.cx + s.offset
                                       : item.x + item.cx / 2;
                return {originX + x, midY};
            }
            case Where::RightOf:
                return {originX + item.x + item.cx + 15, midY};
            case Where::LeftOfWindow:
                // Counted from the client edge and not from the body, so the point stays outside
                // the window whatever margins the style has.
                return {-30, midY};
            // Handles LeftOfBody; BelowBody has already returned above.
            default:
                return {originX - 6, midY};
        }
    }

    // SendMessageA returns after the window has handled the message, so a test can read the
    // control's state on the next line without pumping the queue.
    void Send(UINT message, POINT p) {
        // The button counts as held for presses, moves and double clicks and as up for the
        // release. MAKELPARAM keeps the low 16 bits of both coordinates, so -30 travels as 0xFFE2
        // and must be read back as a signed value to mean a point outside the window.
        SendMessageA(control->hwnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     MAKELPARAM(p.x, p.y));
    }
    void Down(POINT p) { Send(WM_LBUTTONDOWN, p); }
    void MoveTo(POINT p) { Send(WM_MOUSEMOVE, p); }
    void Up(POINT p) { Send(WM_LBUTTONUP, p); }
    // Follows the order in which Windows reports a double click: press, release, double click,
    // release. The first press therefore clears an older selection before the double click makes a
    // new one.
    void DoubleClick(POINT p) {
        Down(p);
        Up(p);
        Send(WM_LBUTTONDBLCLK, p);
        Up(p);
    }
    void Drag(POINT from, POINT to) {
        Down(from);
        MoveTo(to);
        Up(to);
    }
    // Both spots become points before the press, so nothing the press changes can influence where
    // the drag ends.
    void Drag(const Spot& from, const Spot& to) { Drag(At(from), At(to)); }

    // Gives one pair per message in store order. Comparing the whole vector also checks the
    // messages that should have stayed unselected.
    std::vector<Range> Ranges() {
        std::vector<Range> out;
        for (const cMsg& msg : control->messages) out.push_back({msg.selFirst, msg.selLast});
        return out;
    }
    // The range from the title to the last element, {0, 10} for a message with the body twoLines.
    // It reads the current count, so it has to be called again after a new layout.
    Range Whole(int m) { return {0, Msg(m).ItemCount() - 1}; }

    int Item(int m, const std::string& text) { return FindItem(Msg(m), text); }

    // Index of the style SetUp adds; Add() gives it to its messages.
    int style = 0;
};

// Element indexes of this body: 0 title, 1 time, 2 alpha, 3 space, 4 beta,
// 5 space, 6 gamma, 7 line break, 8 delta, 9 space, 10 epsilon.
const char* const twoLines = "alpha beta gamma\ndelta epsilon";

TEST_F(Selection, ClickWithoutAMoveSelectsNothing) {
    Add(twoLines);
    Add("second message");
    POINT word = At(In(0, 4));
    Down(word);
    // The press alone opens the drag; the range stays empty until the pointer moves.
    EXPECT_EQ(control->selecting, 1);
    Up(word);
    EXPECT_EQ(control->selecting, 0);
    // The release must also give the mouse back, or later input would keep going to this window.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selFirstMsg, -1);
    EXPECT_EQ(control->selLastMsg, -1);
    // Starts with text in it, so the empty result proves that the call clears the string and does
    // not merely leave it alone.
    std::string text = "untouched";
    control->GetSelectedText(text);
    EXPECT_EQ(text, "");
}

TEST_F(Selection, DragWithinOneMessageSelectsWholeElements) {
    struct Case {
        const char* name;
        Spot from;
        Spot to;
        Range expected;
    };
    // A point between elements resolves differently for each end of a range. Right of "gamma" (6),
    // a start goes on to "delta" (8) while an end stays at 6, so the line break (7) is in neither
    // range. Left of "delta", an end takes the element before it, which is that line break, hence
    // {2, 7}. Which end is the start depends on the order in the text, not on the direction of the
    // drag.
    const Case cases[] = {
        {"inside one word", In(0, 2, 2), In(0, 2, -2), {2, 2}},
        {"inside one word, backwards", In(0, 2, -2), In(0, 2, 2), {2, 2}},
        {"middle of one word to the middle of another", In(0, 2), In(0, 6), {2, 6}},
        {"the same, backwards", In(0, 6), In(0, 2), {2, 6}},
        {"across the line break", In(0, 4), In(0, 8), {4, 8}},
        {"backwards across the line break", In(0, 10), In(0, 4), {4, 10}},
        {"from the title", In(0, 0), In(0, 4), {0, 4}},
        {"from the time stamp: the header starts at the title", In(0, 1), In(0, 4), {0, 4}},
        {"backwards onto the title", In(0, 8), In(0, 0), {0, 8}},
        {"from right of a line's end: the next line", RightOf(0, 6), In(0, 10), {8, 10}},
        {"backwards to right of a line's end", RightOf(0, 6), In(0, 2), {2, 6}},
        {"to left of the body: ends before the line", In(0, 2), LeftOfBody(0, 8), {2, 7}},
        {"to left of the window: ends before the line", In(0, 4), LeftOfWindow(0, 10), {4, 7}},
        {"backwards from left of the window: ends before the line", LeftOfWindow(0, 8), In(0, 2), {2, 7}},
        {"to below the body: the last element", In(0, 4), BelowBody(0), {4, 10}},
    };
    Add(twoLines);
    const cMsg& msg = Msg(0);
    // The table relies on this layout: one break at 7, the first line not wrapped, and "delta" at
    // the start of the second. If the fixture's width or font changed that, these checks fail
    // first and point to the layout rather than to the selection.
    ASSERT_EQ(msg.ItemCount(), 11);
    ASSERT_EQ(msg.items[7].kind, ItemKind::LineBreak);
    ASSERT_EQ(msg.items[6].y, msg.items[2].y);
    ASSERT_GT(msg.items[8].y, msg.items[6].y);
    ASSERT_EQ(msg.items[8].x, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is reset between cases, because the press of the next drag clears what the
        // previous one selected.
        Drag(c.from, c.to);
        EXPECT_EQ(Ranges(), std::vector<Range>({c.expected}));
        EXPECT_EQ(control->selFirstMsg, 0);
        EXPECT_EQ(control->selLastMsg, 0);
        EXPECT_EQ(control->selecting, 0);
    }
}

TEST_F(Selection, ANewPressClearsTheOldSelection) {
    Add(twoLines);
    Add(twoLines);
    Drag(In(0, 2), In(1, 4));
    // The message of the anchor is selected from "alpha" to its last element, the next one from
    // its title to "beta".
    ASSERT_EQ(Ranges(), std::vector<Range>({{2, 10}, {0, 4}}));
    Down(At(In(1, 8)));
    // The old ranges are gone at the press, before any move or release.
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selFirstMsg, 1) << "the anchor's message while dragging";
    Up(At(In(1, 8)));
    // A release with no move in between takes the anchor's message back to -1, as after a plain
    // click.
    EXPECT_EQ(control->selFirstMsg, -1);
}

TEST_F(Selection, DragOverThreeMessagesForwardsAndBackwards) {
    for (int i = 0; i < 3; ++i) Add(twoLines);
    // The two elements are chosen so that the smaller index is not always the earlier place. In
    // the last case the drag ends at element 8 of message 1 and began at element 4 of message 2;
    // the message decides the order, so 8 is the start.
    int beta = 4, delta = 8;
    struct Case {
        const char* name;
        Spot from;
        Spot to;
        std::vector<Range> expected;
    };
    const Case cases[] = {
        {"forwards", In(0, beta), In(2, delta), {{beta, 10}, Whole(1), {0, delta}}},
        {"backwards", In(2, delta), In(0, beta), {{beta, 10}, Whole(1), {0, delta}}},
        {"forwards to the middle one", In(0, delta), In(1, beta), {{delta, 10}, {0, beta}, none}},
        {"backwards to the middle one", In(2, beta), In(1, delta), {none, {delta, 10}, {0, beta}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POINT from = At(c.from), to = At(c.to);
        Down(from);
        MoveTo(to);
        // Checked before and after the release, since the ranges are kept up to date during the
        // drag and the release must not alter them.
        EXPECT_EQ(Ranges(), c.expected) << "while dragging";
        Up(to);
        EXPECT_EQ(Ranges(), c.expected) << "after the release";
        // The stored message indexes are in list order, so a backwards drag from message 2 to 0 is
        // expected as 0 and 2.
        int first = c.from.msg < c.to.msg ? c.from.msg : c.to.msg;
        int last = c.from.msg < c.to.msg ? c.to.msg : c.from.msg;
        EXPECT_EQ(control->selFirstMsg, first);
        EXPECT_EQ(control->selLastMsg, last);
    }
}

// One drag visits four places with the button held, so each move has to replace the ranges of the
// previous one and not add to them.
TEST_F(Selection, ADragThatTurnsBackDropsTheMessagesItLeft) {
    for (int i = 0; i < 4; ++i) Add(twoLines);
    POINT anchor = At(In(1, 4));
    Down(anchor);
    MoveTo(At(In(3, 8)));
    EXPECT_EQ(Ranges(), std::vector<Range>({none, {4, 10}, Whole(2), {0, 8}}));
    MoveTo(At(In(2, 2)));
    // Message 3 is dropped and message 2 shrinks from whole to {0, 2}.
    EXPECT_EQ(Ranges(), std::vector<Range>({none, {4, 10}, {0, 2}, none}));
    MoveTo(At(In(0, 6)));
    // The pointer has passed the anchor, so the anchor's element 4 changes from the start of its
    // message's range to the end of it.
    EXPECT_EQ(Ranges(), std::vector<Range>({{6, 10}, {0, 4}, none, none}));
    MoveTo(At(In(1, 2)));
    // Back in the anchor's own message but left of it: the range runs from the pointer's element 2
    // to the anchor's 4.
    EXPECT_EQ(Ranges(), std::vector<Range>({none, {2, 4}, none, none}));
    Up(At(In(1, 2)));
    EXPECT_EQ(control->selFirstMsg, 1);
    EXPECT_EQ(control->selLastMsg, 1);
}

TEST_F(Selection, StartAfterTheEndOfAMessageBeginsAtTheNextTitle) {
    Add(twoLines);
    Add(twoLines);
    struct Case {
        const char* name;
        Spot from;
    };
    // Both presses hit message 0 but leave none of its elements after them, so the selection
    // begins at element 0 of message 1.
    const Case cases[] = {
        {"below the body", BelowBody(0)},
        {"right of the body's last element", RightOf(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(c.from, In(1, 4));
        EXPECT_EQ(Ranges(), std::vector<Range>({none, {0, 4}}));
        // The first message index moves on with the start: it names message 1 although the press
        // was in message 0.
        EXPECT_EQ(control->selFirstMsg, 1);
        EXPECT_EQ(control->selLastMsg, 1);
    }
}

TEST_F(Selection, StartAfterTheEndOfTheLastMessageSelectsNothing) {
    Add(twoLines);
    Add(twoLines);
    // Both ends lie behind the last element of the list and no further title follows, so the range
    // is empty even though the pointer moved.
    Drag(RightOf(1, 10), BelowBody(1));
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selLastMsg, -1);
    std::string text = "untouched";
    control->GetSelectedText(text);
    EXPECT_EQ(text, "");
}

TEST_F(Selection, PressBetweenMessagesClearsAndStartsNoDrag) {
    control->SetSeparator(10, 0x000000);
    Add(twoLines);
    Add(twoLines);
    // Proves that a gap of ten pixels exists for the press below to land in.
    ASSERT_EQ(Msg(1).top, Msg(0).top + Msg(0).height + 10);
    // Makes a selection first, so that there is something for the press in the gap to clear.
    DoubleClick(At(In(1, 4)));
    ASSERT_EQ(Ranges(), std::vector<Range>({none, {4, 4}}));

    // Five pixels under the first message, the middle of the ten-pixel separator and clear of both
    // messages' edges.
    POINT gap = {At(In(0, 2)).x, Msg(0).top + Msg(0).height + 5 - ScrollPos()};
    Down(gap);
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selFirstMsg, -1);
    EXPECT_EQ(control->selecting, 0);
    // No drag was opened by the press in the gap, so a move over a message with the button down
    // must select nothing.
    MoveTo(At(In(1, 8)));
    Up(At(In(1, 8)));
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selLastMsg, -1);
}

TEST_F(Selection, PointerOutsideEveryMessageKeepsTheLastMessageFound) {
    Add(twoLines);
    Add(twoLines);
    // Twenty pixels under the last message. The check after it keeps the point inside the window,
    // so the cases here are about blank space and not about leaving the client area.
    int below = Msg(1).top + Msg(1).height + 20 - ScrollPos();
    ASSERT_LT(below, ClientHeight());
    POINT anchor = At(In(0, 4));

    // No message found since the press: nothing happens.
    Down(anchor);
    // The move finds no message and none was found since this press, so there is no place to
    // extend to. The message of the press itself does not count as one.
    MoveTo({anchor.x, below});
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selLastMsg, -1);
    Up({anchor.x, below});

    // Below the last message found: after its last element.
    Down(anchor);
    // This move makes message 1 the last one found; the move below it then refers to that message.
    MoveTo(At(In(1, 2)));
    MoveTo({anchor.x, below});
    // The pointer was last over element 2 of message 1, but below the list it counts as behind
    // that message's last element, so the whole message is selected.
    EXPECT_EQ(Ranges(), std::vector<Range>({{4, 10}, Whole(1)}));
    EXPECT_EQ(control->selLastMsg, 1);
    Up({anchor.x, below});
    EXPECT_EQ(control->selFirstMsg, 0);
    EXPECT_EQ(control->selLastMsg, 1);
}

// Content y of a client point is client y plus the scroll position, also for
// points outside the window while the capture is held.
class SelectionScrolled : public Selection {
protected:
    // Adding leaves the view at the end, so a test starts with messages above the window. More
    // than two windows of content leaves room for targets outside the view in either direction.
    void SetUp() override {
        Selection::SetUp();
        for (int i = 0; i < 16; ++i) Add(twoLines);
        ASSERT_GT(control->totalHeight, 2 * ClientHeight());
    }
    int Count() const { return static_cast<int>(control->messages.size()); }
};

TEST_F(SelectionScrolled, PointerAboveTheWindowReachesMessagesAboveTheView) {
    int last = Count() - 1;
    int p = ScrollPos();
    ASSERT_GT(p, 0);
    // A message wholly above the view: its top edge lies above client y 0.
    int target = 0;
    while (Msg(target + 1).top + Msg(target + 1).height < p) ++target;
    // At least one message must lie between the target and the last one, or the loop that expects
    // whole messages would check nothing.
    ASSERT_LT(target, last - 1);
    // One pixel under the target's top edge in client coordinates. With a top of 500 and a
    // position of 600 that is y -99, above the window.
    POINT above = {At(In(last, 2)).x, Msg(target).top + 1 - p};
    ASSERT_LT(above.y, 0);

    POINT anchor = At(In(last, 4));
    Down(anchor);
    // The capture is what lets a real mouse keep reporting moves from outside the window during a
    // drag.
    EXPECT_EQ(GetCapture(), control->hwnd);
    MoveTo(above);
    EXPECT_EQ(ScrollPos(), p) << "a drag does not scroll";
    // Begins with nothing selected, so messages above the target are required to stay untouched.
    std::vector<Range> expected(Count(), none);
    // The point is at the very top of the target, so the range starts at its title and takes in
    // all of it.
    expected[target] = Whole(target);
    for (int i = target + 1; i < last; ++i) expected[i] = Whole(i);
    expected[last] = {0, 4};
    EXPECT_EQ(Ranges(), expected);
    Up(above);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(control->selFirstMsg, target);
    EXPECT_EQ(control->selLastMsg, last);
}

TEST_F(SelectionScrolled, PointerBelowTheWindowReachesMessagesBelowTheView) {
    // Adding left the view at the end; from the top, content y and client y are the same.
    control->ScrollTo(0);
    ASSERT_EQ(ScrollPos(), 0);
    // Becomes the first message whose top edge is under the window's lower edge, so no part of it
    // is visible.
    int target = 0;
    while (Msg(target).top <= ClientHeight()) ++target;
    POINT below = At(In(target, 4));
    ASSERT_GT(below.y, ClientHeight());

    Down(At(In(0, 8)));
    MoveTo(below);
    EXPECT_EQ(ScrollPos(), 0);
    std::vector<Range> expected(Count(), none);
    // The anchor is "delta" in message 0, so that message is selected from 8 to its end and the
    // target from its title to "beta".
    expected[0] = {8, 10};
    for (int i = 1; i < target; ++i) expected[i] = Whole(i);
    expected[target] = {0, 4};
    EXPECT_EQ(Ranges(), expected);
    Up(below);
    EXPECT_EQ(control->selFirstMsg, 0);
    EXPECT_EQ(control->selLastMsg, target);
}

// Reading the client y as content y would hit a message near the start of the list, so the checks
// on the last two messages would fail.
TEST_F(SelectionScrolled, PressesAndDoubleClicksReadTheScrollPosition) {
    int last = Count() - 1;
    ASSERT_GT(ScrollPos(), 0);
    DoubleClick(At(In(last, 6)));
    EXPECT_EQ(Msg(last).selFirst, 6);
    EXPECT_EQ(Msg(last).selLast, 6);
    Drag(In(last - 1, 2), In(last - 1, 4));
    EXPECT_EQ(Msg(last - 1).selFirst, 2);
    EXPECT_EQ(Msg(last - 1).selLast, 4);
    // The drag in the message before it must also have cleared the double click's selection here.
    EXPECT_EQ(Msg(last).selFirst, -1);
}

TEST_F(Selection, DoubleClickSelectsTheElementUnderThePointer) {
    // The name is registered before the message is added, because a body is parsed at the add and
    // not again at a later layout.
    control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
    Add(twoLines);
    Add("see <smile> here");
    // Title 0, time 1, "see" 2, space 3, so the picture is element 4. The check below confirms
    // that the tag became a picture and not plain text.
    int smile = 4;
    ASSERT_EQ(Msg(1).items[smile].kind, ItemKind::Emoticon);
    struct Case {
        const char* name;
        Spot at;
        int msg;
        Range expected;
    };
    // A drag that starts on the time stamp begins at the title, but a double click there takes the
    // time stamp alone, {1, 1}.
    const Case cases[] = {
        {"a word", In(0, 6), 0, {6, 6}},
        {"a run of spaces", In(0, 3), 0, {3, 3}},
        {"the title", In(0, 0), 0, {0, 0}},
        {"the time stamp", In(0, 1), 0, {1, 1}},
        {"an emoticon", In(1, smile), 1, {smile, smile}},
        {"blank space right of a line", RightOf(0, 6), 0, none},
        {"blank space below the body", BelowBody(1), 1, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClick(At(c.at));
        // Two empty ranges with the clicked message filled in, so a selection left from the case
        // before would show as a difference.
        std::vector<Range> expected(2, none);
        expected[c.msg] = c.expected;
        EXPECT_EQ(Ranges(), expected);
        // The message indexes name the message that was hit even when the point was on no element
        // and its range is empty.
        EXPECT_EQ(control->selFirstMsg, c.msg);
        EXPECT_EQ(control->selLastMsg, c.msg);
        EXPECT_EQ(control->selecting, 0);
    }
}

TEST_F(Selection, DoubleClickEndsADragAndOutsideEveryMessageSelectsNothing) {
    control->SetSeparator(10, 0x000000);
    Add(twoLines);
    Add(twoLines);
    Down(At(In(0, 2)));
    MoveTo(At(In(1, 4)));
    ASSERT_EQ(Ranges(), std::vector<Range>({{2, 10}, {0, 4}}));
    // Sent without a release first, so the drag is still open and the double click has to end it
    // and release the capture itself.
    Send(WM_LBUTTONDBLCLK, At(In(1, 8)));
    EXPECT_EQ(control->selecting, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Ranges(), std::vector<Range>({none, {8, 8}}));
    // A move with the button still down extends nothing now.
    MoveTo(At(In(0, 2)));
    EXPECT_EQ(Ranges(), std::vector<Range>({none, {8, 8}}));
    Up(At(In(0, 2)));

    // The middle of the separator, where a double click finds no message. It must still clear the
    // element selected above.
    POINT gap = {At(In(0, 2)).x, Msg(0).top + Msg(0).height + 5 - ScrollPos()};
    Send(WM_LBUTTONDBLCLK, gap);
    EXPECT_EQ(Ranges(), std::vector<Range>({none, none}));
    EXPECT_EQ(control->selFirstMsg, -1);
    EXPECT_EQ(control->selLastMsg, -1);
}

TEST_F(Selection, EmptyStoreIgnoresTheMouseButReleasesTheCapture) {
    POINT p = {20, 20};
    Down(p);
    EXPECT_EQ(control->selecting, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The press did not take the capture in an empty store, so it is set by hand. The release has
    // to give it back although no drag is open.
    SetCapture(control->hwnd);
    MoveTo({30, 30});
    Send(WM_LBUTTONDBLCLK, p);
    Up(p);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(control->selFirstMsg, -1);
    std::string text = "untouched";
    // Returns 1 when there is nothing to copy and still empties the string; with a selection it
    // returns 0.
    EXPECT_EQ(control->GetSelectedText(text), 1);
    EXPECT_EQ(text, "");
}

// A resize cuts words into pieces or joins them again, so element counts
// change while the ranges keep their indexes.
class SelectionRelayout : public Selection {
protected:
    // The rule after any layout: a message has either both ends at -1 or 0 <= first <= last <
    // element count. An index past the count would read outside the items when painting or
    // copying.
    void ExpectRangesInside() {
        for (int m = 0; m < static_cast<int>(control->messages.size()); ++m) {
            const cMsg& msg = Msg(m);
            SCOPED_TRACE("message " + std::to_string(m));
            if (msg.selFirst == -1 || msg.selLast == -1) {
                // If either end is -1 the other must be too; a half-empty range is not allowed.
                EXPECT_EQ(msg.selFirst, msg.selLast);
                continue;
            }
            EXPECT_LE(0, msg.selFirst);
            EXPECT_LE(msg.selFirst, msg.selLast);
            EXPECT_LT(msg.selLast, msg.ItemCount());
        }
    }
    // The copy of every message is a run of its header and body texts.
    void ExpectCopyFromTheSources() {
        // Expects a selection to have survived the layout, so a control that dropped all ranges
        // would not pass.
        std::string text;
        EXPECT_EQ(control->GetSelectedText(text), 0);
        EXPECT_FALSE(text.empty());
        for (const cMsg& msg : control->messages) {
            std::string one;
            msg.GetSelectedText(one);
            // The bodies used here carry no tags, so their raw text can stand for the copied text.
            // A message with no selection gives an empty string, which is found at position 0 and
            // passes.
            std::string sources = msg.title + ' ' + msg.time + '\n' + msg.body + '\n';
            EXPECT_NE(sources.find(one), std::string::npos) << '"' << one << '"';
        }
    }
    // The highlight shows where the range says, after the new layout too.
    void ExpectPaintedSelected(int m, int i) {
        // The back buffer is painted afresh from the current ranges, so the pixel cannot come from
        // before the resize.
        control->RedrawBackBuffer();
        const cMsg& msg = Msg(m);
        const cMsgItem& item = msg.items.at(i);
        // One pixel in from the element's left and top edges, in client coordinates, so the
        // element has to be inside the view.
        int x = msg.bodyRect.left + item.x + 1;
        int y = msg.top + msg.bodyRect.top + item.y + 1 - ScrollPos();
        EXPECT_EQ(BackPixel(x, y), Style(style).selectionBackColor) << "element " << i;
    }
};

const char* const longWord = "toJestJakaśStrasznieDługaWiadomość";

TEST_F(SelectionRelayout, NarrowerLayoutKeepsEveryRangeInsideItsMessage) {
    std::string body = std::string("start ") + longWord + " end";
    Add(body.c_str());
    Add(body.c_str());
    int wideCount = Msg(0).ItemCount();
    // Title, time, "start", space, the long word, space and "end". The count of 7 shows that the
    // word is in one piece at this width.
    ASSERT_EQ(wideCount, 7);
    Drag(In(0, 0), BelowBody(1));
    ASSERT_EQ(Ranges(), std::vector<Range>({Whole(0), Whole(1)}));

    // The range {0, 6} made at the wide layout stays within the larger count, but what was the
    // last index may now point at a piece of the word.
    Resize(120, 400);
    ASSERT_GT(Msg(0).ItemCount(), wideCount) << "the long word is cut into pieces";
    ExpectRangesInside();
    ExpectCopyFromTheSources();
    // Element 2 is "start", which stands before the long word and so keeps its index at both
    // widths.
    ExpectPaintedSelected(0, 2);
    control->OnTimer();

    Resize(300, 400);
    EXPECT_EQ(Msg(0).ItemCount(), wideCount);
    ExpectRangesInside();
    ExpectCopyFromTheSources();
}

// The dangerous direction: joining the pieces lowers the element count, so indexes stored at the
// narrow width can lie past the end.
TEST_F(SelectionRelayout, WiderLayoutKeepsEveryRangeInsideItsMessage) {
    Resize(120, 400);
    std::string body = std::string("start ") + longWord + " end";
    Add(body.c_str());
    Add(body.c_str());
    int narrowCount = Msg(1).ItemCount();
    ASSERT_GT(narrowCount, 7);
    // From the last word of the first message, which stands after the
    // pieces, into the second one.
    int end = Item(0, "end");
    // The wide layout has indexes 0 to 6, so a start of 7 or more puts the whole range of message
    // 0 outside it.
    ASSERT_GE(end, 7);
    Drag(In(0, end), In(1, 4));
    ASSERT_EQ(Ranges(), std::vector<Range>({{end, narrowCount - 1}, {0, 4}}));

    Resize(300, 400);
    ASSERT_EQ(Msg(0).ItemCount(), 7);
    ExpectRangesInside();
    ExpectCopyFromTheSources();
    // The range of message 1 may be kept or dropped by the layout; its highlight is checked if it
    // was kept.
    if (Msg(1).selLast != -1) ExpectPaintedSelected(1, Msg(1).selLast);
    control->OnTimer();

    // A new drag after the re-layout works from the new elements.
    Drag(In(0, 2), In(0, 4));
    // The press also clears what the layout had kept in message 1.
    EXPECT_EQ(Ranges(), std::vector<Range>({{2, 4}, none}));
}
