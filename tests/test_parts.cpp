// The parts on their own, each over fake doors that record what the part asks
// of the rest of the list: what a window test sees only as a finished picture
// (which messages were painted again, how many passes began, where the view
// was put, which colour went where) is counted and compared here.
#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "SelectionState.h"
#include "input/PointerInput.h"
#include "input/Selection.h"
#include "model/Store.h"
#include "platform/Display.h"
#include "text/TextEngine.h"

namespace {

// Bodies of different lengths: most wrap once the width narrows, one never does.
const char* const kBodies[] = {
    "one two three four five six seven eight nine ten eleven twelve thirteen",
    "a short one",
    "the quick brown fox jumps over the lazy dog and runs off into the woods again",
    "<b>bold</b> and <i>italic</i> words with plain ones between them all",
    "last of the first five, long enough to wrap at the narrower width of all",
};
const int kBodyCount = static_cast<int>(sizeof kBodies / sizeof kBodies[0]);

// ---------------------------------------------------------------------------
// The selection and the pointer.

struct RepaintSpan {
    int first, last;
};

class RecordingInputDoors final : public cInputDoors {
public:
    explicit RecordingInputDoors(std::deque<cMsg>& messages) : messages_(messages) {}

    std::deque<cMsg>& Messages() override { return messages_; }
    // The later message where two touch, as the list's own search answers.
    int MessageAt(int contentY) const override {
        for (int i = static_cast<int>(messages_.size()) - 1; i >= 0; --i)
            if (messages_[i].ContainsY(contentY)) return i;
        return -1;
    }
    HWND Window() const override { return nullptr; }
    int ScrollPosition() const override { return 0; }
    void RepaintMessages(int first, int last) override { repaints.push_back({first, last}); }
    void RedrawBackBuffer() override { ++redraws; }
    void InvalidateView(bool) override { ++invalidations; }
    bool Utf8() const override { return false; }
    int Dpi() const override { return 96; }
    bool ShowsLinkTargets() const override { return false; }
    void AnnounceSelection() override { ++announcements; }
    void FollowLink(const std::string&) override {}

    void Forget() {
        repaints.clear();
        redraws = invalidations = announcements = 0;
    }

    std::vector<RepaintSpan> repaints;
    int redraws = 0;
    int invalidations = 0;
    int announcements = 0;

private:
    std::deque<cMsg>& messages_;
};

using DragState = TestSelectionState;

enum class Step { Press, Move, Release, DoubleClick, SelectAll, SelectMessages, Clear };

struct SelectionCase {
    const char* what;
    Step step;
    // Press, Move, DoubleClick: the middle of element `item` of message `msg`
    // (item -1: its last). SelectMessages: messages msg..item.
    int msg, item;
    // Whether some message's range must change (so that the check below
    // cannot pass on a step that did nothing), and how many announcements
    // the step makes.
    bool changes;
    int announcements;
};

}  // namespace

class PartsSelection : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        int style = AddStyle();
        for (int i = 0; i < 9; ++i) control->AddMessage("Nick", kBodies[i % kBodyCount], style);
    }

    // Content coordinates: the fake view is not scrolled.
    LPARAM Middle(int m, int i) {
        const cMsg& msg = Msg(m);
        if (i < 0) i = msg.ItemCount() - 1;
        const cMsgItem& item = msg.items.at(static_cast<size_t>(i));
        return MAKELPARAM(msg.bodyRect.left + item.x + item.cx / 2, msg.top + msg.bodyRect.top + item.y + item.cy / 2);
    }
};

// A message whose range changed and was not painted again shows a stale
// selection; one painted again with no change is wasted work that the window
// cannot tell apart from a needed one. Each step here is checked for both,
// and for the marks every range must lie within.
TEST_F(PartsSelection, RepaintsExactlyTheMessagesWhoseRangeChanged) {
    RecordingInputDoors doors(control->messages);
    DragState state;
    cListSelection selection(doors, state.Refs());
    cPointerInput pointer(doors, state.Refs(), selection);

    const SelectionCase cases[] = {
        {"press in message 3", Step::Press, 3, 1, false, 0},
        {"drag forward to message 5", Step::Move, 5, 1, true, 0},
        {"grow to message 7", Step::Move, 7, 2, true, 0},
        {"shrink to message 6", Step::Move, 6, 0, true, 0},
        {"shrink within the anchor's message", Step::Move, 3, 3, true, 0},
        {"reverse past the anchor to message 1", Step::Move, 1, 0, true, 0},
        {"the same point again", Step::Move, 1, 0, false, 0},
        {"back over the anchor to message 4", Step::Move, 4, -1, true, 0},
        {"release", Step::Release, 4, -1, false, 1},
        {"select messages 2..5", Step::SelectMessages, 2, 5, true, 1},
        {"select messages 6..8", Step::SelectMessages, 6, 8, true, 1},
        {"select everything", Step::SelectAll, 0, 0, true, 1},
        {"clear", Step::Clear, 0, 0, true, 1},
        {"clear again", Step::Clear, 0, 0, false, 0},
        {"double click in message 4", Step::DoubleClick, 4, 0, true, 1},
        {"press in message 0 clears it", Step::Press, 0, 0, true, 1},
        {"drag within message 0", Step::Move, 0, 2, true, 0},
        {"release in message 0", Step::Release, 0, 2, false, 1},
    };

    const int n = static_cast<int>(control->messages.size());
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, int>> before;
        for (const cMsg& msg : control->messages) before.push_back({msg.selFirst, msg.selLast});
        doors.Forget();
        switch (c.step) {
        case Step::Press: pointer.OnLButtonDown(Middle(c.msg, c.item)); break;
        case Step::Move: pointer.OnMouseMove(Middle(c.msg, c.item)); break;
        case Step::Release: pointer.OnLButtonUp(Middle(c.msg, c.item)); break;
        case Step::DoubleClick: pointer.OnLButtonDblClk(Middle(c.msg, c.item)); break;
        case Step::SelectAll: selection.SelectAll(); break;
        case Step::SelectMessages: selection.SelectMessages(c.msg, c.item); break;
        case Step::Clear: selection.Clear(); break;
        }

        std::vector<int> changed;
        for (int e = 0; e < n; ++e) {
            const cMsg& msg = Msg(e);
            if (before[e] != std::make_pair(msg.selFirst, msg.selLast)) changed.push_back(e);
        }
        auto isChanged = [&changed](int e) { return std::find(changed.begin(), changed.end(), e) != changed.end(); };
        EXPECT_EQ(!changed.empty(), c.changes);

        const bool whole = doors.redraws > 0;
        if (whole) {
            // A whole new picture needs no message painted on top of it.
            EXPECT_GE(doors.invalidations, 1);
            EXPECT_TRUE(doors.repaints.empty());
            EXPECT_FALSE(changed.empty()) << "a whole new picture for nothing";
        } else {
            for (int e : changed) {
                bool painted = std::any_of(doors.repaints.begin(), doors.repaints.end(),
                                           [e](const RepaintSpan& s) { return s.first <= e && e <= s.last; });
                EXPECT_TRUE(painted) << "message " << e << " changed and was not painted again";
            }
            for (const RepaintSpan& s : doors.repaints) {
                if (s.first < 0 && s.last < 0) continue;  // asks for nothing
                ASSERT_LE(0, s.first);
                ASSERT_LE(s.first, s.last);
                ASSERT_LT(s.last, n);
                // A span is tight when both its ends changed; what lies
                // between them is painted in one go.
                EXPECT_TRUE(isChanged(s.first))
                    << "span " << s.first << ".." << s.last << " begins with an unchanged message";
                EXPECT_TRUE(isChanged(s.last))
                    << "span " << s.first << ".." << s.last << " ends with an unchanged message";
            }
            for (int e = 0; e < n; ++e) {
                int paints = static_cast<int>(std::count_if(doors.repaints.begin(), doors.repaints.end(),
                                                            [e](const RepaintSpan& s) { return s.first <= e && e <= s.last; }));
                EXPECT_LE(paints, 1) << "message " << e << " painted again " << paints << " times";
            }
        }
        EXPECT_EQ(doors.announcements, c.announcements);

        for (int e = 0; e < n; ++e) {
            const cMsg& msg = Msg(e);
            if (msg.selFirst == -1 && msg.selLast == -1) continue;
            EXPECT_TRUE(selection.MarkedFirst() <= e && e <= selection.MarkedLast())
                << "message " << e << " has a range outside the marks " << selection.MarkedFirst() << ".."
                << selection.MarkedLast();
        }
    }
}

// ---------------------------------------------------------------------------
// The store.

namespace {

class RecordingStoreDoors final : public cStoreDoors {
public:
    RecordingStoreDoors() = default;
    RecordingStoreDoors(const RecordingStoreDoors&) = delete;
    RecordingStoreDoors& operator=(const RecordingStoreDoors&) = delete;

    int SeparatorPixels() const override { return separator; }
    HWND Window() const override { return nullptr; }
    void PassBegins() override { ++passes; }
    bool ViewPlace(int& position, bool& atEnd) const override {
        if (!hasView) return false;
        position = viewPosition;
        atEnd = viewAtEnd;
        return true;
    }
    void SetViewPosition(int position) override {
        ++positionsSet;
        viewPosition = position;
    }

    void Reset(int separatorPixels) {
        separator = separatorPixels;
        passes = positionsSet = viewPosition = 0;
        hasView = true;
        viewAtEnd = false;
    }

    int separator = 1;
    int passes = 0;
    bool hasView = true;
    int viewPosition = 0;
    bool viewAtEnd = false;
    int positionsSet = 0;
};

}  // namespace

class PartsStore : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }

    // Appends `count` messages below the last, as the list does.
    void Fill(cListStore& store, int count, int width) {
        for (int i = 0; i < count; ++i) {
            int top = messages.empty() ? 0 : store.NextTop(messages.back());
            ASSERT_TRUE(store.Append("Nick", kBodies[i % kBodyCount], style, width, top));
        }
    }

    RecordingStoreDoors doors;
    // Measures as the list does, in its own memory DC.
    const cTextEngine text;
    std::deque<cMsg> messages;
    int totalHeight = 0;
    int style = 0;
};

// The view counts passes to know that a paint under way read messages a pass
// moved; a pass that forgets to say so leaves it painting from stale tops.
TEST_F(PartsStore, RelayoutBeginsOnePassAndStacksBySeparator) {
    struct Case {
        const char* what;
        int separator, count, width;
    };
    const Case cases[] = {
        {"empty", 1, 0, 200},
        {"one message", 1, 1, 200},
        {"several", 1, 7, 200},
        {"no separator", 0, 7, 150},
        {"wide separator", 9, 7, 250},
        {"negative separator", -4, 7, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        totalHeight = 0;
        doors.Reset(c.separator);
        cListStore store(doors, text, messages, totalHeight, control->styles, control.get());
        Fill(store, c.count, c.width);
        EXPECT_EQ(doors.passes, 0) << "appending is no pass";

        for (int pass = 1; pass <= 2; ++pass) {
            EXPECT_TRUE(store.Relayout(c.width - 40 * pass));
            EXPECT_EQ(doors.passes, pass);
            EXPECT_EQ(store.LaidOutWidth(), c.width - 40 * pass);
            // Tops overlapping by a negative separator are out of order for
            // the binary searches.
            EXPECT_EQ(store.LayoutComplete(), c.separator >= 0);
            int bottom = 0;
            for (size_t i = 0; i < messages.size(); ++i) {
                int expectedTop = i == 0 ? 0 : std::max(0, messages[i - 1].top + messages[i - 1].height + c.separator);
                EXPECT_EQ(messages[i].top, expectedTop) << "message " << i;
                EXPECT_GT(messages[i].height, 0) << "message " << i;
                bottom = messages[i].top + messages[i].height;
            }
            EXPECT_EQ(totalHeight, bottom);
        }
    }
}

// Tops the test sets itself, with zero heights, touching boxes and gaps: the
// binary searches must answer as a scan over every message does, at every y.
TEST_F(PartsStore, SearchesOverTopsAgreeWithAScan) {
    struct Box {
        int top, height;
    };
    struct Case {
        const char* what;
        int separator;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {"one", 1, {{0, 10}}},
        {"touching", 0, {{0, 10}, {10, 10}, {20, 10}}},
        {"gaps", 4, {{0, 10}, {14, 6}, {24, 12}, {40, 3}}},
        {"zero heights", 1, {{0, 0}, {1, 0}, {2, 8}, {11, 0}, {12, 0}, {13, 5}}},
        {"zero heights at one top", 0, {{0, 5}, {5, 0}, {5, 0}, {5, 0}, {5, 7}}},
        {"starting below 0", 2, {{6, 4}, {12, 4}, {30, 1}}},
        {"out of order (negative separator)", -3, {{0, 10}, {7, 10}, {14, 2}, {13, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        doors.Reset(c.separator);
        cListStore store(doors, text, messages, totalHeight, control->styles, control.get());
        Fill(store, static_cast<int>(c.boxes.size()), 200);
        ASSERT_EQ(store.LayoutComplete(), c.separator >= 0);
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            messages[i].top = c.boxes[i].top;
            messages[i].height = c.boxes[i].height;
        }
        const int n = static_cast<int>(messages.size());
        const int end = messages.back().top + messages.back().height;
        for (int y = -3; y <= end + 3; ++y) {
            int reaching = n;
            for (int i = 0; i < n; ++i)
                if (messages[i].top + messages[i].height >= y) {
                    reaching = i;
                    break;
                }
            int at = -1;
            for (int i = n - 1; i >= 0 && at < 0; --i)
                if (messages[i].ContainsY(y)) at = i;
            EXPECT_EQ(store.FirstMessageReaching(y), reaching) << "y " << y;
            EXPECT_EQ(store.MessageAt(y), at) << "y " << y;
        }
    }
}

// The reader's place over a width change: the message at the top of the view
// stays there at the same fraction of its height (or the same distance above
// it, in the separator), and a reader at the end stays at the end. A window
// test sees only where the view lands; here the place is taken and put back
// by the store alone, so a wrong place cannot hide behind the scroll range.
TEST_F(PartsStore, KeepsTheReadersPlaceAcrossAWidthChange) {
    struct Case {
        const char* what;
        int msg;           // the message at the top of the view
        double fraction;   // of its height, when `above` is 0
        int above;         // pixels above its top, in the separator
        bool atEnd;
        bool hasView;
    };
    const Case cases[] = {
        {"at a message's top", 4, 0.0, 0, false, true},
        {"two fifths into a message", 7, 0.4, 0, false, true},
        {"near a message's bottom", 2, 0.9, 0, false, true},
        {"in the separator above a message", 5, 0.0, 3, false, true},
        {"at the end", 3, 0.0, 0, true, true},
        {"no view", 3, 0.5, 0, false, false},
    };
    const int clientHeight = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        doors.Reset(6);
        cListStore store(doors, text, messages, totalHeight, control->styles, control.get());
        Fill(store, 12, 300);
        ASSERT_TRUE(store.Relayout(300));
        const cMsg& before = messages[c.msg];
        ASSERT_GT(before.height, 10);
        doors.hasView = c.hasView;
        doors.viewAtEnd = c.atEnd;
        doors.viewPosition =
            c.above ? before.top - c.above : before.top + static_cast<int>(c.fraction * before.height);
        const double fractionBefore = static_cast<double>(doors.viewPosition - before.top) / before.height;
        const int heightBefore = before.height;

        cReaderPlace place = store.PlaceOfView();
        ASSERT_TRUE(store.Relayout(140));
        const cMsg& after = messages[c.msg];
        ASSERT_GT(after.height, heightBefore) << "the narrower width must wrap more";
        doors.positionsSet = 0;
        store.KeepPlace(place, clientHeight);
        ASSERT_EQ(doors.positionsSet, 1);

        if (c.atEnd || !c.hasView) {
            EXPECT_EQ(doors.viewPosition, totalHeight - clientHeight);
        } else if (c.above) {
            EXPECT_EQ(doors.viewPosition, after.top - c.above);
        } else {
            double fractionAfter = static_cast<double>(doors.viewPosition - after.top) / after.height;
            // Within the rounding to a whole pixel at either height.
            EXPECT_NEAR(fractionAfter, fractionBefore, 1.0 / heightBefore + 1.0 / after.height);
            EXPECT_LE(after.top, doors.viewPosition);
            EXPECT_LT(doors.viewPosition, after.top + after.height);
        }
    }
}

// ---------------------------------------------------------------------------
// The colours a paint uses.

// Each field of the answer, one by one: a window test reads a few pixels of
// one paint and cannot tell the selection's colours from the text's where
// they agree, nor see a field no picture uses.
TEST(PartsDisplay, ColorsForTakesListStyleOrSystemColours) {
    // Every colour a different one, so that one taken for another shows.
    enum : COLORREF {
        kBack = RGB(1, 2, 3), kFrame = RGB(10, 20, 30), kText = RGB(40, 50, 60), kTitle = RGB(70, 80, 90),
        kTime = RGB(100, 110, 120), kLink = RGB(130, 140, 150), kSelText = RGB(160, 170, 180),
        kSelBack = RGB(190, 200, 210), kListBack = RGB(220, 221, 222), kListSep = RGB(230, 231, 232),
    };
    cMsgStyle framed(0, nullptr), frameless(1, nullptr);
    for (cMsgStyle* s : {&framed, &frameless}) {
        s->backgroundColor = kBack;
        s->frameColor = kFrame;
        s->textColor = kText;
        s->titleColor = kTitle;
        s->timeColor = kTime;
        s->linkColor = kLink;
        s->selectionTextColor = kSelText;
        s->selectionBackColor = kSelBack;
    }
    framed.frameWidth = 2;
    frameless.frameWidth = 0;
    const cDisplay::ListColors list = {kListBack, kListSep};

    const COLORREF win = GetSysColor(COLOR_WINDOW), txt = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF hot = GetSysColor(COLOR_HOTLIGHT), hi = GetSysColor(COLOR_HIGHLIGHT),
                   hiText = GetSysColor(COLOR_HIGHLIGHTTEXT);

    struct Case {
        const char* what;
        const cDisplay::ListColors* list;
        const cMsgStyle* style;
        bool highContrast;
        // listBackground, separator, background, frame, text, title, time,
        // link, selectionText, selectionBack, markup
        cDisplay::Colors want;
    };
    const Case cases[] = {
        {"list and framed style", &list, &framed, false,
         {kListBack, kListSep, kBack, kFrame, kText, kTitle, kTime, kLink, kSelText, kSelBack, true}},
        // A frame of width 0 is drawn in the box's own colour.
        {"list and frameless style", &list, &frameless, false,
         {kListBack, kListSep, kBack, kBack, kText, kTitle, kTime, kLink, kSelText, kSelBack, true}},
        {"list alone", &list, nullptr, false, {kListBack, kListSep, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"style alone", nullptr, &framed, false,
         {0, 0, kBack, kFrame, kText, kTitle, kTime, kLink, kSelText, kSelBack, true}},
        {"neither", nullptr, nullptr, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"high contrast, framed style", &list, &framed, true,
         {win, txt, win, txt, txt, txt, txt, hot, hiText, hi, false}},
        {"high contrast, frameless style", &list, &frameless, true,
         {win, txt, win, win, txt, txt, txt, hot, hiText, hi, false}},
        {"high contrast, list alone", &list, nullptr, true, {win, txt, win, txt, txt, txt, txt, hot, hiText, hi, false}},
        {"high contrast, neither", nullptr, nullptr, true, {win, txt, win, txt, txt, txt, txt, hot, hiText, hi, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cDisplay::Colors got = cDisplay::ColorsFor(c.list, c.style, c.highContrast);
        const cDisplay::Colors& want = c.want;
        EXPECT_EQ(got.listBackground, want.listBackground);
        EXPECT_EQ(got.separator, want.separator);
        EXPECT_EQ(got.background, want.background);
        EXPECT_EQ(got.frame, want.frame);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.time, want.time);
        EXPECT_EQ(got.link, want.link);
        EXPECT_EQ(got.selectionText, want.selectionText);
        EXPECT_EQ(got.selectionBack, want.selectionBack);
        EXPECT_EQ(got.markup, want.markup);
    }
}
