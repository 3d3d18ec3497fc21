// The pointer selecting by characters: presses and drags to the caret stop
// nearest the pointer, in one message and across several, the header as
// wholes, points beside and beyond the lines, double and triple clicks,
// Shift+click, links, the drag's scrolling, and the places kept across
// layout changes and inserted messages. Expected places come from the
// stops the control's measuring gives, or from widths measured here.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Fixture.h"
#include "SelectionState.h"
#include "Parts.h"
#include "input/Places.h"

namespace {

enum class Encoding { Ansi, Utf8 };

const char* Name(Encoding e) { return e == Encoding::Ansi ? "ANSI" : "UTF-8"; }

// An element by its text, or the n-th piece of a cut word ("#n").
struct Element {
    const char* text;
};

std::string Show(const ListMsgsPosition& p) {
    return "{" + std::to_string(p.message) + ", " + std::to_string(p.place) + "}";
}

int followed = 0;
std::string followedTarget;
void CountFollow(std::string* target) {
    ++followed;
    followedTarget = *target;
}

}  // namespace

class CharSelect : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
        control->selectionUnit = ListMsgsSelect::Characters;
    }
    void Use(Encoding e) {
        if (e == Encoding::Utf8) {
            ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        }
    }
    void Add(const char* body) { control->AddMessage("Ala:", body, style); }
    int Count() const { return static_cast<int>(control->messages.size()); }
    int End(int m) { return static_cast<int>(Msg(m).body.size()); }

    int Find(int m, Element e) {
        if (e.text[0] != '#') return FindItem(Msg(m), e.text);
        int n = std::atoi(e.text + 1);
        for (int i = 0; i < Msg(m).ItemCount(); ++i)
            if (Msg(m).items[i].kind == ItemKind::Piece && n-- == 0) return i;
        ADD_FAILURE() << "no piece " << e.text << " in message " << m << "\n" << Describe(Msg(m));
        return 0;
    }
    // The caret stops of element i of message m as the control measures
    // them (places, and x in client coordinates).
    void Stops(int m, int i, std::vector<int>& stopPlaces, std::vector<int>& xs) {
        cMeasurer measurer = control->Parts().text.Measurer();
        places::Stops(Msg(m), i, Style(Msg(m).style), measurer, stopPlaces, xs);
        ASSERT_FALSE(stopPlaces.empty());
    }
    // Stop k of element e (negative: from the end), and the client point
    // on it halfway down its line.
    struct Stop {
        int place;
        POINT point;
    };
    Stop StopOf(int m, Element e, int k) {
        const int i = Find(m, e);
        std::vector<int> stopPlaces, xs;
        Stops(m, i, stopPlaces, xs);
        const int count = static_cast<int>(stopPlaces.size());
        if (k < 0) k += count;
        k = std::max(0, std::min(k, count - 1));
        return {stopPlaces[k], Row(m, i, xs[k])};
    }
    POINT Row(int m, int i, int x) {
        const cMsg& msg = Msg(m);
        const cMsgItem& item = msg.items.at(static_cast<size_t>(i));
        return {x, msg.top + msg.bodyRect.top + item.y + item.cy / 2 - ScrollPos()};
    }

    void Press(POINT p, bool shift = false) {
        SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), MAKELPARAM(p.x, p.y));
    }
    void MoveTo(POINT p) { SendMessageA(control->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(POINT p) { SendMessageA(control->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void DragChars(POINT from, POINT to) {
        Press(from);
        MoveTo(to);
        Release(to);
    }

    bool Range(ListMsgsPosition& anchor, ListMsgsPosition& active) {
        return control->GetSelectionRange(anchor, active);
    }
    void ExpectRange(ListMsgsPosition anchor, ListMsgsPosition active) {
        ListMsgsPosition a, b;
        ASSERT_TRUE(Range(a, b)) << "no selection";
        EXPECT_EQ(a, anchor) << Show(a) << " for " << Show(anchor);
        EXPECT_EQ(b, active) << Show(b) << " for " << Show(active);
        ExpectMarks(std::min(anchor, active), std::max(anchor, active));
    }
    // Every message's places as a stretch from `from` to `to` gives them,
    // and its elements the ones those places touch: a drawn element lies in
    // selFirst..selLast exactly when part of its span is selected.
    void ExpectMarks(ListMsgsPosition from, ListMsgsPosition to) {
        for (int e = 0; e < Count(); ++e) {
            SCOPED_TRACE("message " + std::to_string(e));
            const cMsg& msg = Msg(e);
            if (e < from.message || e > to.message || !(from < to)) {
                EXPECT_EQ(msg.selFirst, -1);
                EXPECT_EQ(msg.selLast, -1);
                continue;
            }
            const int selFrom = e == from.message ? from.place : static_cast<int>(MsgPlace::Title);
            const int selTo = e == to.message ? to.place : End(e);
            EXPECT_EQ(msg.selFromPlace, selFrom);
            EXPECT_EQ(msg.selToPlace, selTo);
            ExpectElementsMatch(msg);
        }
    }
    void ExpectElementsMatch(const cMsg& msg) {
        bool any = false;
        for (int i = 0; i < msg.ItemCount(); ++i) {
            int from = 0, to = 0;
            msg.ItemSpan(i, from, to);
            const bool touched = from < to && from < msg.selToPlace && to > msg.selFromPlace;
            if (i == msg.selFirst) {
                EXPECT_TRUE(touched) << "the first element " << i << " is not selected";
            }
            any = any || touched;
            if (!msg.items[i].Draws() || from >= to) continue;
            EXPECT_EQ(touched, msg.selFirst <= i && i <= msg.selLast)
                << "element " << i << " of " << msg.selFirst << ".." << msg.selLast << "\n" << Describe(msg);
        }
        if (!any) {
            EXPECT_EQ(msg.selFirst, -1);
        }
    }
    void ExpectNoSelection() {
        ListMsgsPosition a, b;
        EXPECT_FALSE(Range(a, b)) << Show(a) << ".." << Show(b);
        for (int e = 0; e < Count(); ++e) EXPECT_EQ(Msg(e).selFirst, -1) << e;
    }

    int style = 0;
};

// ANSI text: where each character's boundary stands is measured here, the
// prefix in the element's font, and a press a pixel off a boundary takes it.
TEST_F(CharSelect, APressTakesTheNearestCharacterBoundaryMeasuredHere) {
    Add("Zażółć gęślą <b>jaźń</b> koniec");
    const char* const words[] = {"Zażółć", "gęślą", "jaźń"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        const cMsg& msg = Msg(0);
        const int i = FindItem(msg, word);
        const cMsgItem& item = msg.items[i];
        const HFONT font = ExpectedBodyFont(Style(0), item.bold, item.italic, item.underline);
        const std::string text(word);
        for (size_t k = 0; k <= text.size(); ++k) {
            SCOPED_TRACE(k);
            const int x = msg.bodyRect.left + item.x + MeasureText(font, text.substr(0, k)).cx;
            const int next = msg.bodyRect.left + item.x + MeasureText(font, text.substr(0, k + 1)).cx;
            const int prev = msg.bodyRect.left + item.x + (k ? MeasureText(font, text.substr(0, k - 1)).cx : -100);
            // A pixel toward the nearer side when there is room for one.
            const int offsets[] = {0, next - x > 2 ? 1 : 0, x - prev > 2 ? -1 : 0};
            for (int dx : offsets) {
                const POINT p = Row(0, i, x + dx);
                DragChars(p, Row(0, FindItem(msg, "koniec"), msg.bodyRect.left + msg.items[FindItem(msg, "koniec")].x));
                ListMsgsPosition a, b;
                ASSERT_TRUE(Range(a, b));
                // The boundary an element shares with the one before it is
                // that one's end: a stretch from there takes in the tags
                // between them.
                const cMsgItem& before = msg.items[i - 1];
                const bool shared = k == 0 && dx <= 0 && i > 2 && before.x + before.cx == item.x;
                EXPECT_EQ(a.place, shared ? before.sourceStart + before.sourceLength
                                          : item.sourceStart + static_cast<int>(k))
                    << "dx " << dx;
            }
        }
    }
}

// A drag within one message, forward and backward, at two widths and in
// both encodings: from a stop of one element to a stop of another.
TEST_F(CharSelect, DragWithinAMessageSelectsFromStopToStop) {
    struct Case {
        const char* name;
        Encoding encoding;
        const char* body;
        int width;
        Element from;
        int fromStop;
        Element to;
        int toStop;
    };
    const char* const polish = "Zażółć gęślą jaźń i <b>pchnąć</b> w tę łódź jeża";
    const char* const polish8 = u8"Zażółć gęślą jaźń i <b>pchnąć</b> w tę łódź jeża";
    const char* const hindi = u8"नमस्ते दुनिया और <i>हिन्दी</i> भाषा";
    const char* const emoji = u8"rodzina 👨‍👩‍👧 i kciuk 👍🏽 oraz 🇵🇱 flaga";
    const char* const cut = "raz Konstantynopolitańczykowianeczkówna dwa";
    const char* const cut8 = u8"raz Konstantynopolitańczykowianeczkówna dwa";
    const Case cases[] = {
        {"Polish, one word", Encoding::Ansi, polish, 300, {"Zażółć"}, 1, {"Zażółć"}, 4},
        {"Polish, two words", Encoding::Ansi, polish, 300, {"gęślą"}, 2, {"pchnąć"}, 3},
        {"Polish, two lines", Encoding::Ansi, polish, 150, {"jaźń"}, 1, {"łódź"}, 2},
        {"Polish UTF-8, two words", Encoding::Utf8, polish8, 300, {u8"gęślą"}, 2, {u8"pchnąć"}, 3},
        {"Polish UTF-8, two lines", Encoding::Utf8, polish8, 150, {u8"jaźń"}, 1, {u8"łódź"}, 2},
        {"Hindi, one word", Encoding::Utf8, hindi, 300, {u8"नमस्ते"}, 1, {u8"नमस्ते"}, -2},
        {"Hindi, two words", Encoding::Utf8, hindi, 300, {u8"दुनिया"}, 1, {u8"हिन्दी"}, 2},
        {"Hindi, two lines", Encoding::Utf8, hindi, 120, {u8"नमस्ते"}, 2, {u8"भाषा"}, 1},
        {"emoji sequences", Encoding::Utf8, emoji, 300, {u8"👨‍👩‍👧"}, -1, {u8"🇵🇱"}, 0},
        {"emoji, two lines", Encoding::Utf8, emoji, 130, {u8"kciuk"}, 2, {u8"flaga"}, 3},
        {"pieces of a cut word", Encoding::Ansi, cut, 120, {"#0"}, 3, {"#1"}, 2},
        {"pieces of a cut word, UTF-8", Encoding::Utf8, cut8, 120, {"#0"}, 3, {"#1"}, 2},
        {"a piece to the next word", Encoding::Ansi, cut, 120, {"#1"}, 1, {"dwa"}, 1},
    };
    for (const Case& c : cases) {
        for (bool backward : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + ", " + Name(c.encoding) + ", width " + std::to_string(c.width) +
                         (backward ? ", backward" : ", forward"));
            Destroy();
            Create(c.width, 400);
            style = AddStyle();
            control->selectionUnit = ListMsgsSelect::Characters;
            Use(c.encoding);
            Add(c.body);
            Stop a = StopOf(0, c.from, c.fromStop);
            Stop b = StopOf(0, c.to, c.toStop);
            if (backward) std::swap(a, b);
            ASSERT_NE(a.place, b.place);
            DragChars(a.point, b.point);
            ExpectRange({0, a.place}, {0, b.place});
        }
    }
}

// UTF-8 stops stand on grapheme boundaries: none inside an emoji sequence
// or a byte sequence.
TEST_F(CharSelect, StopsInUtf8NeverSplitASequence) {
    Use(Encoding::Utf8);
    Add(u8"👨‍👩‍👧 👍🏽 🇵🇱 żółw नमस्ते");
    struct Case {
        const char* word;
        int stops;  // -1: at least the word's characters' count
    };
    const Case cases[] = {{u8"👨‍👩‍👧", 2}, {u8"👍🏽", 2}, {u8"🇵🇱", 2}, {u8"żółw", 5}, {u8"नमस्ते", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::vector<int> stopPlaces, xs;
        Stops(0, FindItem(Msg(0), c.word), stopPlaces, xs);
        if (c.stops > 0) {
            EXPECT_EQ(static_cast<int>(stopPlaces.size()), c.stops);
        }
        for (int place : stopPlaces) {
            ASSERT_LE(place, End(0));
            if (place < End(0)) {
                EXPECT_NE(static_cast<unsigned char>(Msg(0).body[place]) & 0xC0, 0x80) << place;
            }
        }
        for (size_t k = 1; k < xs.size(); ++k) EXPECT_LE(xs[k - 1], xs[k]);
    }
}

// Across three messages: the first from its stop to its end, the middle
// whole, the last from its title to its stop; and the other way round.
TEST_F(CharSelect, DragAcrossThreeMessages) {
    struct Case {
        Encoding encoding;
        int width;
    };
    const Case cases[] = {{Encoding::Ansi, 300}, {Encoding::Ansi, 140}, {Encoding::Utf8, 300}, {Encoding::Utf8, 140}};
    for (const Case& c : cases) {
        for (bool backward : {false, true}) {
            SCOPED_TRACE(std::string(Name(c.encoding)) + ", width " + std::to_string(c.width) +
                         (backward ? ", backward" : ", forward"));
            Destroy();
            Create(c.width, 600);
            style = AddStyle();
            control->selectionUnit = ListMsgsSelect::Characters;
            Use(c.encoding);
            Add("pierwsza wiadomość");
            Add("druga <b>pogrubiona</b> wiadomość");
            Add("trzecia i ostatnia");
            Stop a = StopOf(0, {"pierwsza"}, 3);
            Stop b = StopOf(2, {"ostatnia"}, 2);
            ListMsgsPosition pa = {0, a.place}, pb = {2, b.place};
            if (backward) {
                std::swap(a, b);
                std::swap(pa, pb);
            }
            Press(a.point);
            // Through the middle message, as a real pointer goes.
            MoveTo(StopOf(1, {"pogrubiona"}, 2).point);
            MoveTo(b.point);
            Release(b.point);
            ExpectRange(pa, pb);
            EXPECT_EQ(Msg(1).selFirst, 0);
            EXPECT_EQ(Msg(1).selLast, Msg(1).ItemCount() - 1);
        }
    }
}

// The header's title and time stamp select as wholes: a press takes the
// nearer edge of the one under it.
TEST_F(CharSelect, TheHeaderSelectsAsWholes) {
    Add("jeden dwa trzy");
    Add("cztery");
    const cMsg& msg = Msg(0);
    struct Case {
        const char* name;
        int item;
        int fraction;  // in quarters of its width
        int place;
    };
    const Case cases[] = {
        {"title's left", 0, 1, MsgPlace::Title},
        {"title's right", 0, 3, MsgPlace::Time},
        {"time's left", 1, 1, MsgPlace::Time},
        {"time's right", 1, 3, 0},
    };
    const POINT end = StopOf(1, {"cztery"}, 2).point;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cMsgItem& item = msg.items[c.item];
        DragChars(Row(0, c.item, msg.bodyRect.left + item.x + item.cx * c.fraction / 4), end);
        ExpectRange({0, c.place}, {1, StopOf(1, {"cztery"}, 2).place});
    }
    // Ending in the header.
    const cMsgItem& title = Msg(1).items[0];
    DragChars(StopOf(0, {"dwa"}, 1).point, Row(1, 0, Msg(1).bodyRect.left + title.x + title.cx * 3 / 4));
    ExpectRange({0, StopOf(0, {"dwa"}, 1).place}, {1, MsgPlace::Time});
}

// Left of a line its first element's start, right of it its last
// element's end; a drag from right of one line to left of the next takes
// the line break between them.
TEST_F(CharSelect, PointsBesideTheLines) {
    Add("alpha beta gamma\ndelta epsilon");
    const cMsg& msg = Msg(0);
    const int gamma = FindItem(msg, "gamma"), delta = FindItem(msg, "delta"), alpha = FindItem(msg, "alpha");
    auto start = [&](int i) { return msg.items[i].sourceStart; };
    auto end = [&](int i) { return msg.items[i].sourceStart + msg.items[i].sourceLength; };
    const int left = 1, right = ClientWidth() - 2;
    struct Case {
        const char* name;
        POINT from, to;
        int anchor, active;
    };
    const Case cases[] = {
        {"right of line 1 to left of line 2", Row(0, gamma, right), Row(0, delta, left), end(gamma), start(delta)},
        {"left of line 2 to left of line 1", Row(0, delta, left), Row(0, alpha, left), start(delta), start(alpha)},
        {"left of line 1 to right of line 2", Row(0, alpha, left), Row(0, delta, right), start(alpha),
         end(FindItem(msg, "epsilon"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragChars(c.from, c.to);
        ExpectRange({0, c.anchor}, {0, c.active});
    }
    ASSERT_EQ(msg.body[end(gamma)], '\n');
}

// Over no message the pointer is measured against the last one it was
// over: below the list is after that message's end, above the window
// before its title.
TEST_F(CharSelect, BelowAndAboveTheMessages) {
    Add("pierwsza wiadomość");
    Add("druga wiadomość");
    Add("trzecia wiadomość");
    ASSERT_LT(control->totalHeight + 20, ClientHeight());
    const Stop second = StopOf(1, {"druga"}, 2);
    const POINT below = {40, control->totalHeight + 10};
    const POINT above = {40, -10};
    struct Case {
        const char* name;
        std::vector<POINT> path;
        ListMsgsPosition active;
    };
    const Case cases[] = {
        {"below the last message", {StopOf(2, {"trzecia"}, 1).point, below}, {2, End(2)}},
        {"below, straight from the second", {below}, {1, End(1)}},
        {"above the window, through the first", {StopOf(0, {"pierwsza"}, 1).point, above}, {0, MsgPlace::Title}},
        {"above the window, straight from the second", {above}, {1, MsgPlace::Title}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(second.point);
        for (POINT p : c.path) MoveTo(p);
        Release(c.path.back());
        ExpectRange({1, second.place}, c.active);
    }
}

// A press and release in one place, or a drag that comes back to where it
// began, selects nothing; the press clears what was selected.
TEST_F(CharSelect, AClickWithoutAMoveSelectsNothing) {
    Add("jeden dwa trzy");
    const Stop a = StopOf(0, {"dwa"}, 1), b = StopOf(0, {"trzy"}, 2);
    DragChars(a.point, b.point);
    ExpectRange({0, a.place}, {0, b.place});
    Press(b.point);
    Release(b.point);
    ExpectNoSelection();
    Press(a.point);
    MoveTo(a.point);
    Release(a.point);
    ExpectNoSelection();
    Press(a.point);
    MoveTo(b.point);
    MoveTo(a.point);
    Release(a.point);
    ExpectNoSelection();
}

// A double click selects the element under the pointer as places, a piece
// of a cut word the whole word; a press right after it, close by, selects
// the whole message; one farther away is a plain press.
TEST_F(CharSelect, DoubleAndTripleClicks) {
    Destroy();
    Create(120, 400);
    style = AddStyle();
    control->selectionUnit = ListMsgsSelect::Characters;
    Add("raz Konstantynopolitańczykowianeczkówna dwa");
    Add("drugi");
    const cMsg& msg = Msg(0);
    const int word = FindItem(msg, "Konstantynopolitańczykowianeczkówna");
    const int wordFrom = msg.items[word].sourceStart, wordTo = wordFrom + msg.items[word].sourceLength;
    const int dwa = FindItem(msg, "dwa");
    struct Case {
        const char* name;
        POINT at;
        int from, to;
    };
    const Case cases[] = {
        {"a word", At(0, dwa), msg.items[dwa].sourceStart, msg.items[dwa].sourceStart + 3},
        {"a cut word's first piece", At(0, Find(0, {"#0"})), wordFrom, wordTo},
        {"a cut word's second piece", At(0, Find(0, {"#1"})), wordFrom, wordTo},
        {"the title", At(0, 0), MsgPlace::Title, MsgPlace::Time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClick(c.at);
        ExpectRange({0, c.from}, {0, c.to});
        EXPECT_TRUE(control->Parts().selection.PlacesByCharacters());
        Press(c.at);
        Release(c.at);
        ExpectRange({0, MsgPlace::Title}, {0, End(0)});
        // The next double click is a word's again.
        DoubleClick(c.at);
        ExpectRange({0, c.from}, {0, c.to});
    }
    DoubleClick(At(0, dwa));
    const POINT away = {At(0, dwa).x, At(0, dwa).y - GetSystemMetrics(SM_CYDOUBLECLK) / 2 - 1};
    ASSERT_EQ(control->MessageAt(away.y + ScrollPos()), 0);
    Press(away);
    Release(away);
    ExpectNoSelection();
}

// Shift+click extends from the anchor in both units, and the drag goes on.
TEST_F(CharSelect, ShiftClickExtendsFromTheAnchor) {
    Add("jeden dwa trzy cztery");
    Add("pięć sześć siedem");
    const Stop a = StopOf(0, {"dwa"}, 1), b = StopOf(0, {"trzy"}, 2);
    const Stop c = StopOf(1, {"sześć"}, 3), d = StopOf(0, {"jeden"}, 2);
    struct Case {
        const char* name;
        bool backward;  // the first drag went from b back to a
    };
    for (const Case& k : {Case{"forward", false}, Case{"backward", true}}) {
        SCOPED_TRACE(k.name);
        const Stop anchor = k.backward ? b : a;
        DragChars(anchor.point, (k.backward ? a : b).point);
        Press(c.point, true);
        Release(c.point);
        ExpectRange({0, anchor.place}, {1, c.place});
        // Again, and the drag goes on to before the anchor.
        Press(c.point, true);
        MoveTo(d.point);
        Release(d.point);
        ExpectRange({0, anchor.place}, {0, d.place});
    }

    // By words: the anchor's element stays, the other end takes the word
    // clicked, whole.
    control->selectionUnit = ListMsgsSelect::Words;
    const int dwa = FindItem(Msg(0), "dwa"), trzy = FindItem(Msg(0), "trzy"), szesc = FindItem(Msg(1), "sześć");
    Drag(At(0, dwa), At(0, trzy));
    Press(At(1, szesc), true);
    Release(At(1, szesc));
    EXPECT_EQ(Msg(0).selFirst, dwa);
    EXPECT_EQ(Msg(0).selLast, Msg(0).ItemCount() - 1);
    EXPECT_EQ(Msg(1).selFirst, 0);
    EXPECT_EQ(Msg(1).selLast, szesc);
    EXPECT_EQ(Msg(1).selFromPlace, MsgPlace::None);
}

// A press on a link follows it on release and selects nothing.
TEST_F(CharSelect, APressOnALinkStillFollowsIt) {
    Add("zobacz <a http://przyklad.pl/>odnośnik</a> tutaj");
    control->linkCallback = CountFollow;
    followed = 0;
    const int link = FindItem(Msg(0), "odnośnik");
    Press(At(0, link));
    Release(At(0, link));
    EXPECT_EQ(followed, 1);
    EXPECT_EQ(followedTarget, "http://przyklad.pl/");
    ExpectNoSelection();
    // A drag from a word over the link selects characters and follows nothing.
    const Stop a = StopOf(0, {"zobacz"}, 2), b = StopOf(0, {"odnośnik"}, 3);
    DragChars(a.point, b.point);
    EXPECT_EQ(followed, 1);
    ExpectRange({0, a.place}, {0, b.place});
}

// Held below or above the view, the drag's timer scrolls and extends the
// selection by characters, to the last body's end and the first title.
TEST_F(CharSelect, TheDragsTimerExtendsByCharacters) {
    for (int i = 0; i < 40; ++i) Add("alpha beta gamma\ndelta epsilon");
    control->autoScrollWhileDragging = true;
    const int maxPos = control->totalHeight - ClientHeight();
    ASSERT_GT(maxPos, 2 * ClientHeight());
    auto tickUntil = [&](int position) {
        for (int t = 0; t < 2000 && ScrollPos() != position; ++t)
            SendMessageA(control->hwnd, WM_TIMER, cPointerInput::kDragScrollTimer, 0);
        EXPECT_EQ(ScrollPos(), position);
    };
    struct Case {
        const char* name;
        bool below;
    };
    for (const Case& c : {Case{"below", true}, Case{"above", false}}) {
        SCOPED_TRACE(c.name);
        control->ScrollTo(c.below ? 0 : maxPos);
        const int m = c.below ? 0 : Count() - 1;
        const Stop press = StopOf(m, {"beta"}, 2);
        Press(press.point);
        const POINT held = {press.point.x, c.below ? ClientHeight() + 30 : -30};
        MoveTo(held);
        const int halfway = c.below ? maxPos / 2 : maxPos / 2;
        for (int t = 0; t < 2000 && (c.below ? ScrollPos() < halfway : ScrollPos() > halfway); ++t)
            SendMessageA(control->hwnd, WM_TIMER, cPointerInput::kDragScrollTimer, 0);
        // Midway, the selection reaches the message under the held point.
        ListMsgsPosition anchor, active;
        ASSERT_TRUE(Range(anchor, active));
        const int under = control->MessageAt(ScrollPos() + (c.below ? ClientHeight() - 1 : 0));
        EXPECT_NEAR(active.message, under, 1);
        tickUntil(c.below ? maxPos : 0);
        Release(held);
        ExpectRange({m, press.place}, c.below ? ListMsgsPosition{Count() - 1, End(Count() - 1)}
                                              : ListMsgsPosition{0, MsgPlace::Title});
    }
}

// ---------------------------------------------------------------------------
// A double click where a selection is: the message is painted once and
// readers are told once.

namespace {

struct Span {
    int first, last;
};

class CountingDoors final : public cInputDoors {
public:
    CountingDoors(cListMsgs& list, bool characters) : list_(list), characters_(characters) {}
    std::deque<cMsg>& Messages() override { return list_.messages; }
    int MessageAt(int contentY) const override { return list_.MessageAt(contentY); }
    HWND Window() const override { return nullptr; }
    int ScrollPosition() const override { return 0; }
    void RepaintMessages(int first, int last) override { repaints.push_back({first, last}); }
    void RedrawBackBuffer() override { ++redraws; }
    void InvalidateView(bool) override {}
    bool Utf8() const override { return false; }
    int Dpi() const override { return 96; }
    bool ShowsLinkTargets() const override { return false; }
    void AnnounceSelection() override { ++announcements; }
    void FollowLink(const std::string&) override {}
    bool SelectsCharacters() const override { return characters_; }
    const cMsgStyle* StyleOf(const cMsg& msg) override { return list_.GetStyle(static_cast<unsigned>(msg.style)); }
    cMeasurer Measurer() override { return list_.Parts().text.Measurer(); }

    int Paints(int m) const {
        return static_cast<int>(std::count_if(repaints.begin(), repaints.end(),
                                              [m](const Span& s) { return s.first <= m && m <= s.last; }));
    }
    std::vector<Span> repaints;
    int redraws = 0;
    int announcements = 0;

private:
    cListMsgs& list_;
    bool characters_;
};

using State = TestSelectionState;

}  // namespace

TEST_F(CharSelect, ADoubleClickInTheSelectionPaintsAndTellsOnce) {
    for (int i = 0; i < 4; ++i) Add("jeden dwa trzy cztery");
    struct Case {
        const char* name;
        bool characters;
        int first, last;  // the selection before, whole messages
    };
    const Case cases[] = {
        {"words, in a selection of one message", false, 1, 1},
        {"words, in a selection of three", false, 0, 2},
        {"characters, in a selection of one message", true, 1, 1},
        {"characters, in a selection of three", true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingDoors doors(*control, c.characters);
        State state;
        cListSelection selection(doors, state.Refs());
        cPointerInput pointer(doors, state.Refs(), selection);
        selection.SelectMessages(c.first, c.last);
        doors.repaints.clear();
        doors.announcements = 0;
        const int dwa = FindItem(Msg(1), "dwa");
        const POINT p = At(1, dwa);
        pointer.OnLButtonDblClk(MAKELPARAM(p.x, p.y));
        EXPECT_EQ(doors.Paints(1), 1);
        for (int e = 0; e < Count(); ++e)
            if (e != 1) {
                EXPECT_EQ(doors.Paints(e), e >= c.first && e <= c.last ? 1 : 0) << e;
            }
        EXPECT_EQ(doors.announcements, 1);
        EXPECT_EQ(Msg(1).selFirst, dwa);
        EXPECT_EQ(Msg(1).selLast, dwa);
        selection.Clear();
    }
}

// ---------------------------------------------------------------------------
// The places stay what they were across a re-layout at another width, a
// DPI change and messages inserted above and below; the elements follow.

TEST_F(CharSelect, PlacesSurviveLayoutChangesAndInserts) {
    Add("pierwsza wiadomość");
    Add("druga z Konstantynopolitańczykowianeczkówna w środku");
    Add("trzecia");
    Add("czwarta Konstantynopolitańczykowianeczkówna ostatnia");
    Add("piąta");
    // From inside a word of message 1 to inside the cut word of message 3,
    // laid out narrow so that the end lies in a piece.
    ASSERT_TRUE(control->Relayout(130));
    const Stop a = StopOf(1, {"druga"}, 2), b = StopOf(3, {"#1"}, 2);
    DragChars(a.point, b.point);
    ListMsgsPosition anchor = {1, a.place}, active = {3, b.place};
    ExpectRange(anchor, active);

    const std::vector<ListMsgsMessage> older = {{"Ola:", "starsza jeden", style, "[09:00]"},
                                                {"Ola:", "starsza dwa", style, "[09:01]"}};
    struct Case {
        const char* name;
        int shift;  // messages that came in above
        void (*change)(cListMsgs&, const std::vector<ListMsgsMessage>&);
    };
    const Case cases[] = {
        {"wider", 0, [](cListMsgs& l, const std::vector<ListMsgsMessage>&) { l.Relayout(300); }},
        {"narrower", 0, [](cListMsgs& l, const std::vector<ListMsgsMessage>&) { l.Relayout(90); }},
        {"144 DPI", 0, [](cListMsgs& l, const std::vector<ListMsgsMessage>&) { l.OnDpiChanged(144); }},
        {"96 DPI", 0, [](cListMsgs& l, const std::vector<ListMsgsMessage>&) { l.OnDpiChanged(96); }},
        {"inserted above", 2, [](cListMsgs& l, const std::vector<ListMsgsMessage>& o) { l.InsertMessages(0, o.data(), 2); }},
        {"inserted below", 0,
         [](cListMsgs& l, const std::vector<ListMsgsMessage>& o) { l.InsertMessages(l.messages.size(), o.data(), 2); }},
        {"back to 130", 0, [](cListMsgs& l, const std::vector<ListMsgsMessage>&) { l.Relayout(130); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*control, older);
        anchor.message += c.shift;
        active.message += c.shift;
        ExpectRange(anchor, active);
        EXPECT_EQ(StoreProblem(*control), "");
        // ClampSelection takes the elements from the places again.
        for (int e = anchor.message; e <= active.message; ++e) {
            Msg(e).selFirst = Msg(e).selLast = 0;
            Msg(e).ClampSelection();
        }
        ExpectMarks(anchor, active);
    }
}

// A drag goes on from its press's place after messages came in above.
TEST_F(CharSelect, ADragInProgressFollowsInsertedMessages) {
    Add("pierwsza wiadomość");
    Add("druga wiadomość");
    const Stop a = StopOf(1, {"druga"}, 2);
    Press(a.point);
    const std::vector<ListMsgsMessage> older = {{"Ola:", "starsza jeden", style, "[09:00]"},
                                                {"Ola:", "starsza dwa", style, "[09:01]"}};
    ASSERT_EQ(control->InsertMessages(0, older.data(), 2), 2);
    const Stop b = StopOf(3, {"wiadomość"}, 4);
    MoveTo(b.point);
    Release(b.point);
    ExpectRange({3, a.place}, {3, b.place});
}

// A move measures the element under the pointer alone: what it costs does
// not grow with the messages the selection spans or the store holds.
TEST_F(CharSelect, AMoveMeasuresOnlyTheWordUnderThePointer) {
    long long measured[2] = {0, 0};
    const int counts[2] = {150, 300};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(counts[k]);
        Destroy();
        Create(300, 400);
        style = AddStyle();
        control->selectionUnit = ListMsgsSelect::Characters;
        for (int i = 0; i < counts[k]; ++i) Add("alpha beta gamma delta");
        control->ScrollTo(0);
        Press(StopOf(0, {"beta"}, 2).point);
        const int last = counts[k] - 1;
        control->ScrollTo(Msg(last).top);
        const Stop to = StopOf(last, {"gamma"}, 3);
        const long long before = cMeasurer::CharactersMeasured();
        MoveTo(to.point);
        measured[k] = cMeasurer::CharactersMeasured() - before;
        Release(to.point);
        ExpectRange({0, StopOf(0, {"beta"}, 2).place}, {last, to.place});
        EXPECT_LE(measured[k], static_cast<long long>(Msg(last).body.size()));
    }
    EXPECT_GT(measured[0], 0);
    EXPECT_EQ(measured[1], measured[0]);
}

// Between the header's line and the body's first, a point takes the nearer
// line's place.
TEST_F(CharSelect, APointBetweenTwoLinesTakesTheNearerOne) {
    Destroy();
    Create(300, 400);
    style = AddStyle(1, 3, 8);
    control->selectionUnit = ListMsgsSelect::Characters;
    Add("jeden dwa");
    const cMsg& msg = Msg(0);
    std::vector<places::Line> lines;
    places::Lines(msg, lines);
    ASSERT_GE(lines.size(), 2u);
    const int gapTop = lines[0].bottom, gapBottom = lines[1].top;
    ASSERT_GE(gapBottom - gapTop, 4) << "no gap to point into";
    // Over the title's right half: the time's place on the header's line,
    // another on the body's.
    const cMsgItem& title = msg.items[0];
    const int x = msg.bodyRect.left + title.x + title.cx * 3 / 4;
    cMeasurer measurer = control->Parts().text.Measurer();
    const int headerPlace = places::PlaceOnLine(msg, lines, 0, x, Style(0), measurer);
    const int bodyPlace = places::PlaceOnLine(msg, lines, 1, x, Style(0), measurer);
    EXPECT_EQ(headerPlace, MsgPlace::Time);
    ASSERT_NE(headerPlace, bodyPlace);
    struct Case {
        const char* name;
        int y;  // message coordinates
        int place;
    };
    const Case cases[] = {
        {"just below the header", gapTop + 1, headerPlace},
        {"just above the body", gapBottom - 1, bodyPlace},
    };
    const POINT end = StopOf(0, {"dwa"}, 2).point;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragChars({x, msg.top + c.y - ScrollPos()}, end);
        ListMsgsPosition anchor, active;
        ASSERT_TRUE(Range(anchor, active));
        EXPECT_EQ(anchor.place, c.place);
    }
}
