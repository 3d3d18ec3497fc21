// A selection kept as places: what each element spans, which elements a
// stretch of places touches, selecting from places by characters and by
// words, the ends read back whichever way the selection was made, and the
// places kept through a re-layout and inserted messages.
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

// Three messages shared by the tests below. A place is a byte offset into a message's body source,
// tags included, and the header's places sort before offset 0: the title runs from Title to Time,
// the time from Time to 0. In message 0 "dwa" starts at 7, after "raz " and "<b>", and "trzy" at
// 15, after "</b>" and a space.
class Places : public ControlTest {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can index messages 0 to
    // 2 without checking.
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
        // Words, a bold run, a line break and a link.
        ASSERT_EQ(control->AddMessage("Ala:", "raz <b>dwa</b> trzy\ncztery <a http://x.pl>pięć</a>", style), 0);
        ASSERT_EQ(control->AddMessage("Ola", "drugi tekst", style), 0);
        ASSERT_EQ(control->AddMessage("Ela:", "trzeci", style), 0);
    }
    // Body offset of `text` in message m.
    int Offset(int m, const std::string& text) {
        // Finds the first occurrence only, so the text looked for must not appear earlier in the
        // body. When it is missing the test is marked failed but goes on, with -1 as the offset.
        size_t at = Msg(m).body.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        return static_cast<int>(at);
    }
    int style = 0;
};

TEST_F(Places, ElementsSpanTheirSourceAndTheHeaderItsTwoPlaces) {
    const cMsg& msg = Msg(0);
    int from = 0, to = 0;
    ASSERT_TRUE(msg.ItemSpan(0, from, to));
    EXPECT_EQ(from, MsgPlace::Title);
    EXPECT_EQ(to, MsgPlace::Time);
    ASSERT_TRUE(msg.ItemSpan(1, from, to));
    EXPECT_EQ(from, MsgPlace::Time);
    EXPECT_EQ(to, 0);
    // Every body element spans its source, in order and inside the body.
    int previousEnd = 0;
    for (int i = 2; i < msg.ItemCount(); ++i) {
        ASSERT_TRUE(msg.ItemSpan(i, from, to));
        EXPECT_LE(0, from);
        // Strictly less: even a line break must cover some of the source, or no place could ever
        // touch it.
        EXPECT_LT(from, to) << Describe(msg);
        EXPECT_LE(to, static_cast<int>(msg.body.size()));
        // Pieces and hidden elements are held to the bounds above but not to the order, and they
        // leave previousEnd as it was.
        if (msg.items[i].kind != ItemKind::Piece && msg.items[i].kind != ItemKind::Hidden) {
            EXPECT_LE(previousEnd, from);
            previousEnd = to;
        }
    }
    // One past the last element and -1 are both refused.
    EXPECT_FALSE(msg.ItemSpan(msg.ItemCount(), from, to));
    EXPECT_FALSE(msg.ItemSpan(-1, from, to));
}

TEST_F(Places, AStretchTouchesTheElementsItMeetsAndNoOthers) {
    cMsg& msg = Msg(0);
    const int dwa = FindItem(msg, "dwa");
    const int trzy = FindItem(msg, "trzy");
    const int piec = FindItem(msg, "pięć");
    const int d = Offset(0, "dwa");
    struct Case {
        const char* name;
        int from, to;
        int first, last;
    } cases[] = {
        {"inside one word", d + 1, d + 2, dwa, dwa},
        {"a word's end to the next word's start", d + 3, Offset(0, "trzy") + 1, dwa + 1, trzy},
        // The tags between two words are no element.
        {"the closing tag alone", d + 3, d + 7, -1, -1},
        {"the title only", MsgPlace::Title, MsgPlace::Time, 0, 0},
        {"the header", MsgPlace::Title, 0, 0, 1},
        {"the time into the body", MsgPlace::Time, d + 1, 1, dwa},
        {"the last word to the end", Offset(0, "pięć"), static_cast<int>(msg.body.size()), piec, msg.ItemCount() - 1},
        {"kept to the message", -100, 100000, 0, msg.ItemCount() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is cleared between cases, so each one also shows that the new stretch fully
        // replaces the one before. Stretches are half-open: d + 1 to d + 2 is the "w" of "dwa"
        // alone.
        msg.SelectPlaces(c.from, c.to);
        EXPECT_EQ(msg.selFirst, c.first);
        EXPECT_EQ(msg.selLast, c.last);
        // The places are kept even when no element is touched: the closing tag's 10 to 14 stays
        // stored while selFirst is -1. So an unset selFirst does not mean that the places are
        // None.
        EXPECT_EQ(msg.selFromPlace, msg.ClampPlace(c.from));
        EXPECT_EQ(msg.selToPlace, msg.ClampPlace(c.to));
    }
    // A stretch of nothing selects nothing, and no places stay.
    EXPECT_TRUE(msg.SelectPlaces(d + 1, d + 1));
    EXPECT_EQ(msg.selFirst, -1);
    EXPECT_EQ(msg.selFromPlace, MsgPlace::None);
    // An end before its start, asked for when nothing is selected, reports false; the empty
    // stretch above reported true as it dropped the last case's selection.
    EXPECT_FALSE(msg.SelectPlaces(d + 2, d + 1));
}

TEST_F(Places, TheSelectedPartOfAnElement) {
    cMsg& msg = Msg(0);
    const int dwa = FindItem(msg, "dwa");
    const int d = Offset(0, "dwa");
    int from = 0, to = 0;
    msg.SelectPlaces(d + 1, d + 2);
    ASSERT_TRUE(msg.SelectedPart(dwa, from, to));
    EXPECT_EQ(from, d + 1);
    EXPECT_EQ(to, d + 2);
    // The element after "dwa" is the space at 14, which the stretch 8 to 9 does not reach.
    EXPECT_FALSE(msg.SelectedPart(dwa + 1, from, to));
    // Selected by elements, an element is selected whole.
    msg.SelectItems(dwa, dwa);
    ASSERT_TRUE(msg.SelectedPart(dwa, from, to));
    EXPECT_EQ(from, d);
    EXPECT_EQ(to, d + 3);
    // Selecting by elements drops the places left by SelectPlaces above. None is what marks a
    // selection without places, and the part then comes from the element's own span, 7 to 10.
    EXPECT_EQ(msg.selFromPlace, MsgPlace::None);
}

TEST_F(Places, SelectRangeByCharactersSetsEveryMessageAndTheDrag) {
    control->selectionUnit = ListMsgsSelect::Characters;
    // The anchor lies below the active end, so the range runs backwards through the list.
    const ListMsgsPosition anchor = {2, 3};
    const ListMsgsPosition active = {0, Offset(0, "trzy") + 2};
    control->SelectRange(anchor, active);
    // The upper message is taken from the active end to its body's end, the one between whole from
    // its title, and the lower one from its title to the anchor.
    EXPECT_EQ(Msg(0).selFromPlace, active.place);
    EXPECT_EQ(Msg(0).selToPlace, static_cast<int>(Msg(0).body.size()));
    EXPECT_EQ(Msg(1).selFromPlace, MsgPlace::Title);
    EXPECT_EQ(Msg(1).selFirst, 0);
    EXPECT_EQ(Msg(1).selLast, Msg(1).ItemCount() - 1);
    EXPECT_EQ(Msg(2).selFromPlace, MsgPlace::Title);
    EXPECT_EQ(Msg(2).selToPlace, 3);
    EXPECT_EQ(control->selFirstMsg, 0);
    EXPECT_EQ(control->selLastMsg, 2);
    // The control's own ends name the elements touched, though both words are only partly
    // selected.
    EXPECT_EQ(control->selFirstItem, FindItem(Msg(0), "trzy"));
    EXPECT_EQ(control->selLastItem, FindItem(Msg(2), "trzeci"));
    ListMsgsPosition a, b;
    ASSERT_TRUE(control->GetSelectionRange(a, b));
    // The ends come back in the order they were given, not sorted by position in the list.
    EXPECT_EQ(a, anchor);
    EXPECT_EQ(b, active);
    // A narrower stretch leaves the messages it no longer reaches unselected.
    control->SelectRange({1, 2}, {1, 4});
    EXPECT_EQ(Msg(0).selFirst, -1);
    EXPECT_EQ(Msg(0).selFromPlace, MsgPlace::None);
    EXPECT_EQ(Msg(2).selFirst, -1);
    EXPECT_EQ(Msg(1).selFromPlace, 2);
    control->ClearSelection();
    EXPECT_FALSE(control->GetSelectionRange(a, b));
    EXPECT_EQ(Msg(1).selFromPlace, MsgPlace::None);
    EXPECT_EQ(control->selLastMsg, -1);
}

// The unit is not set here, so the control's starting one is in effect.
TEST_F(Places, SelectRangeByWordsTakesWholeElements) {
    const int d = Offset(0, "dwa");
    struct Case {
        const char* name;
        ListMsgsPosition anchor, active;
        int firstMsg, firstItem, lastMsg, lastItem;
    } cases[] = {
        {"inside one word", {0, d + 1}, {0, d + 2}, 0, FindItem(Msg(0), "dwa"), 0, FindItem(Msg(0), "dwa")},
        {"nothing: the word it lies in", {0, d + 1}, {0, d + 1}, 0, FindItem(Msg(0), "dwa"), 0, FindItem(Msg(0), "dwa")},
        {"backwards over two messages", {1, 3}, {0, d + 1}, 0, FindItem(Msg(0), "dwa"), 1, FindItem(Msg(1), "drugi")},
        {"from a message's end: the next one's title", {0, 100000}, {1, 2}, 1, 0, 1, FindItem(Msg(1), "drugi")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike a stretch of characters, two equal ends still take a word: 8 to 8 selects all of
        // "dwa".
        control->SelectRange(c.anchor, c.active);
        EXPECT_EQ(control->selFirstMsg, c.firstMsg);
        EXPECT_EQ(control->selLastMsg, c.lastMsg);
        EXPECT_EQ(Msg(c.firstMsg).selFirst, c.firstItem);
        EXPECT_EQ(Msg(c.lastMsg).selLast, c.lastItem);
        // Whole elements need no places, so none are stored.
        EXPECT_EQ(Msg(c.firstMsg).selFromPlace, MsgPlace::None);
        ListMsgsPosition a, b;
        ASSERT_TRUE(control->GetSelectionRange(a, b));
        // The anchor keeps its own message even where nothing is selected in it: in the last case
        // it stays in message 0 while the selection begins in message 1.
        EXPECT_EQ(a.message, std::min(c.anchor.message, static_cast<int>(control->messages.size()) - 1));
    }
}

TEST_F(Places, TheEndsOfASelectionMadeByElements) {
    // A drag from the third message back into the first, by elements.
    Drag(AtOffset(2, FindItem(Msg(2), "trzeci"), 2), At(0, FindItem(Msg(0), "trzy")));
    ListMsgsPosition anchor, active;
    ASSERT_TRUE(control->GetSelectionRange(anchor, active));
    EXPECT_EQ(active.message, 0);
    // Ends made by elements are widened to the words' outer edges. The drag went upwards, so the
    // active end is where "trzy" starts, and the anchor is where "trzeci" ends rather than the
    // spot pressed.
    EXPECT_EQ(active.place, Offset(0, "trzy"));
    EXPECT_EQ(anchor.message, 2);
    EXPECT_EQ(anchor.place, static_cast<int>(Msg(2).body.size()));
}

TEST_F(Places, PlacesStayThroughARelayoutAndInsertedMessages) {
    control->selectionUnit = ListMsgsSelect::Characters;
    const int c = Offset(0, "cztery");
    control->SelectRange({0, c + 2}, {1, 4});
    // An element's index holds only for one layout, as cutting words into pieces changes the list;
    // the place does not change. With "cztery" at 20, the place kept is 22, its "t".
    const int before = Msg(0).selFirst;
    // Narrow enough to cut words into pieces: the first element touched
    // is the first one holding the place's character, a piece of "cztery".
    Resize(60, 400);
    EXPECT_EQ(Msg(0).selFromPlace, c + 2);
    int holding = -1;
    for (int i = 0; i < Msg(0).ItemCount() && holding < 0; ++i) {
        int from = 0, to = 0;
        Msg(0).ItemSpan(i, from, to);
        // Half-open again: a piece ending at 22 does not hold the character there.
        if (from <= c + 2 && c + 2 < to) holding = i;
    }
    EXPECT_EQ(Msg(0).items[holding].kind, ItemKind::Piece) << Describe(Msg(0));
    EXPECT_EQ(Msg(0).selFirst, holding) << Describe(Msg(0));
    Resize(300, 400);
    // Widened again, the index is worked out anew from the place and comes back to its first
    // value.
    EXPECT_EQ(Msg(0).selFirst, before);

    std::vector<ListMsgsMessage> older = {{"Stary:", "dawny tekst", style}, {"Stary:", "jeszcze", style}};
    ASSERT_EQ(control->InsertMessages(0, older.data(), older.size()), 2);
    ListMsgsPosition anchor, active;
    ASSERT_TRUE(control->GetSelectionRange(anchor, active));
    // Two messages stored at 0 move the ends from messages 0 and 1 to 2 and 3, with their places
    // untouched.
    EXPECT_EQ(anchor, (ListMsgsPosition{2, c + 2}));
    EXPECT_EQ(active, (ListMsgsPosition{3, 4}));
    EXPECT_EQ(Msg(2).selFromPlace, c + 2);
    EXPECT_EQ(Msg(0).selFirst, -1);
    EXPECT_EQ(StoreProblem(*control), "");
}

}  // namespace

namespace {

// Starts without the messages of Places; each test adds its own.
class PlacesRepaint : public ControlTest {};

// Messages inserted between the ends of a stretch of characters are
// selected with it; inserted outside it, they are not.
TEST_F(PlacesRepaint, MessagesInsertedInsideAStretchAreSelected) {
    const int style = AddStyle();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(control->AddMessage("Ola:", "pierwsze drugie", style), 0);
    control->selectionUnit = ListMsgsSelect::Characters;
    // The range ends in message 2, and storing two messages at 2 pushes that one to 4. The new 2
    // and 3 then lie between the ends and must be selected whole, while 4 keeps its end at 5.
    control->SelectRange({1, 3}, {2, 5});
    std::vector<ListMsgsMessage> batch = {{"Nowy:", "wstawiony", style}, {"Nowy:", "też", style}};
    ASSERT_EQ(control->InsertMessages(2, batch.data(), batch.size()), 2);
    for (int e : {2, 3}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(Msg(e).selFromPlace, MsgPlace::Title);
        EXPECT_EQ(Msg(e).selToPlace, static_cast<int>(Msg(e).body.size()));
        EXPECT_EQ(Msg(e).selLast, Msg(e).ItemCount() - 1);
    }
    EXPECT_EQ(Msg(4).selToPlace, 5);
    // There are six messages now, so 6 appends after the range's end at 4.
    ASSERT_EQ(control->InsertMessages(6, batch.data(), batch.size()), 2);
    EXPECT_EQ(Msg(6).selFirst, -1);
    EXPECT_EQ(Msg(6).selFromPlace, MsgPlace::None);
    ASSERT_EQ(control->InsertMessages(0, batch.data(), batch.size()), 2);
    EXPECT_EQ(Msg(0).selFirst, -1);
    EXPECT_EQ(StoreProblem(*control), "");
}

// A list whose messages may draw outside their boxes paints its whole view
// for a change of the selection; a drag move that changes nothing paints
// nothing.
TEST_F(PlacesRepaint, ADragMoveThatChangesNothingPaintsNothing) {
    const int style = AddStyle(1, -2, 3);
    control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
    for (int i = 0; i < 6; ++i) control->AddMessage("Ola:", "uśmiech <smile> i słowa", style);
    control->ScrollTo(0);
    // Without this the test could pass for the wrong reason, as a narrower repaint might miss the
    // pictures.
    ASSERT_TRUE(control->MayDrawOutsideBoxes());
    for (ListMsgsSelect unit : {ListMsgsSelect::Words, ListMsgsSelect::Characters}) {
        SCOPED_TRACE(unit == ListMsgsSelect::Words ? "words" : "characters");
        control->selectionUnit = unit;
        const POINT from = At(1, FindItem(Msg(1), "słowa"));
        Send(WM_LBUTTONDOWN, from);
        Send(WM_MOUSEMOVE, {from.x + 1, from.y});
        // The first move may change the selection and paint, so its pictures are forgotten; the
        // second goes to the same point and must draw none.
        ClearPictureCalls();
        Send(WM_MOUSEMOVE, {from.x + 1, from.y});
        EXPECT_TRUE(PictureCalls().empty()) << PictureCalls().size() << " pictures";
        // Ends the drag, so that the next unit begins with a fresh press.
        Send(WM_LBUTTONUP, {from.x + 1, from.y});
    }
}

}  // namespace
