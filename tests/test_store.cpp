// The message store: stacking, the total height, the scroll range and
// position, re-layout on a width change, and adds that fail.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/Measure.h"

namespace {

// The loops walk this list with i % kBodyCount, but some tests count on the order: entry 1 is one
// long word without spaces, which a narrow control must cut, and the waiting-size test expects
// that very message to change at width 120. The last entry is an empty body.
const char* const kBodies[] = {
    "krótka",
    "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów",
    "ala\nma\nkota",
    "<b>Ala</b> ma kota, a kot ma <a http://ala.pl>Alę</a> i jeszcze kilka słów, żeby się "
    "zawinęło w kilku miejscach <col ff0000>na czerwono</col>.",
    "",
};
const int kBodyCount = sizeof kBodies / sizeof kBodies[0];

// GetScrollInfo reads cbSize and fMask on entry, so both are set before the call.
SCROLLINFO ScrollInfo(HWND window) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, SB_VERT, &info);
    return info;
}

// What a message looks like after layout, to tell whether anything changed.
struct Snapshot {
    int top, height;
    RECT body;
    // Three numbers an item, so an item gained or lost shows up as a different length. Item widths
    // and heights are not recorded.
    std::vector<int> values;  // kind, x, y of every item
};

Snapshot Take(const cMsg& msg) {
    Snapshot s{msg.top, msg.height, msg.bodyRect, {}};
    for (const cMsgItem& it : msg.items) {
        s.values.push_back(it.kind);
        s.values.push_back(it.x);
        s.values.push_back(it.y);
    }
    return s;
}

// RECT has no comparison of its own, hence the side by side check; the vectors compare both length
// and contents.
bool Same(const Snapshot& a, const Snapshot& b) {
    return a.top == b.top && a.height == b.height && a.body.left == b.body.left &&
           a.body.top == b.body.top && a.body.right == b.body.right &&
           a.body.bottom == b.body.bottom && a.values == b.values;
}

}  // namespace

class Store : public ControlTest {
protected:
    // Style numbers belong to one control, and a fresh control has none, so the style is added
    // after the base set-up has run.
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }

    // Gives a test an empty control with another separator. The old style number goes with the old
    // control, so style is assigned again before any message is added.
    void Restart(int separator) {
        Destroy();
        Create(300, 400);
        style = AddStyle();
        control->SetSeparator(separator, 0x808080);
    }

    // The stacking rules for every stored message.
    void CheckStack() {
        // Separators stand only between messages. With separator 4 and heights 20 and 30, the tops
        // are 0 and 24 and the total is 50 + 4 = 54. An empty store needs its own case, or (n - 1)
        // * s would ask for -4.
        const int s = control->separatorWidth;
        int n = static_cast<int>(control->messages.size());
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(Msg(i).index, i);
            EXPECT_EQ(Msg(i).top, i == 0 ? 0 : Msg(i - 1).top + Msg(i - 1).height + s)
                << "message " << i;
            sum += Msg(i).height;
        }
        EXPECT_EQ(control->totalHeight, n == 0 ? 0 : sum + (n - 1) * s);
    }

    // Each stored message as tall as the same message built afresh at the
    // control's width.
    void CheckHeightsFollowTheWidth() {
        for (size_t i = 0; i < control->messages.size(); ++i) {
            const cMsg& msg = Msg(static_cast<int>(i));
            // Built from the stored title, body and time, so that the width a message was last
            // laid out for is the only thing that can make the heights differ.
            cMsg fresh(control.get(), msg.title.c_str(), msg.body.c_str(), msg.style, 0,
                       ClientWidth(), 0, msg.time);
            EXPECT_EQ(msg.height, fresh.height) << "message " << i;
        }
    }

    void CheckScrollRange() {
        SCROLLINFO info = ScrollInfo(control->hwnd);
        EXPECT_EQ(info.nMin, 0);
        // The range's upper end is the last row, not the number of rows: a list 500 high ends at
        // 499. Call this with at least one message stored, as an empty list would make it expect
        // -1.
        EXPECT_EQ(info.nMax, control->totalHeight - 1);
        // The bar keeps its page within the range: at most the whole list.
        EXPECT_EQ(static_cast<int>(info.nPage), std::min(ClientHeight(), control->totalHeight));
    }

    int style = 0;
};

TEST_F(Store, MessagesStackWithTheSeparatorBetweenThem) {
    for (int separator : {0, 1, 4}) {
        SCOPED_TRACE("separator " + std::to_string(separator));
        Restart(separator);
        // Done while the store is still empty, so that a layout without messages is covered too.
        Resize(260, 400);
        EXPECT_EQ(control->totalHeight, 0) << "an empty store lays out to nothing";
        // Two rounds, so each body also stands after the last one in the list, the empty one.
        for (int i = 0; i < 2 * kBodyCount; ++i) {
            control->AddMessage("Jan:", kBodies[i % kBodyCount], style);
            CheckStack();
            EXPECT_EQ(Msg(i).width, ClientWidth());
        }
        CheckHeightsFollowTheWidth();
        // Narrower than the 260 the messages were added at, then wider, then in between: heights
        // must follow in both directions, with nothing left over from the layout before.
        for (int width : {140, 420, 300}) {
            SCOPED_TRACE("width " + std::to_string(width));
            Resize(width, 400);
            CheckStack();
            CheckHeightsFollowTheWidth();
            CheckScrollRange();
        }
    }
}

TEST_F(Store, AddingScrollsToTheEnd) {
    const int ch = ClientHeight();
    bool reachedLong = false;
    // Runs on to three client heights, so the checks see lists shorter than the window as well as
    // longer ones.
    for (int i = 0; control->totalHeight < 3 * ch; ++i) {
        control->AddMessage("Jan:", kBodies[i % kBodyCount], style);
        int total = control->totalHeight;
        SCOPED_TRACE("message " + std::to_string(i) + ", total " + std::to_string(total));
        CheckScrollRange();
        // With a client 400 high, a total of 450 puts the position at 50, and a total of 300
        // leaves it at 0.
        EXPECT_EQ(ScrollPos(), total > ch ? total - ch : 0);
        // The end is position == total - ch, not "nothing left below". A list 300 high in a client
        // of 400 stands at 0 while its end would be -100, so the answer is false; at exactly 400
        // both are 0 and it is true.
        EXPECT_EQ(control->IsScrolledToBottom(), total >= ch) << "exact rule";
        reachedLong = reachedLong || total > ch;
    }
    ASSERT_TRUE(reachedLong);

    // Scrolled up, the view is not at the end; adding jumps back there.
    control->ScrollTo(0);
    EXPECT_EQ(ScrollPos(), 0);
    EXPECT_FALSE(control->IsScrolledToBottom());
    control->AddMessage("Jan:", "jeszcze jedna", style);
    EXPECT_EQ(ScrollPos(), control->totalHeight - ch);
    EXPECT_TRUE(control->IsScrolledToBottom());

    control->ScrollTo(17);
    EXPECT_FALSE(control->IsScrolledToBottom());
    control->ScrollToBottom();
    EXPECT_EQ(ScrollPos(), control->totalHeight - ch);
    EXPECT_TRUE(control->IsScrolledToBottom());
}

TEST_F(Store, AtTheBottomOnlyWhenThePositionIsExactlyTheEnd) {
    control->AddMessage("Jan:", "ala ma kota", style);
    const int h = control->totalHeight;
    const int width = 300;

    // The width stays the same through all three sizes, so h remains the list's height and only
    // the window's height moves around it.
    Resize(width, h);  // exactly as tall as the window
    ASSERT_EQ(ClientHeight(), h);
    ASSERT_EQ(control->totalHeight, h);
    EXPECT_EQ(ScrollPos(), 0);
    EXPECT_TRUE(control->IsScrolledToBottom());

    Resize(width, h + 1);  // shorter than the window
    EXPECT_EQ(ScrollPos(), 0);
    EXPECT_FALSE(control->IsScrolledToBottom());
    control->ScrollToBottom();
    EXPECT_EQ(ScrollPos(), 0) << "the bar clamps a negative position";
    EXPECT_FALSE(control->IsScrolledToBottom());

    // The end is now at 1 while the view stays at 0: losing a row of height does not scroll by
    // itself, so only the explicit call reaches the end.
    Resize(width, h - 1);  // one pixel taller than the window
    EXPECT_EQ(ScrollPos(), 0);
    EXPECT_FALSE(control->IsScrolledToBottom());
    control->ScrollToBottom();
    EXPECT_EQ(ScrollPos(), 1);
    EXPECT_TRUE(control->IsScrolledToBottom());
}

TEST_F(Store, WidthChangeBreaksEveryMessageAgainAndResetsTheRange) {
    for (int i = 0; i < 12; ++i) control->AddMessage("Jan:", kBodies[i % kBodyCount], style);
    std::vector<int> wide;
    for (const cMsg& msg : control->messages) wide.push_back(msg.height);
    int wideTotal = control->totalHeight;

    Resize(150, 400);
    EXPECT_GT(control->totalHeight, wideTotal);
    int taller = 0;
    // Counts the messages that grew. Not all of them need to, since a short or empty body may take
    // one line at either width.
    for (size_t i = 0; i < wide.size(); ++i) taller += Msg(static_cast<int>(i)).height > wide[i];
    EXPECT_GT(taller, 0);
    CheckStack();
    CheckHeightsFollowTheWidth();
    CheckScrollRange();

    // Back at the first width but with another height: the heights must come out as before,
    // because they depend on the width alone.
    Resize(300, 250);
    for (size_t i = 0; i < wide.size(); ++i) EXPECT_EQ(Msg(static_cast<int>(i)).height, wide[i]);
    EXPECT_EQ(control->totalHeight, wideTotal);
    CheckScrollRange();
}

TEST_F(Store, RelayoutStopsAtAWaitingSizeBeforeTheFirstMessage) {
    for (int i = 0; i < 4; ++i) control->AddMessage("Jan:", kBodies[i], style);
    std::vector<Snapshot> before;
    for (const cMsg& msg : control->messages) before.push_back(Take(msg));
    // Empties the queue first, so that the WM_SIZE posted below is the only one waiting.
    PumpMessages();

    // Posted, not sent: a sent message would be handled at once, while this one stays in the queue
    // for Relayout to find. Nothing may pump until it is taken out again.
    ASSERT_TRUE(PostMessageA(control->hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 400)));
    control->Relayout(120);
    EXPECT_EQ(control->totalHeight, 0);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Same(Take(Msg(static_cast<int>(i))), before[i])) << "message " << i;
    MSG waiting;
    // PM_REMOVE also clears the way for the next call, which would otherwise stop early like the
    // first. The message is not dispatched, so the window keeps its real size.
    EXPECT_TRUE(PeekMessageA(&waiting, control->hwnd, WM_SIZE, WM_SIZE, PM_REMOVE))
        << "the waiting size stays in the queue";

    // With nothing waiting the same call lays everything out.
    control->Relayout(120);
    CheckStack();
    EXPECT_GT(control->totalHeight, 0);
    EXPECT_FALSE(Same(Take(Msg(1)), before[1]));
    // The client width has not changed since the snapshots were taken, so laying out for it again
    // must restore them exactly.
    control->Relayout(ClientWidth());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Same(Take(Msg(static_cast<int>(i))), before[i])) << "message " << i;
}

TEST_F(Store, AddWithAnUnknownStyleThrowsAndChangesNothing) {
    // At least 50 rows more than the window shows, so position 10 is within reach and a failed add
    // that scrolled to the end would be noticed.
    for (int i = 0; control->totalHeight < ClientHeight() + 50; ++i)
        control->AddMessage("Jan:", kBodies[i % kBodyCount], style);
    control->ScrollTo(10);
    ASSERT_EQ(ScrollPos(), 10);
    const size_t count = control->messages.size();
    const int total = control->totalHeight;
    const SCROLLINFO info = ScrollInfo(control->hwnd);
    const Snapshot last = Take(control->messages.back());

    // One past the style just added, far past it, and negative.
    for (int bad : {style + 1, 1000, -1}) {
        SCOPED_TRACE("style " + std::to_string(bad));
        EXPECT_THROW(control->AddMessage("Jan:", "nie dojdzie", bad), std::out_of_range);
        EXPECT_EQ(control->messages.size(), count);
        EXPECT_EQ(control->totalHeight, total);
        SCROLLINFO now = ScrollInfo(control->hwnd);
        EXPECT_EQ(now.nMin, info.nMin);
        EXPECT_EQ(now.nMax, info.nMax);
        EXPECT_EQ(now.nPage, info.nPage);
        EXPECT_EQ(now.nPos, info.nPos);
        EXPECT_EQ(ScrollPos(), 10);
        EXPECT_TRUE(Same(Take(control->messages.back()), last));
    }
    // The next good message takes the place the failed ones did not.
    control->AddMessage("Jan:", "dojdzie", style);
    ASSERT_EQ(control->messages.size(), count + 1);
    EXPECT_EQ(control->messages.back().index, static_cast<int>(count));
    CheckStack();

    // A control without any style.
    Destroy();
    Create(300, 400);
    // Number 0 is no default: without a style it fails like any other number.
    EXPECT_THROW(control->AddMessage("Jan:", "x", 0), std::out_of_range);
    EXPECT_TRUE(control->messages.empty());
    EXPECT_EQ(control->totalHeight, 0);
}

TEST_F(Store, LayoutReusesTheParsedItemsAndMakesNoGdiObjects) {
    control->AddMessage("Jan:", "ala ma <b>kota</b>", style);
    control->AddMessage("Jan:", kBodies[1], style);
    std::vector<int> widths;
    for (const cMsgItem& it : Msg(0).items) widths.push_back(it.cx);

    // The body is parsed once: new fonts do not re-measure it at the next layout.
    LOGFONTA big = BodyLogFont();
    big.lfHeight = 30;
    Style(style).SetTextFonts(&big, 0);
    // Counted after the fonts are replaced, so that objects made or freed by that change do not
    // enter the comparison.
    const long objects = ListMsgsLiveGdiObjects();
    // Two changes of width, so the messages are laid out again and end at the width they started
    // from.
    Resize(250, 400);
    Resize(300, 400);
    ASSERT_EQ(Msg(0).items.size(), widths.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_EQ(Msg(0).items[i].cx, widths[i]);
    EXPECT_EQ(ListMsgsLiveGdiObjects(), objects) << "layout and painting leave no objects behind";
    control->AddMessage("Jan:", "i jeszcze <i>jedna</i> <col ff0000>wiadomość</col>", style);
    EXPECT_EQ(ListMsgsLiveGdiObjects(), objects);
}

TEST_F(Store, SearchesOverTheTopsMatchAPlainScan) {
    for (int separator : {0, 1, 4}) {
        SCOPED_TRACE("separator " + std::to_string(separator));
        Restart(separator);
        for (int i = 0; i < 9; ++i) control->AddMessage("Jan:", kBodies[i % kBodyCount], style);
        const int n = static_cast<int>(control->messages.size());
        // Starts above the first message and runs past the last, where the expected answers are n
        // for "none reaches" and -1 for "none here".
        for (int y = -3; y <= control->totalHeight + 3; ++y) {
            int reaching = n, at = -1;
            // Scanning backwards, reaching is overwritten down to the lowest index, while at keeps
            // the first hit, the highest. With separator 0 and two messages 20 high, y 20 touches
            // both: reaching is 0, at is 1. With separator 4, y 22 falls in the gap: reaching is
            // 1, at is -1.
            for (int i = n - 1; i >= 0; --i) {
                if (Msg(i).top + Msg(i).height >= y) reaching = i;
                if (at < 0 && Msg(i).top <= y && y <= Msg(i).top + Msg(i).height) at = i;
            }
            ASSERT_EQ(control->FirstMessageReaching(y), reaching) << "y " << y;
            ASSERT_EQ(control->MessageAt(y), at) << "y " << y << ", the later one where two touch";
        }
    }
}

// A change of height alone keeps every layout (items stand where the width
// put them); a style or separator change made since is still laid out at the
// next size change, as a whole re-layout would.
TEST_F(Store, HeightChangeAloneKeepsTheLayoutsUnlessTheirInputsChanged) {
    int s = AddStyle();
    for (int i = 0; i < 5; ++i)
        control->AddMessage("Ala:", "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów i reszta", s);
    Resize(200, 400);
    std::vector<int> heights;
    for (const cMsg& msg : control->messages) heights.push_back(msg.height);
    int total = control->totalHeight;

    // A running count, so an unchanged value across the resize shows that no text was measured in
    // between.
    long long before = cMeasurer::CharactersMeasured();
    Resize(200, 250);
    EXPECT_EQ(cMeasurer::CharactersMeasured(), before) << "the long words were cut again";
    EXPECT_EQ(control->totalHeight, total);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(control->hwnd, SB_VERT, &info);
    EXPECT_EQ(info.nMax, total - 1);
    EXPECT_EQ(static_cast<int>(info.nPage), std::min(ClientHeight(), total));

    Style(s).SetMargins(10, 10, 10, 10);
    // The width is still 200, so only the changed margins can be the reason for a new layout.
    Resize(200, 300);
    EXPECT_GT(cMeasurer::CharactersMeasured(), before);
    for (size_t i = 0; i < control->messages.size(); ++i)
        EXPECT_GT(control->messages[i].height, heights[i]) << "message " << i;

    control->SetSeparator(7, 0);
    Resize(200, 320);
    // Starts at 1 because the first message has none above it to measure from.
    for (size_t i = 1; i < control->messages.size(); ++i)
        EXPECT_EQ(Msg(int(i)).top, Msg(int(i) - 1).top + Msg(int(i) - 1).height + 7);
}
