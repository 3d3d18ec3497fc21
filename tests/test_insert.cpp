// Messages inserted above others, as a host loads older history: the view
// keeps its top message at its pixel, and what points at messages (indices,
// the selection, the drag, the link press, the focus, the readers' objects)
// follows them. Running out of memory inserts only whole messages; an
// unknown style changes nothing. A batch's own time stamps are shown.
#include <oleacc.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AccessibleProbe.h"
#include "FailingAllocator.h"
#include "Fixture.h"
#include "Parts.h"

namespace {

std::string clicked;
void RecordClick(std::string* target) { clicked = *target; }

class Insert : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }
    // Messages of one to three lines, each with a link, told apart by title.
    static std::string Body(const std::string& name, int i) {
        std::string body = "treść " + name + " <a cel-" + name + ">odnośnik</a>";
        for (int line = 0; line < i % 3; ++line) body += "\nkolejna linia";
        return body;
    }
    void Fill(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(control->AddMessage(("m" + std::to_string(i) + ":").c_str(), Body("m" + std::to_string(i), i).c_str(),
                                          style),
                      0);
    }
    // A batch of `count` older messages named o0.. with the time stamps given.
    struct Batch {
        std::vector<std::string> titles, bodies, times;
        std::vector<ListMsgsMessage> messages;
    };
    static Batch Older(int count, int badStyleAt = -1, int goodStyle = 0) {
        Batch b;
        for (int i = 0; i < count; ++i) {
            b.titles.push_back("o" + std::to_string(i) + ":");
            b.bodies.push_back(Body("o" + std::to_string(i), i + 1));
            b.times.push_back("[0" + std::to_string(i % 10) + ":1" + std::to_string(i % 6) + "]");
        }
        for (int i = 0; i < count; ++i)
            b.messages.push_back({b.titles[static_cast<size_t>(i)].c_str(), b.bodies[static_cast<size_t>(i)].c_str(),
                                  i == badStyleAt ? 99 : goodStyle, b.times[static_cast<size_t>(i)].c_str()});
        return b;
    }
    // The message with this title, or -1.
    int Find(const std::string& title) {
        for (size_t i = 0; i < control->messages.size(); ++i)
            if (control->messages[i].title == title) return static_cast<int>(i);
        return -1;
    }
    std::string TitleAt(int index) {
        return index >= 0 && index < static_cast<int>(control->messages.size()) ? Msg(index).title : "(none)";
    }
    int TopIndex() { return control->FirstMessageReaching(ScrollPos()); }
    int LinkItem(int m) {
        for (int i = 0; i < Msg(m).ItemCount(); ++i)
            if (Msg(m).items[static_cast<size_t>(i)].kind == ItemKind::Link) return i;
        ADD_FAILURE() << "no link in message " << m;
        return 0;
    }
    int style = 0;
};

enum class Where { Top, Middle, BelowView, End };
enum class Place { End, Middle, Top };
const char* Name(Where w) {
    switch (w) {
        case Where::Top: return "at the top";
        case Where::Middle: return "in the middle";
        case Where::BelowView: return "below the view";
        default: return "at the end";
    }
}
const char* Name(Place p) {
    switch (p) {
        case Place::End: return "view at the end";
        case Place::Middle: return "view in the middle";
        default: return "view at the top";
    }
}

// Where the messages go x where the view is: the top message keeps its pixel
// (at the end, the batch is AddMessages: the end is shown), the picture stays
// when nothing in view changed, indices run in order, and the selection and
// the focused message follow their messages.
TEST_F(Insert, ViewStaysAndPointersFollow) {
    for (Place place : {Place::End, Place::Middle, Place::Top}) {
        for (Where where : {Where::Top, Where::Middle, Where::BelowView, Where::End}) {
            SCOPED_TRACE(std::string(Name(where)) + ", " + Name(place));
            Destroy();
            Create(300, 400);
            style = AddStyle();
            ShowWindow(parent, SW_SHOWNA);
            Fill(40);
            const int n = static_cast<int>(control->messages.size());
            const int clientHeight = ClientHeight();
            if (place == Place::Top) control->ScrollTo(0);
            if (place == Place::Middle) control->ScrollTo(control->totalHeight / 2 - clientHeight / 2);
            if (place == Place::End) control->ScrollToBottom();
            PumpMessages();
            const int p = ScrollPos();
            const int top = TopIndex();
            const std::string topTitle = TitleAt(top);
            const int topPixel = Msg(top).top - p;
            int at = n;
            if (where == Where::Top) at = 0;
            if (where == Where::Middle) at = n / 2;
            if (where == Where::BelowView) at = control->FirstMessageReaching(p + clientHeight + 1) + 1;
            if (at > n) at = n;
            const int last = control->FirstMessageReaching(p + clientHeight);
            const bool outsideView = at <= top || at > last;

            const int selA = std::min(top + 1, n - 1), selB = std::min(top + 2, n - 1);
            control->SelectMessages(selA, selB);
            const std::string selFirstTitle = TitleAt(control->selFirstMsg);
            const std::string selLastTitle = TitleAt(control->selLastMsg);
            control->FocusMessage(selB, false);
            const std::string focusTitle = TitleAt(control->FocusedMessage());
            const std::vector<DWORD> picture = BackBufferPixels(*control);

            Batch batch = Older(12);
            ASSERT_EQ(control->InsertMessages(static_cast<size_t>(at), batch.messages.data(), batch.messages.size()), 12);
            PumpMessages();
            ASSERT_EQ(control->messages.size(), static_cast<size_t>(n + 12));
            EXPECT_EQ(StoreProblem(*control), "");
            EXPECT_EQ(LayoutProblem(*control), "");
            for (int i = 0; i < 12; ++i) {
                EXPECT_EQ(TitleAt(at + i), batch.titles[static_cast<size_t>(i)]);
                EXPECT_EQ(Msg(at + i).time, batch.times[static_cast<size_t>(i)]);
            }
            const int topNow = Find(topTitle);
            if (at < n) {
                EXPECT_EQ(Msg(topNow).top - ScrollPos(), topPixel) << "the view moved";
                EXPECT_EQ(TopIndex(), topNow);
            } else {
                EXPECT_EQ(ScrollPos(), control->totalHeight - clientHeight) << "the end is shown";
            }
            if (outsideView && at < n) EXPECT_TRUE(BackBufferPixels(*control) == picture) << "the picture changed";
            EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));

            EXPECT_EQ(TitleAt(control->selFirstMsg), selFirstTitle);
            EXPECT_EQ(TitleAt(control->selLastMsg), selLastTitle);
            for (int i = 0; i < static_cast<int>(control->messages.size()); ++i) {
                const bool selected = Msg(i).title == selFirstTitle || Msg(i).title == selLastTitle;
                EXPECT_EQ(Msg(i).selFirst >= 0, selected) << i;
            }
            const cListSelection& marks = control->Parts().selection;
            EXPECT_LE(marks.MarkedFirst(), Find(selFirstTitle));
            EXPECT_GE(marks.MarkedLast(), Find(selLastTitle));
            EXPECT_EQ(TitleAt(control->FocusedMessage()), focusTitle);
            std::string copied;
            EXPECT_EQ(control->GetSelectedText(copied), 0);
            EXPECT_NE(copied.find(selFirstTitle), std::string::npos) << copied;
            EXPECT_NE(copied.find(selLastTitle), std::string::npos) << copied;
            EXPECT_EQ(copied.find("o0:"), std::string::npos) << copied;
        }
    }
}

// A drag under way and a press on a link, then messages inserted above the
// view or below it: the same pointer position goes on selecting the same
// elements of the same messages, and the release follows the pressed link.
TEST_F(Insert, DragAndLinkPressFollow) {
    for (bool above : {true, false}) {
        SCOPED_TRACE(above ? "inserted above" : "inserted below");
        Destroy();
        Create(300, 400);
        style = AddStyle();
        Fill(40);
        control->ScrollTo(control->totalHeight / 2);
        const int top = TopIndex() + 1;
        const int at = above ? 0 : static_cast<int>(control->messages.size()) - 1;
        Batch batch = Older(5);

        // The drag: from one message's body to the next one's.
        Send(WM_LBUTTONDOWN, AtOffset(top, 2, 1));
        const POINT to = At(top + 1, 2);
        Send(WM_MOUSEMOVE, to);
        ASSERT_EQ(control->selecting, 1);
        const std::string firstTitle = TitleAt(control->dragFirstMsg), lastTitle = TitleAt(control->dragLastMsg);
        const int firstItem = control->selFirstItem, lastItem = control->selLastItem;
        ASSERT_EQ(control->InsertMessages(static_cast<size_t>(at), batch.messages.data(), 5), 5);
        Send(WM_MOUSEMOVE, to);
        EXPECT_EQ(TitleAt(control->dragFirstMsg), firstTitle);
        EXPECT_EQ(TitleAt(control->dragLastMsg), lastTitle);
        EXPECT_EQ(control->selFirstItem, firstItem);
        EXPECT_EQ(control->selLastItem, lastItem);
        Send(WM_LBUTTONUP, to);
        EXPECT_EQ(TitleAt(control->selFirstMsg), firstTitle);
        EXPECT_EQ(TitleAt(control->selLastMsg), lastTitle);

        // The link press.
        control->linkCallback = RecordClick;
        clicked.clear();
        const int linked = TopIndex() + 1;
        const std::string linkedName = TitleAt(linked).substr(0, TitleAt(linked).size() - 1);
        const POINT link = At(linked, LinkItem(linked));
        Send(WM_LBUTTONDOWN, link);
        ASSERT_EQ(TitleAt(control->pressedLinkMsg), linkedName + ":");
        ASSERT_EQ(control->InsertMessages(static_cast<size_t>(at), batch.messages.data(), 5), 5);
        EXPECT_EQ(TitleAt(control->pressedLinkMsg), linkedName + ":");
        Send(WM_LBUTTONUP, link);
        EXPECT_EQ(clicked, "cel-" + linkedName);
    }
}

// The link tooltip's tool stays that of its link: the same link under the
// pointer after older messages came in above needs no new tool.
TEST_F(Insert, LinkTooltipFollowsItsLink) {
    control->showLinkTargets = true;
    Fill(30);
    control->ScrollTo(control->totalHeight / 2);
    const int m = TopIndex() + 1;
    const int link = LinkItem(m);
    Send(WM_MOUSEMOVE, At(m, link));
    const cLinkTooltip* tooltip = control->Parts().pointer.LinkTooltip();
    ASSERT_NE(tooltip, nullptr);
    auto area = [&](int message) {
        const cMsg& msg = Msg(message);
        const cMsgItem& item = msg.items[static_cast<size_t>(link)];
        const int top = msg.top - ScrollPos() + msg.bodyRect.top + item.y;
        const int left = msg.bodyRect.left + item.x;
        return RECT{left, top, left + item.cx + 1, top + item.cy + 1};
    };
    ASSERT_TRUE(tooltip->Holds(m, link, area(m)));
    Batch batch = Older(5);
    ASSERT_EQ(control->InsertMessages(0, batch.messages.data(), 5), 5);
    EXPECT_TRUE(tooltip->Holds(m + 5, link, area(m + 5)));
}

// A host that loads older history from its link callback (the pointer's
// release, not a pass): the view stays, the store is whole, and a second
// click on the same place follows the same link.
cListMsgs* loading = nullptr;
int loads = 0;
void LoadOlder(void*, cListMsgs* control, const std::string& target) {
    clicked = target;
    ++loads;
    static const ListMsgsMessage older[] = {{"s0:", "starsza <b>wiadomość</b>", 0, "[06:00]"},
                                            {"s1:", "jeszcze starsza\ndwie linie", 0, "[06:01]"}};
    EXPECT_EQ(control, loading);
    EXPECT_EQ(control->InsertMessages(0, older, 2), 2);
}

TEST_F(Insert, FromAHostCallback) {
    Fill(30);
    control->ScrollTo(control->totalHeight / 2);
    loading = control.get();
    loads = 0;
    control->linkCallbackEx = LoadOlder;
    const int m = TopIndex() + 1;
    const std::string title = TitleAt(m);
    const int pixel = Msg(m).top - ScrollPos();
    const POINT link = At(m, LinkItem(m));
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE("click " + std::to_string(click));
        clicked.clear();
        Send(WM_LBUTTONDOWN, link);
        Send(WM_LBUTTONUP, link);
        PumpMessages();
        EXPECT_EQ(loads, click);
        EXPECT_EQ(clicked, "cel-" + title.substr(0, title.size() - 1));
        EXPECT_EQ(TitleAt(m + 2 * click), title);
        EXPECT_EQ(Msg(m + 2 * click).top - ScrollPos(), pixel);
        EXPECT_EQ(StoreProblem(*control), "");
        EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));
    }
    loading = nullptr;
}

HWND watched = nullptr;
int reorders = 0;
void CALLBACK CountReorder(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window == watched && event == EVENT_OBJECT_REORDER && object == OBJID_CLIENT && child == CHILDID_SELF)
        ++reorders;
}

// With redraw off (the host's WM_SETREDRAW), an insert above paints nothing
// and still keeps the reader's place for when redraw comes back.
TEST_F(Insert, WithRedrawOff) {
    ShowWindow(parent, SW_SHOWNA);
    Fill(30);
    control->ScrollTo(control->totalHeight / 2);
    PumpMessages();
    const int m = TopIndex();
    const std::string title = TitleAt(m);
    const int pixel = Msg(m).top - ScrollPos();
    SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
    ClearPictureCalls();
    Batch batch = Older(8);
    ASSERT_EQ(control->InsertMessages(0, batch.messages.data(), 8), 8);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(control->hwnd, &update, FALSE));
    SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
    PumpMessages();
    EXPECT_EQ(TitleAt(m + 8), title);
    EXPECT_EQ(Msg(m + 8).top - ScrollPos(), pixel);
    EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));
}

// A reader's object of a message goes on reading that message after older
// ones came in above it; the list's children are the new order, and readers
// are told the list was reordered.
TEST_F(Insert, ReadersObjectsFollowTheirMessages) {
    Fill(10);
    watched = control->hwnd;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, nullptr, CountReorder,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    PumpMessages();
    reorders = 0;
    Com<IAccessible> list;
    ASSERT_EQ(AccessibleObjectFromWindow(control->hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(list.Out())),
              S_OK);
    auto name = [](IAccessible* object, long child) {
        BSTR text = nullptr;
        EXPECT_EQ(object->get_accName(Child(child), &text), S_OK);
        std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
        SysFreeString(text);
        return out;
    };
    Com<IDispatch> child;
    ASSERT_EQ(list->get_accChild(Child(4), child.Out()), S_OK);
    Com<IAccessible> fourth;
    child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(fourth.Out()));
    ASSERT_TRUE(fourth);
    const std::wstring before = name(fourth.get(), CHILDID_SELF);
    long links = -1;
    ASSERT_EQ(fourth->get_accChildCount(&links), S_OK);
    const std::wstring link = name(fourth.get(), 1);

    Batch batch = Older(6);
    // Twice: the second insert finds the object's place from the first.
    ASSERT_EQ(control->InsertMessages(0, batch.messages.data(), 3), 3);
    ASSERT_EQ(control->InsertMessages(2, batch.messages.data() + 3, 3), 3);
    PumpMessages();
    EXPECT_EQ(reorders, 2);
    UnhookWinEvent(hook);
    EXPECT_EQ(name(fourth.get(), CHILDID_SELF), before);
    EXPECT_EQ(name(list.get(), 3 + 6 + 1), before);
    EXPECT_NE(name(list.get(), 4), before);
    long linksNow = -1;
    EXPECT_EQ(fourth->get_accChildCount(&linksNow), S_OK);
    EXPECT_EQ(linksNow, links);
    EXPECT_EQ(name(fourth.get(), 1), link);
    long count = 0;
    EXPECT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 16);
}

// Memory running out at each allocation in turn: the messages built whole go
// in, in order and laid out; none goes in half made, the store stays whole.
TEST_F(Insert, RunningOutOfMemoryInsertsOnlyWholeMessages) {
    Batch batch = Older(4);
    int partial = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        Destroy();
        Create(300, 400);
        style = AddStyle();
        Fill(12);
        control->ScrollTo(control->totalHeight / 2);
        const std::string topTitle = TitleAt(TopIndex());
        const int topPixel = Msg(TopIndex()).top - ScrollPos();
        FailAfter(k);
        int inserted = -1;
        try {
            inserted = control->InsertMessages(3, batch.messages.data(), 4);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "bad_alloc escaped";
        }
        const bool hit = Failed();
        ASSERT_GE(inserted, 0);
        ASSERT_LE(inserted, 4);
        ASSERT_EQ(control->messages.size(), static_cast<size_t>(12 + inserted));
        EXPECT_EQ(StoreProblem(*control), "");
        EXPECT_EQ(LayoutProblem(*control), "");
        for (int i = 0; i < inserted; ++i) EXPECT_EQ(TitleAt(3 + i), batch.titles[static_cast<size_t>(i)]);
        EXPECT_EQ(TitleAt(3 + inserted), "m3:");
        EXPECT_EQ(Msg(Find(topTitle)).top - ScrollPos(), topPixel);
        if (!hit) {
            EXPECT_EQ(inserted, 4);
            break;
        }
        if (inserted > 0 && inserted < 4) ++partial;
    }
    EXPECT_GT(partial, 0) << "no failure fell between two messages";
}

// An unknown style anywhere in the batch throws before anything changes.
TEST_F(Insert, UnknownStyleChangesNothing) {
    Fill(20);
    control->ScrollTo(control->totalHeight / 3);
    control->SelectMessages(6, 7);
    PumpMessages();
    const int p = ScrollPos(), total = control->totalHeight;
    const std::vector<DWORD> picture = BackBufferPixels(*control);
    for (int bad : {0, 2, 4}) {
        SCOPED_TRACE("unknown style at " + std::to_string(bad));
        Batch batch = Older(5, bad, style);
        for (size_t at : {size_t(0), size_t(10), size_t(20)})
            EXPECT_THROW(control->InsertMessages(at, batch.messages.data(), 5), std::out_of_range);
        EXPECT_EQ(control->messages.size(), 20u);
        EXPECT_EQ(ScrollPos(), p);
        EXPECT_EQ(control->totalHeight, total);
        EXPECT_EQ(control->selFirstMsg, 6);
        EXPECT_EQ(control->selLastMsg, 7);
        EXPECT_TRUE(BackBufferPixels(*control) == picture);
        EXPECT_EQ(StoreProblem(*control), "");
    }
}

// A batch's time stamps are shown as given, in AddMessages as in
// InsertMessages; a null one is the time now, as before.
TEST_F(Insert, TimeStampsAsGiven) {
    Batch batch = Older(3);
    batch.messages[1].time = nullptr;
    ASSERT_EQ(control->AddMessages(batch.messages.data(), 3), 3);
    ASSERT_EQ(control->InsertMessages(1, batch.messages.data(), 3), 3);
    const std::string now = CurrentTimeStamp();
    const std::vector<std::string> expected = {batch.times[0], batch.times[0], now,
                                               batch.times[2], now,            batch.times[2]};
    ASSERT_EQ(control->messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Msg(static_cast<int>(i)).time, expected[i]) << i;
        EXPECT_EQ(Msg(static_cast<int>(i)).index, static_cast<int>(i));
        // The stamp is what the header draws.
        bool drawn = false;
        for (const cMsgItem& item : Msg(static_cast<int>(i)).items) drawn = drawn || item.kind == ItemKind::Time;
        EXPECT_TRUE(drawn) << i;
    }
    // The one-by-one calls keep stamping now.
    ASSERT_EQ(control->AddMessage("x:", "y", style), 0);
    EXPECT_EQ(control->messages.back().time, CurrentTimeStamp());
}

// Inserting k messages at the top restacks the store once: the messages
// given a place grow with the store, no faster.
TEST_F(Insert, RestackIsLinearInTheStore) {
    unsigned long long work[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        Destroy();
        Create(300, 400);
        style = AddStyle();
        const int n = 200 << run;
        Fill(n);
        Batch batch = Older(20);
        const unsigned long long before = control->Parts().store.Restacked();
        ASSERT_EQ(control->InsertMessages(0, batch.messages.data(), 20), 20);
        work[run] = control->Parts().store.Restacked() - before;
        EXPECT_GE(work[run], static_cast<unsigned long long>(n));
    }
    EXPECT_LE(static_cast<double>(work[1]) / static_cast<double>(work[0]), 2.2);
}

}  // namespace

// The first unread message stays the first unread one, wherever messages
// go in: before it the mark moves on with it, after it the mark stays.
TEST_F(Insert, ReadMarkFollowsItsMessage) {
    struct Case {
        const char* what;
        int mark;
        int at;
        int expected;  // the mark's message after inserting three
    };
    const Case cases[] = {
        {"above everything", 5, 0, 8},
        {"just before the mark", 5, 5, 8},
        {"just after the mark", 5, 6, 5},
        {"at the end", 5, 10, 5},
        {"past the end, waiting for the next", 10, 10, 10},
        {"no mark", -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control->messages.clear();
        control->Relayout(300);
        Fill(10);
        control->SetReadMark(c.mark);
        const std::string title = c.mark >= 0 && c.mark < 10 ? Msg(c.mark).title : std::string();
        Batch batch = Older(3);
        ASSERT_EQ(control->InsertMessages(static_cast<size_t>(c.at), batch.messages.data(), 3), 3);
        EXPECT_EQ(control->ReadMark(), c.expected);
        if (c.mark >= 0 && c.mark < 10) EXPECT_EQ(Msg(control->ReadMark()).title, title);
    }
}
