// Links: the hand cursor over link words, what counts as a click, and the
// callback that receives the target.
#include <string>
#include <vector>

#include "Fixture.h"

namespace {

// The link callback is a plain function pointer with no room for context, so the callbacks below
// leave their results here. The list outlives a single test and SetUp empties it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Copies the string at once, so the record does not depend on how long the control keeps the
// pointer valid.
void RecordTarget(std::string* target) { Calls().push_back(*target); }

// Changes the string it was handed: the control's copy must not matter.
void ScribbleOnTarget(std::string* target) {
    // The record is made before the overwrite, so Calls() shows what the control passed in.
    Calls().push_back(*target);
    target->assign("scribbled");
}

// Runs a release on the link through the control from inside the callback,
// as a modal loop of the host (a message box) may deliver one.
HWND reentryWindow = nullptr;
// Client coordinates for the nested release. A test sets this and the window before it sends the
// outer click.
POINT reentryPoint = {0, 0};
void ReleaseAgainInside(std::string* target) {
    Calls().push_back(*target);
    // SendMessageA runs the window procedure before it returns, so the release is handled while
    // the outer callback is still active. The limit of five ends the recursion if each nested
    // release calls back again; the test then fails on the list instead of overflowing the stack.
    if (Calls().size() < 5)
        SendMessageA(reentryWindow, WM_LBUTTONUP, 0, MAKELPARAM(reentryPoint.x, reentryPoint.y));
}

// The control shows its cursor through the window class, so the tests read the class value and not
// GetCursor.
HCURSOR ClassCursor(HWND window) {
    return reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
}

// The demo's error message, with its "sad" emoticon and its link.
const char* const errorBody = "Wystąpił błąd! <sad>\nWyświetl <a err43434>szczegóły</a> dotyczące błędu.";

}  // namespace

class Links : public ControlTest {
protected:
    // The base SetUp comes first because it provides the control used below. "sad" has to be
    // registered for the tag in errorBody to become an emoticon; an unregistered name stays a
    // word.
    void SetUp() override {
        ControlTest::SetUp();
        Calls().clear();
        style = AddStyle();
        control->RegisterEmoticon("sad", RecordingPicture, 1, 1, 16, 16);
        control->linkCallback = RecordTarget;
        hand = LoadCursorA(nullptr, IDC_HAND);
        beam = LoadCursorA(nullptr, IDC_IBEAM);
    }
    // A class cursor belongs to the window class, not to one window, so a hand or arrow left by a
    // test could reach the next one. It is put back while the window handle still exists, before
    // the base class tears down.
    void TearDown() override {
        if (control && control->hwnd)
            SetClassLongPtrA(control->hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(beam));
        ControlTest::TearDown();
    }

    // Returns the new message's index, which the other helpers take as m.
    int Add(const char* body) {
        control->AddMessage("Ala:", body, style);
        return static_cast<int>(control->messages.size()) - 1;
    }


    int Item(int m, const std::string& text) { return FindItem(Msg(m), text); }

    // The checked at() throws on a bad index, so a failed lookup cannot read beyond the items.
    int Width(int m, int i) { return Msg(m).items.at(i).cx; }

    void Click(POINT p) {
        Send(WM_LBUTTONDOWN, p);
        Send(WM_LBUTTONUP, p);
    }
    // The control picks the cursor while it handles the move, so the class value is read only
    // after the message has been sent.
    HCURSOR CursorAfterMoveTo(POINT p) {
        Send(WM_MOUSEMOVE, p);
        return ClassCursor(control->hwnd);
    }
    // Selection is kept twice, as an item range in each message and as a message range in the
    // control. Both have to read -1, so a leftover in either one is noticed.
    bool NothingSelected() {
        for (const cMsg& msg : control->messages)
            if (msg.selFirst != -1 || msg.selLast != -1) return false;
        return control->selFirstMsg == -1 && control->selLastMsg == -1;
    }

    int style = 0;
    HCURSOR hand = nullptr;
    HCURSOR beam = nullptr;
};

TEST_F(Links, TheDemoErrorLinkIsOneLinkElementWithItsTarget) {
    Add(errorBody);
    int link = Item(0, "szczegóły");
    EXPECT_EQ(Msg(0).items[link].kind, ItemKind::Link);
    EXPECT_EQ(Msg(0).items[link].linkTarget, "err43434");
}

TEST_F(Links, CursorIsTheHandOverLinkWordsOnly) {
    Add(errorBody);
    Add("go <a http://x/>first second</a> after");
    int first = Item(1, "first"), second = Item(1, "second");
    ASSERT_EQ(Msg(1).items[first + 1].kind, ItemKind::Text) << "the space between the link words";
    // A message's top is in content coordinates; subtracting the scroll position gives client
    // ones. The point lies 20 pixels below the last message, and the assertion makes sure it is
    // still inside the window.
    POINT outside = {At(0, 2).x, Msg(1).top + Msg(1).height + 20 - ScrollPos()};
    ASSERT_LT(outside.y, ClientHeight());
    struct Case {
        const char* name;
        POINT at;
        bool overLink;
    };
    // The rows run in order on the same control, so the last one also shows the hand coming back
    // after the beam. Both edges belong to the link word, offset 0 as well as its full width,
    // which is why the following space is probed near its far side.
    const Case cases[] = {
        {"plain text", At(0, Item(0, "Wyświetl")), false},
        {"the link word", At(0, Item(0, "szczegóły")), true},
        {"the link word's left edge", AtOffset(0, Item(0, "szczegóły"), 0), true},
        {"the link word's right edge", AtOffset(0, Item(0, "szczegóły"), Width(0, Item(0, "szczegóły"))), true},
        {"the space after the link", AtOffset(0, Item(0, "szczegóły") + 1, Width(0, Item(0, "szczegóły") + 1) - 1), false},
        {"the word after the link", At(0, Item(0, "dotyczące")), false},
        {"the first word of a two-word link", At(1, first), true},
        {"the space between the link words", At(1, first + 1), false},
        {"the second link word", At(1, second), true},
        {"the title", At(1, 0), false},
        {"outside every message", outside, false},
        {"back on the link", At(0, Item(0, "szczegóły")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CursorAfterMoveTo(c.at), c.overLink ? hand : beam);
    }
}

TEST_F(Links, CursorFollowsLinksWhileDragging) {
    Add("plain words <a t>link</a> more");
    int link = Item(0, "link");
    // Items 0 and 1 are the title and the time, so item 2 is "plain", the first word of the body.
    Send(WM_LBUTTONDOWN, At(0, 2));
    EXPECT_EQ(CursorAfterMoveTo(At(0, link)), hand);
    EXPECT_EQ(Msg(0).selLast, link) << "the drag goes on over the link";
    EXPECT_EQ(CursorAfterMoveTo(At(0, 2)), beam);
    Send(WM_LBUTTONUP, At(0, 2));
}

TEST_F(Links, EmptyStoreLeavesTheCursorAlone) {
    // The arrow is neither of the two cursors the control sets, so any write to the class cursor
    // would show.
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetClassLongPtrA(control->hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
    EXPECT_EQ(CursorAfterMoveTo({30, 30}), arrow);
    Click({30, 30});
    EXPECT_EQ(ClassCursor(control->hwnd), arrow);
}

TEST_F(Links, ClickOnALinkHandsItsTargetToTheCallbackOnce) {
    Add(errorBody);
    POINT link = At(0, Item(0, "szczegóły"));
    Send(WM_LBUTTONDOWN, link);
    EXPECT_TRUE(Calls().empty()) << "the release decides";
    // The press only remembers the link and starts no selection; the release resets both fields to
    // -1.
    EXPECT_EQ(control->pressedLinkMsg, 0);
    EXPECT_EQ(control->selecting, 0);
    Send(WM_LBUTTONUP, link);
    EXPECT_EQ(Calls(), std::vector<std::string>({"err43434"}));
    EXPECT_EQ(control->pressedLinkMsg, -1);
    EXPECT_EQ(control->pressedLinkItem, -1);
    EXPECT_EQ(GetCapture(), nullptr);
    // A mouse move brings up the hand, and none is sent here.
    EXPECT_EQ(ClassCursor(control->hwnd), beam);
}

TEST_F(Links, OnlyAReleaseOnThePressedLinkWordIsAClick) {
    Add(errorBody);
    Add("go <a http://x/>first second</a> after <a other>else</a>");
    int first = Item(1, "first"), second = Item(1, "second");
    POINT errorLink = At(0, Item(0, "szczegóły"));
    POINT firstWord = At(1, first);
    // Negative client coordinates, as a captured mouse reports them above and to the left of the
    // window.
    POINT outsideWindow = {-40, -40};
    struct Case {
        const char* name;
        POINT press;
        std::vector<POINT> moves;
        POINT release;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"the same word", firstWord, {}, firstWord, {"http://x/"}},
        {"another spot of the same word", AtOffset(1, first, 1), {}, AtOffset(1, first, Width(1, first) - 1), {"http://x/"}},
        {"the second word of the same link", firstWord, {}, At(1, second), {}},
        {"the space between the link words", firstWord, {}, At(1, first + 1), {}},
        {"another link", firstWord, {}, At(1, Item(1, "else")), {}},
        {"plain text", firstWord, {}, At(1, Item(1, "after")), {}},
        {"the same word of another message's link", errorLink, {}, firstWord, {}},
        {"outside the window", firstWord, {}, outsideWindow, {}},
        {"away and back", firstWord, {At(1, second), outsideWindow, At(1, 0), firstWord}, firstWord, {"http://x/"}},
        {"away and not back", firstWord, {At(1, second), firstWord, At(1, second)}, At(1, second), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        Send(WM_LBUTTONDOWN, c.press);
        for (POINT p : c.moves) Send(WM_MOUSEMOVE, p);
        // Checked before the release, because the release clears the selection and would hide one
        // made by the moves.
        EXPECT_TRUE(NothingSelected()) << "no selection during a link press";
        Send(WM_LBUTTONUP, c.release);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(control->pressedLinkMsg, -1);
        EXPECT_EQ(control->selecting, 0);
    }
}

TEST_F(Links, LinkReleaseClearsTheSelection) {
    Add("some words here");
    Add(errorBody);
    POINT link = At(1, Item(1, "szczegóły"));
    struct Case {
        const char* name;
        POINT release;
        size_t calls;
    };
    const Case cases[] = {
        {"released on the link", link, 1},
        {"released elsewhere", At(0, 2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        // Each row drags a new selection from message 0, item 2 to message 1, item 4, since the
        // row before has cleared it.
        Send(WM_LBUTTONDOWN, At(0, 2));
        Send(WM_MOUSEMOVE, At(1, 4));
        Send(WM_LBUTTONUP, At(1, 4));
        ASSERT_EQ(Msg(0).selFirst, 2);
        ASSERT_EQ(Msg(1).selLast, 4);

        Send(WM_LBUTTONDOWN, link);
        EXPECT_EQ(Msg(0).selFirst, 2) << "the press keeps the selection";
        EXPECT_EQ(Msg(1).selLast, 4);
        EXPECT_EQ(control->selFirstMsg, 0);
        Send(WM_LBUTTONUP, c.release);
        EXPECT_TRUE(NothingSelected());
        EXPECT_EQ(Calls().size(), c.calls);
    }
}

TEST_F(Links, WithoutACallbackAClickOnlyClearsTheSelection) {
    Add(errorBody);
    control->linkCallback = nullptr;
    POINT word = At(0, Item(0, "Wyświetl"));
    // The double click gives the later click a selection to clear, and the assertion below proves
    // it is there.
    Send(WM_LBUTTONDBLCLK, word);
    Send(WM_LBUTTONUP, word);
    ASSERT_FALSE(NothingSelected());
    Click(At(0, Item(0, "szczegóły")));
    EXPECT_TRUE(NothingSelected());
    EXPECT_EQ(control->pressedLinkMsg, -1);
}

TEST_F(Links, TheCallbackGetsACopyOfTheTarget) {
    Add(errorBody);
    control->linkCallback = ScribbleOnTarget;
    POINT link = At(0, Item(0, "szczegóły"));
    Click(link);
    // The second click would record "scribbled" if the first callback had reached the stored
    // target.
    Click(link);
    EXPECT_EQ(Calls(), std::vector<std::string>({"err43434", "err43434"}));
    EXPECT_EQ(Msg(0).items[Item(0, "szczegóły")].linkTarget, "err43434");
}

TEST_F(Links, AReleaseInsideTheCallbackCallsNothingMore) {
    Add(errorBody);
    reentryWindow = control->hwnd;
    control->linkCallback = ReleaseAgainInside;
    POINT link = At(0, Item(0, "szczegóły"));
    reentryPoint = link;
    // The control has to forget the pressed link before it calls out. Otherwise the nested
    // release, at the same point, would match the press again.
    Send(WM_LBUTTONDOWN, link);
    Send(WM_LBUTTONUP, link);
    EXPECT_EQ(Calls(), std::vector<std::string>({"err43434"}));
    EXPECT_EQ(control->pressedLinkMsg, -1);
    EXPECT_EQ(control->pressedLinkItem, -1);
}

TEST_F(Links, DoubleClickOnALinkCallsOnceAndSelectsTheWord) {
    Add(errorBody);
    int link = Item(0, "szczegóły");
    POINT p = At(0, link);
    Click(p);
    // Windows sends a double click as down, up, double click, up. The first release makes the
    // call; the double click selects the word instead of pressing the link, so the second release
    // neither calls nor clears.
    Send(WM_LBUTTONDBLCLK, p);
    Send(WM_LBUTTONUP, p);
    EXPECT_EQ(Calls(), std::vector<std::string>({"err43434"}));
    EXPECT_EQ(Msg(0).selFirst, link);
    EXPECT_EQ(Msg(0).selLast, link);
}

TEST_F(Links, ALinkWordCutIntoPiecesIsNoLink) {
    // At this width the word does not fit on a line, and the layout cuts it into Piece items,
    // which do not act as links.
    Resize(120, 400);
    Add("<a cut>toJestJakaśStrasznieDługaWiadomość</a>");
    int piece = -1;
    for (int i = 0; i < Msg(0).ItemCount(); ++i) {
        EXPECT_NE(Msg(0).items[i].kind, ItemKind::Link);
        if (piece < 0 && Msg(0).items[i].kind == ItemKind::Piece) piece = i;
    }
    ASSERT_GE(piece, 0);
    EXPECT_EQ(CursorAfterMoveTo(At(0, piece)), beam);
    Click(At(0, piece));
    EXPECT_TRUE(Calls().empty());

    // Wide enough again, the word is a link again.
    Resize(300, 400);
    // The new width rebuilds the items from the body, and the whole word is item 2 again.
    ASSERT_EQ(Msg(0).items[2].kind, ItemKind::Link);
    EXPECT_EQ(CursorAfterMoveTo(At(0, 2)), hand);
    Click(At(0, 2));
    EXPECT_EQ(Calls(), std::vector<std::string>({"cut"}));
}
