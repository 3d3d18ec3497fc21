// The keys of a selection: Shift with the arrows, Home and End move its
// active end by characters, words and lines (the anchor stays), the view
// follows it, Enter follows a link the selection lies in, and screen readers
// hear of every change and of nothing else. Without a selection the keys
// scroll as they always did.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "SelectionState.h"
#include "Parts.h"
#include "input/Places.h"
#include "input/Selection.h"
#include "text/Measure.h"
#include "text/Uniscribe.h"

namespace {

// The bodies in each encoding: a word of several caret stops (in UTF-8 with
// a letter and its combining mark, one grapheme), a bold word between tags,
// an emoticon, a link of two words, a line break, lines that wrap, and a
// word too long for a line, cut into pieces.
struct Encoding {
    const char* name;
    bool utf8;
    const char* first;
    const char* accented;
    const char* bold;
    const char* cut;
    const char* beforeCut;
};

const Encoding kEncodings[] = {
    {"ANSI",
     false,
     "Zażółć gęślą <b>jaźń</b> i <smile> oraz <a http://przyklad.pl/>ten odnośnik</a> koniec tej linii\n"
     "ok\nnowa linia, która jest na tyle długa, że zawija się na szerokości okna raz albo dwa",
     "gęślą", "jaźń",
     "słowo bardzodługiesłowobezspacjiktóremusibyćpociętenakawałkiiiiiiiiiiiiiiiiii koniec", "słowo"},
    {"UTF-8",
     true,
     u8"Zażółć ge\u0301ślą <b>jaźń</b> i <smile> oraz <a http://przyklad.pl/>ten odnośnik</a> koniec tej linii\n"
     u8"ok\nnowa linia \U0001F44D\U0001F3FD, która jest na tyle długa, że zawija się na szerokości okna raz albo dwa",
     u8"ge\u0301ślą", u8"jaźń",
     u8"słowo bardzodługiesłowobezspacjiktóremusibyćpociętenakawałkiiiiiiiiiiiiiiiiii koniec", u8"słowo"},
};

std::vector<std::string>& LinkCalls() {
    static std::vector<std::string> calls;
    return calls;
}
void RecordLink(std::string* target) { LinkCalls().push_back(*target); }

// Selection changes told to screen readers, counted from the WinEvents.
int selectionEvents = 0;
HWND watched = nullptr;
void CALLBACK CountSelectionEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (event == EVENT_OBJECT_SELECTIONWITHIN && window == watched && object == OBJID_CLIENT) ++selectionEvents;
}

std::string Where(ListMsgsPosition p) {
    return "(" + std::to_string(p.message) + ", " + std::to_string(p.place) + ")";
}

}  // namespace

class SelectionKeys : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LinkCalls().clear();
    }

public:
    void Range(ListMsgsPosition anchor, ListMsgsPosition active) { control->SelectRange(anchor, active); }
    int ClientWidth() const { return ControlTest::ClientWidth(); }

    // A fresh list in `encoding` holding the three test messages.
    void Fill(const Encoding& encoding, ListMsgsSelect unit) {
        Destroy();
        Create(300, 400);
        if (encoding.utf8) {
            ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        }
        style = AddStyle();
        control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
        control->linkCallback = RecordLink;
        control->selectionUnit = unit;
        control->AddMessage("Ala:", encoding.first, style);
        control->AddMessage("Ola:", encoding.utf8 ? u8"krótka" : "krótka", style);
        control->AddMessage("Ela:", encoding.cut, style);
        control->ScrollTo(0);
    }

    // Presses `key` with Shift and Ctrl as given, as the window gets it.
    void Press(WPARAM key, bool shift, bool ctrl) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageA(control->hwnd, WM_KEYDOWN, key, 1);
        keys[VK_SHIFT] = keys[VK_LSHIFT] = keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
        SetKeyboardState(keys);
    }

    std::vector<int> Stops(int m, int i) {
        cMeasurer measurer = control->Parts().text.Measurer();
        std::vector<int> stopPlaces, stopXs;
        places::Stops(Msg(m), i, Style(Msg(m).style), measurer, stopPlaces, stopXs);
        return stopPlaces;
    }
    int From(int m, int i) {
        int from = 0, to = 0;
        Msg(m).ItemSpan(i, from, to);
        return from;
    }
    int To(int m, int i) {
        int from = 0, to = 0;
        Msg(m).ItemSpan(i, from, to);
        return to;
    }
    int Item(int m, const char* text) { return FindItem(Msg(m), text); }
    int KindAt(int m, unsigned char kind, int nth = 0) {
        for (int i = 0; i < Msg(m).ItemCount(); ++i)
            if (Msg(m).items[i].kind == kind && nth-- == 0) return i;
        ADD_FAILURE() << "no element of kind " << int(kind) << " in message " << m;
        return 0;
    }
    // The element whose source starts at `place`.
    int ItemFrom(int m, int place) {
        for (int i = 2; i < Msg(m).ItemCount(); ++i)
            if (From(m, i) == place && Msg(m).items[i].IsHitTestable()) return i;
        ADD_FAILURE() << "no element at " << place << " in message " << m;
        return 0;
    }
    int End(int m) { return places::End(Msg(m)); }
    std::vector<places::Line> Lines(int m) {
        std::vector<places::Line> lines;
        places::Lines(Msg(m), lines);
        return lines;
    }
    int LineOf(int m, int place, bool afterEnd, int& x) {
        cMeasurer measurer = control->Parts().text.Measurer();
        return places::LineOf(Msg(m), Lines(m), place, Style(Msg(m).style), measurer, x, afterEnd);
    }
    int OnLine(int m, int line, int x) {
        cMeasurer measurer = control->Parts().text.Measurer();
        return places::PlaceOnLine(Msg(m), Lines(m), line, x, Style(Msg(m).style), measurer);
    }
    // A body line of message m that ends far to the right of where line
    // + 1 ends, line + 2 again far to the right: -1 when there is none.
    int LongShortLong(int m) {
        const std::vector<places::Line> lines = Lines(m);
        auto right = [&](int k) {
            const cMsgItem& item = Msg(m).items[lines[k].last];
            return item.x + item.cx;
        };
        for (int k = 1; k + 2 < static_cast<int>(lines.size()); ++k)
            if (right(k) > 2 * right(k + 1) && right(k + 2) > 2 * right(k + 1)) return k;
        return -1;
    }

    ListMsgsPosition Anchor() {
        ListMsgsPosition anchor, active;
        EXPECT_TRUE(control->GetSelectionRange(anchor, active));
        return anchor;
    }
    ListMsgsPosition Active() {
        ListMsgsPosition anchor, active;
        EXPECT_TRUE(control->GetSelectionRange(anchor, active));
        return active;
    }

    int style = 0;
    const Encoding* current = &kEncodings[0];
};

namespace {

struct KeyCase {
    const char* what;
    ListMsgsSelect unit;
    // Makes the starting selection.
    std::function<void(SelectionKeys&)> start;
    WPARAM key;
    bool shift;
    bool ctrl;
    // Where the active end goes, measured on the list as the start left it.
    std::function<ListMsgsPosition(SelectionKeys&)> expected;
};

std::vector<KeyCase> KeyCases() {
    using S = SelectionKeys;
    const ListMsgsSelect chars = ListMsgsSelect::Characters, words = ListMsgsSelect::Words;
    auto range = [](int am, std::function<int(S&)> a, int m, std::function<int(S&)> p) {
        return [=](S& s) { s.Range({am, a(s)}, {m, p(s)}); };
    };
    auto accented = [](S& s) { return s.Item(0, s.current->accented); };
    auto bold = [](S& s) { return s.Item(0, s.current->bold); };
    auto smile = [](S& s) { return s.KindAt(0, ItemKind::Emoticon); };
    auto lineBreak = [](S& s) { return s.KindAt(0, ItemKind::LineBreak); };
    auto stop = [=](int k) { return [=](S& s) { return s.Stops(0, accented(s))[static_cast<size_t>(k)]; }; };
    auto at = [](int m, std::function<int(S&)> place) {
        return [=](S& s) { return ListMsgsPosition{m, place(s)}; };
    };
    auto fixed = [](int m, int place) { return [=](SelectionKeys&) { return ListMsgsPosition{m, place}; }; };
    // Message 2's cut word: its hidden run, its first two pieces, and the
    // spaces after it.
    auto hidden = [](S& s) { return s.KindAt(2, ItemKind::Hidden); };
    auto piece = [](int k) { return [=](S& s) { return s.KindAt(2, ItemKind::Piece, k); }; };
    auto afterCut = [=](S& s) { return s.To(2, s.ItemFrom(2, s.To(2, hidden(s)))); };
    // The start of the middle element of message 0's body line with the
    // most elements, and that line.
    auto line2 = [](S& s) {
        const std::vector<places::Line> lines = s.Lines(0);
        int best = 1;
        for (int k = 1; k < static_cast<int>(lines.size()); ++k)
            if (lines[k].last - lines[k].first > lines[best].last - lines[best].first) best = k;
        return best;
    };
    auto midLine2 = [=](S& s) {
        const places::Line line = s.Lines(0)[static_cast<size_t>(line2(s))];
        return s.From(0, (line.first + line.last) / 2);
    };
    // The x the active end stands at, as it leans (after what it selects
    // when the selection runs forward).
    auto xOf = [](S& s, ListMsgsPosition p, bool afterEnd) {
        int x = 0;
        s.LineOf(p.message, p.place, afterEnd, x);
        return x;
    };
    auto lineOf = [](S& s, ListMsgsPosition p, bool afterEnd) {
        int x = 0;
        return s.LineOf(p.message, p.place, afterEnd, x);
    };

    return {
        // By characters.
        {"Characters: Shift+Right steps over one caret stop", chars, range(0, stop(0), 0, stop(1)), VK_RIGHT, true,
         false, at(0, stop(2))},
        {"Characters: Shift+Left steps back over one", chars, range(0, stop(0), 0, stop(2)), VK_LEFT, true, false,
         at(0, stop(1))},
        {"Characters: the tags before a word are skipped", chars,
         range(0, stop(0), 0, [=](S& s) { return s.To(0, bold(s) - 1); }), VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.Stops(0, bold(s))[1]; })},
        {"Characters: the tags after a word are skipped", chars,
         range(0, stop(0), 0, [=](S& s) { return s.To(0, bold(s)); }), VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.Stops(0, bold(s) + 1)[1]; })},
        {"Characters: an emoticon is one character", chars,
         range(0, stop(0), 0, [=](S& s) { return s.From(0, smile(s)); }), VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.To(0, smile(s)); })},
        {"Characters: back over an emoticon", chars, range(0, stop(0), 0, [=](S& s) { return s.To(0, smile(s)); }),
         VK_LEFT, true, false, at(0, [=](S& s) { return s.From(0, smile(s)); })},
        {"Characters: a line break is one character", chars,
         range(0, stop(0), 0, [=](S& s) { return s.From(0, lineBreak(s)); }), VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.To(0, lineBreak(s)); })},
        {"Characters: past a message's end the next title is one character", chars,
         range(0, stop(0), 0, [](S& s) { return s.End(0); }), VK_RIGHT, true, false, fixed(1, MsgPlace::Time)},
        {"Characters: the time stamp is one character", chars, range(0, stop(0), 1, [](S&) { return MsgPlace::Time; }),
         VK_RIGHT, true, false, fixed(1, 0)},
        {"Characters: back over a title", chars, range(0, stop(0), 1, [](S&) { return MsgPlace::Time; }), VK_LEFT,
         true, false, fixed(1, MsgPlace::Title)},
        {"Characters: back from a title to the last character before it", chars,
         range(0, stop(0), 1, [](S&) { return MsgPlace::Title; }), VK_LEFT, true, false, at(0, [](S& s) {
             const int last = s.Lines(0).back().last;
             const std::vector<int> stops = s.Stops(0, last);
             return stops[stops.size() - 2];
         })},
        {"Characters: from one piece of a cut word into the next", chars,
         range(2, [=](S& s) { return s.From(2, piece(0)(s)); }, 2, [=](S& s) { return s.To(2, piece(0)(s)); }),
         VK_RIGHT, true, false, at(2, [=](S& s) { return s.Stops(2, piece(1)(s))[1]; })},
        {"Characters: back from a piece into the one before", chars,
         range(2, [=](S& s) { return s.To(2, piece(1)(s)); }, 2, [=](S& s) { return s.From(2, piece(1)(s)); }),
         VK_LEFT, true, false, at(2, [=](S& s) {
             const std::vector<int> stops = s.Stops(2, piece(0)(s));
             return stops[stops.size() - 2];
         })},
        // By words.
        {"Words: Shift+Right takes the word and the spaces after it", words,
         range(0, [=](S& s) { return s.From(0, accented(s)); }, 0, [=](S& s) { return s.To(0, accented(s)); }),
         VK_RIGHT, true, false, at(0, [=](S& s) { return s.To(0, accented(s) + 1); })},
        {"Words: Shift+Left goes back over the spaces to the word's start", words,
         range(0, [=](S& s) { return s.To(0, bold(s)); }, 0, [=](S& s) { return s.From(0, bold(s)); }), VK_LEFT,
         true, false, at(0, [=](S& s) { return s.From(0, accented(s)); })},
        {"Words: a cut word's pieces are one word", words,
         range(2, [](S& s) { return s.From(2, s.Item(2, s.current->beforeCut)); }, 2,
               [=](S& s) { return s.From(2, piece(0)(s)); }),
         VK_RIGHT, true, false, at(2, afterCut)},
        {"Words: a line break is a word of its own", words,
         range(0, stop(0), 0, [=](S& s) { return s.From(0, lineBreak(s)); }), VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.To(0, lineBreak(s)); })},
        {"Words: past a message's end the next title is one word", words,
         range(0, stop(0), 0, [](S& s) { return s.End(0); }), VK_RIGHT, true, false, fixed(1, MsgPlace::Time)},
        {"Characters: Ctrl+Shift+Right goes by words", chars, range(0, stop(0), 0, stop(1)), VK_RIGHT, true, true,
         at(0, [=](S& s) { return s.To(0, accented(s) + 1); })},
        {"Characters: Ctrl+Shift+Left goes to the word's start", chars,
         range(0, [=](S& s) { return s.To(0, bold(s)); }, 0, [=](S& s) { return s.Stops(0, bold(s))[2]; }),
         VK_LEFT, true, true, at(0, [=](S& s) { return s.From(0, bold(s)); })},
        // A line's ends and the log's.
        {"Shift+Home goes to the line's start", chars, range(0, stop(0), 0, midLine2), VK_HOME, true, false,
         at(0, [=](S& s) { return s.From(0, s.Lines(0)[static_cast<size_t>(line2(s))].first); })},
        {"Shift+End goes to the line's end", words, range(0, stop(0), 0, midLine2), VK_END, true, false,
         at(0, [=](S& s) { return s.To(0, s.Lines(0)[static_cast<size_t>(line2(s))].last); })},
        {"Ctrl+Shift+Home goes to the log's start", chars, range(1, [](S&) { return 2; }, 2, [](S&) { return 3; }),
         VK_HOME, true, true, fixed(0, MsgPlace::Title)},
        {"Ctrl+Shift+End goes to the log's end", words, range(0, stop(0), 0, stop(1)), VK_END, true, true,
         at(2, [](S& s) { return s.End(2); })},
        // Lines, keeping the x.
        {"Shift+Down goes to the next line at the same x", chars, range(0, stop(0), 0, stop(2)), VK_DOWN, true, false,
         at(0, [=](S& s) {
             const ListMsgsPosition active = {0, stop(2)(s)};
             return s.OnLine(0, lineOf(s, active, true) + 1, xOf(s, active, true));
         })},
        {"Shift+Up from the first body line goes to the header", words, range(0, midLine2, 0, stop(2)), VK_UP, true,
         false, at(0, [=](S& s) { return s.OnLine(0, 0, xOf(s, {0, stop(2)(s)}, false)); })},
        {"Shift+Up from a header goes to the last line of the message before", chars,
         range(1, [](S& s) { return s.End(1); }, 1, [](S&) { return MsgPlace::Time; }), VK_UP, true, false,
         at(0, [=](S& s) {
             return s.OnLine(0, static_cast<int>(s.Lines(0).size()) - 1, xOf(s, {1, MsgPlace::Time}, false));
         })},
        {"Shift+Down from a message's last line goes to the next header", chars,
         range(0, stop(0), 0, [](S& s) { return s.From(0, s.Lines(0).back().last); }), VK_DOWN, true, false,
         at(1, [=](S& s) { return s.OnLine(1, 0, xOf(s, {0, s.From(0, s.Lines(0).back().last)}, true)); })},
        {"Shift+Down on the log's last line goes to its end", chars,
         range(0, stop(0), 2, [](S& s) { return s.From(2, s.Lines(2).back().last); }), VK_DOWN, true, false,
         at(2, [](S& s) { return s.End(2); })},
        // Selections made with the mouse: whole elements, from their edges.
        {"Words: after a double click Shift+Right takes the next word", words,
         [=](S& s) { s.DoubleClick(s.At(0, bold(s))); }, VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.To(0, bold(s) + 1); })},
        {"Characters: after a double click Shift+Right takes one more character", chars,
         [=](S& s) { s.DoubleClick(s.At(0, bold(s))); }, VK_RIGHT, true, false,
         at(0, [=](S& s) { return s.Stops(0, bold(s) + 1)[1]; })},
        {"Words: after a drag backwards Shift+Left goes on backwards", words,
         [=](S& s) { s.Drag(s.At(0, bold(s)), s.At(0, accented(s))); },
         VK_LEFT, true, false, fixed(0, 0)},
    };
}

}  // namespace

// Every case in each encoding: the anchor stays, the active end goes where
// the list's own caret stops and lines say.
TEST_F(SelectionKeys, MoveTheActiveEndAndKeepTheAnchor) {
    for (const Encoding& encoding : kEncodings) {
      current = &encoding;
      for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(std::string(encoding.name) + ": " + c.what);
        Fill(encoding, c.unit);
        c.start(*this);
        ListMsgsPosition anchor, active;
        ASSERT_TRUE(control->GetSelectionRange(anchor, active));
        const ListMsgsPosition expected = c.expected(*this);
        ASSERT_NE(expected, active) << "the case would pass on a key that does nothing";
        Press(c.key, c.shift, c.ctrl);
        ListMsgsPosition newAnchor, newActive;
        ASSERT_TRUE(control->GetSelectionRange(newAnchor, newActive));
        EXPECT_EQ(newAnchor, anchor) << Where(newAnchor) << " for " << Where(anchor);
        EXPECT_EQ(newActive, expected) << Where(newActive) << " for " << Where(expected) << " from " << Where(active);
        EXPECT_EQ(StoreProblem(*control), "");
      }
    }
}

// As in an editor, a run of Up and Down keys keeps the x it started from: a
// short line between two long ones does not pull the end to the left.
TEST_F(SelectionKeys, ARunOfUpAndDownKeysKeepsItsX) {
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.name);
        for (ListMsgsSelect unit : {ListMsgsSelect::Characters, ListMsgsSelect::Words}) {
            Fill(encoding, unit);
            const int line = LongShortLong(0);
            ASSERT_GT(line, 0) << "no short line between two long ones";
            const ListMsgsPosition start = {0, To(0, Lines(0)[static_cast<size_t>(line)].last)};
            Range({0, MsgPlace::Title}, start);
            int x = 0;
            ASSERT_EQ(LineOf(0, start.place, true, x), line);
            int shortX = 0;
            const int onShort = OnLine(0, line + 1, x);
            LineOf(0, onShort, true, shortX);
            const int expected = OnLine(0, line + 2, x);
            ASSERT_NE(OnLine(0, line + 2, shortX), expected) << "the short line's x would give the same place";

            Press(VK_DOWN, true, false);
            EXPECT_EQ(Active(), (ListMsgsPosition{0, onShort}));
            Press(VK_DOWN, true, false);
            EXPECT_EQ(Active(), (ListMsgsPosition{0, expected}));
            // Back up the same way, and to where the run began.
            Press(VK_UP, true, false);
            EXPECT_EQ(Active(), (ListMsgsPosition{0, onShort}));
            Press(VK_UP, true, false);
            EXPECT_EQ(Active(), start);
            EXPECT_EQ(Anchor(), (ListMsgsPosition{0, MsgPlace::Title}));

            // Another key ends the run: the next one starts from where the
            // active end stands.
            Press(VK_DOWN, true, false);
            Press(VK_LEFT, true, false);
            const ListMsgsPosition moved = Active();
            int movedX = 0;
            LineOf(0, moved.place, false, movedX);
            Press(VK_DOWN, true, false);
            EXPECT_EQ(Active(), (ListMsgsPosition{0, OnLine(0, line + 2, movedX)}));
        }
    }
}

namespace {

// Whether a content band lies within the view at `position`.
bool InView(int top, int bottom, int position, int height) { return top >= position && bottom <= position + height; }

}  // namespace

// The view follows the active end: it scrolls when the end's line is out of
// view, just so far that the line shows, and stands still otherwise.
TEST_F(SelectionKeys, TheViewFollowsTheActiveEnd) {
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.name);
        Fill(encoding, ListMsgsSelect::Characters);
        for (int i = 0; i < 30; ++i)
            control->AddMessage("Ola:", ("wiadomość numer " + std::to_string(i) + " z kilkoma słowami").c_str(), style);
        control->ScrollTo(0);
        const int height = ClientHeight();
        Range({0, MsgPlace::Title}, {0, Stops(0, Item(0, encoding.accented))[1]});
        ASSERT_EQ(ScrollPos(), 0);

        Press(VK_END, true, true);
        EXPECT_TRUE(control->IsScrolledToBottom());
        Press(VK_HOME, true, true);
        EXPECT_EQ(ScrollPos(), 0);
        // An end in view moves no view.
        Press(VK_RIGHT, true, false);
        EXPECT_EQ(ScrollPos(), 0);

        // Down line by line past the view's bottom and back up past its
        // top; the line the end goes to is followed here.
        const int last = static_cast<int>(control->messages.size()) - 1;
        int x = 0;
        int m = 0, line = LineOf(0, Active().place, true, x);
        int scrolls = 0;
        for (int step = 0; step < 60; ++step) {
            const bool down = step < 30;
            if (down && line + 1 < static_cast<int>(Lines(m).size())) {
                ++line;
            } else if (down && m < last) {
                ++m;
                line = 0;
            } else if (!down && line > 0) {
                --line;
            } else if (!down && m > 0) {
                --m;
                line = static_cast<int>(Lines(m).size()) - 1;
            }
            const int before = ScrollPos();
            Press(down ? VK_DOWN : VK_UP, true, false);
            const ListMsgsPosition active = Active();
            ASSERT_EQ(active.message, m) << "step " << step;
            EXPECT_TRUE(LineOf(m, active.place, false, x) == line || LineOf(m, active.place, true, x) == line)
                << "step " << step << ": " << Where(active) << " is not on line " << line;
            const places::Line box = Lines(m)[static_cast<size_t>(line)];
            const int top = Msg(m).top + box.top, bottom = Msg(m).top + box.bottom;
            EXPECT_TRUE(InView(top, bottom, ScrollPos(), height)) << "step " << step << ": the line is out of view";
            if (InView(top, bottom, before, height)) {
                EXPECT_EQ(ScrollPos(), before) << "step " << step << ": the view moved for a line in view";
            }
            if (ScrollPos() != before) {
                ++scrolls;
                // Just so far: one line's move scrolls by less than the view.
                EXPECT_LT(std::abs(ScrollPos() - before), height) << "step " << step;
            }
        }
        EXPECT_GE(scrolls, 2) << "the steps never left the view";
    }
}

// Without a selection every key scrolls as it always did, Shift or not; with
// one, the keys the selection does not take scroll too, and leave it.
TEST_F(SelectionKeys, OtherKeysAndKeysWithoutASelectionScroll) {
    Fill(kEncodings[0], ListMsgsSelect::Characters);
    for (int i = 0; i < 30; ++i) control->AddMessage("Ola:", "jeszcze jedna wiadomość", style);
    struct Combination {
        bool shift, ctrl;
    };
    const WPARAM keys[] = {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_END, VK_HOME, VK_LEFT, VK_RIGHT, VK_RETURN};
    const Combination combinations[] = {{true, false}, {true, true}, {false, true}};
    auto scrollAfter = [&](WPARAM key, bool shift, bool ctrl) {
        control->ScrollTo(500);
        Press(key, shift, ctrl);
        return ScrollPos();
    };
    control->ClearSelection();
    for (WPARAM key : keys) {
        SCOPED_TRACE("key " + std::to_string(key));
        const int plain = scrollAfter(key, false, false);
        for (const Combination& c : combinations) {
            EXPECT_EQ(scrollAfter(key, c.shift, c.ctrl), plain) << "shift " << c.shift << " ctrl " << c.ctrl;
            ListMsgsPosition anchor, active;
            EXPECT_FALSE(control->GetSelectionRange(anchor, active));
        }
    }
    // While a drag makes a selection, the keys leave it to the drag.
    control->ScrollTo(0);
    const int link = KindAt(0, ItemKind::Link);
    Send(WM_LBUTTONDOWN, AtOffset(0, link - 2, 1));
    Send(WM_MOUSEMOVE, AtOffset(0, link, 2));
    ASSERT_NE(control->selecting, 0);
    const std::vector<std::pair<int, int>> dragged = [&] {
        std::vector<std::pair<int, int>> ranges;
        for (const cMsg& msg : control->messages) ranges.push_back({msg.selFirst, msg.selLast});
        return ranges;
    }();
    for (WPARAM key : {VK_RIGHT, VK_END, VK_RETURN}) {
        Press(key, key != VK_RETURN, false);
        EXPECT_NE(control->selecting, 0);
        for (size_t e = 0; e < dragged.size(); ++e)
            EXPECT_EQ(dragged[e], std::make_pair(Msg(static_cast<int>(e)).selFirst, Msg(static_cast<int>(e)).selLast));
    }
    EXPECT_TRUE(LinkCalls().empty());
    Send(WM_LBUTTONUP, AtOffset(0, link, 2));

    // With a selection, keys without Shift scroll as before and keep it.
    const ListMsgsPosition anchor = {3, MsgPlace::Title}, active = {3, 0};
    for (WPARAM key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_END, VK_HOME}) {
        SCOPED_TRACE("key " + std::to_string(key));
        control->ClearSelection();
        const int plain = scrollAfter(key, false, false);
        Range(anchor, active);
        EXPECT_EQ(scrollAfter(key, false, false), plain);
        EXPECT_EQ(Anchor(), anchor);
        EXPECT_EQ(Active(), active);
    }
}

namespace {

// Presses Enter again from inside the callback, after putting older
// messages above the list, as a host's modal loop may.
cListMsgs* reentered = nullptr;
void EnterAgainInside(std::string* target) {
    LinkCalls().push_back(*target);
    if (LinkCalls().size() > 3) return;
    ListMsgsMessage older[] = {{"Ala:", "starsza", 0}, {"Ola:", "jeszcze starsza", 0}};
    reentered->InsertMessages(0, older, 2);
    SendMessageA(reentered->hwnd, WM_KEYDOWN, VK_RETURN, 1);
}

struct EnterCase {
    const char* what;
    ListMsgsSelect unit;
    std::function<void(SelectionKeys&)> start;
    // The target the callback gets, or null when Enter does nothing.
    const char* target;
};

}  // namespace

// Enter follows the link a selection lies in, once, as a click does (the
// selection goes); any other selection it leaves alone.
TEST_F(SelectionKeys, EnterFollowsTheLinkTheSelectionLiesIn) {
    using S = SelectionKeys;
    auto word = [](S& s, int nth) { return s.KindAt(0, ItemKind::Link, nth); };
    auto cutPiece = [](S& s) { return s.KindAt(3, ItemKind::Piece); };
    const ListMsgsSelect chars = ListMsgsSelect::Characters, words = ListMsgsSelect::Words;
    const EnterCase cases[] = {
        {"Characters: part of a link's word", chars,
         [=](S& s) {
             const std::vector<int> stops = s.Stops(0, word(s, 1));
             s.Range({0, stops[1]}, {0, stops[3]});
         },
         "http://przyklad.pl/"},
        {"Words: one word of the link", words, [=](S& s) { s.Range({0, s.From(0, word(s, 0))}, {0, s.To(0, word(s, 0))}); },
         "http://przyklad.pl/"},
        {"Words: both words and the space between them, backwards", words,
         [=](S& s) { s.Range({0, s.To(0, word(s, 1))}, {0, s.From(0, word(s, 0))}); }, "http://przyklad.pl/"},
        {"Characters: a piece of a cut link word", chars,
         [=](S& s) { s.Range({3, s.From(3, cutPiece(s))}, {3, s.Stops(3, cutPiece(s))[2]}); }, "http://dlugi.pl/"},
        {"Characters: the link and the space after it", chars,
         [=](S& s) { s.Range({0, s.From(0, word(s, 0))}, {0, s.To(0, word(s, 1) + 1)}); }, nullptr},
        {"Words: the word before the link and the link", words,
         [=](S& s) { s.Range({0, s.From(0, word(s, 0) - 2)}, {0, s.To(0, word(s, 0))}); }, nullptr},
        {"Words: a plain word", words,
         [](S& s) { s.Range({0, s.From(0, s.Item(0, s.current->bold))}, {0, s.To(0, s.Item(0, s.current->bold))}); },
         nullptr},
        {"Characters: the link and the next message's title", chars,
         [=](S& s) { s.Range({0, s.From(0, word(s, 0))}, {1, MsgPlace::Time}); }, nullptr},
        {"Characters: nothing but tags", chars,
         [=](S& s) { s.Range({0, s.To(0, word(s, 1))}, {0, s.To(0, word(s, 1)) + 4}); }, nullptr},
    };
    for (const Encoding& encoding : kEncodings) {
        current = &encoding;
        for (const EnterCase& c : cases) {
            SCOPED_TRACE(std::string(encoding.name) + ": " + c.what);
            Fill(encoding, c.unit);
            watched = control->hwnd;
            HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SELECTIONWITHIN, EVENT_OBJECT_SELECTIONWITHIN, nullptr,
                                                 CountSelectionEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
            ASSERT_NE(hook, nullptr);
            control->AddMessage("Ela:", "<a http://dlugi.pl/>bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb</a>",
                                style);
            c.start(*this);
            ListMsgsPosition anchor, active;
            ASSERT_TRUE(control->GetSelectionRange(anchor, active));
            const int position = ScrollPos();
            LinkCalls().clear();
            PumpMessages();
            selectionEvents = 0;
            Press(VK_RETURN, false, false);
            PumpMessages();
            UnhookWinEvent(hook);
            // The selection that goes is told once.
            EXPECT_EQ(selectionEvents, c.target ? 1 : 0);
            EXPECT_EQ(WholeRepaintPixels(*control), BackBufferPixels(*control));
            ListMsgsPosition after, afterActive;
            if (c.target) {
                ASSERT_EQ(LinkCalls().size(), 1u);
                EXPECT_EQ(LinkCalls()[0], c.target);
                EXPECT_FALSE(control->GetSelectionRange(after, afterActive)) << "the selection stayed";
            } else {
                EXPECT_TRUE(LinkCalls().empty());
                ASSERT_TRUE(control->GetSelectionRange(after, afterActive));
                EXPECT_EQ(after, anchor);
                EXPECT_EQ(afterActive, active);
            }
            EXPECT_EQ(ScrollPos(), position);
        }
    }
}

// The callback may re-enter the list and change its store: Enter follows
// the link once, and the list stays whole.
TEST_F(SelectionKeys, EnterSurvivesACallbackThatReentersTheList) {
    Fill(kEncodings[0], ListMsgsSelect::Characters);
    reentered = control.get();
    control->linkCallback = EnterAgainInside;
    const int link = KindAt(0, ItemKind::Link);
    Range({0, From(0, link)}, {0, To(0, link)});
    Press(VK_RETURN, false, false);
    EXPECT_EQ(LinkCalls().size(), 1u);
    EXPECT_EQ(control->messages.size(), 5u);
    EXPECT_EQ(StoreProblem(*control), "");
}

namespace {

struct AnnouncedStep {
    const char* what;
    WPARAM key;
    bool shift, ctrl;
    // EVENT_OBJECT_SELECTIONWITHIN raised by the key.
    int events;
};

}  // namespace

// Screen readers hear of every change the keys make, once, and of nothing
// when a key changes nothing.
TEST_F(SelectionKeys, EveryChangeIsToldAndNothingElse) {
    const AnnouncedStep byCharacters[] = {
        {"Shift+Right", VK_RIGHT, true, false, 1},
        {"Ctrl+Shift+Right", VK_RIGHT, true, true, 1},
        {"Shift+Down", VK_DOWN, true, false, 1},
        {"Shift+Home", VK_HOME, true, false, 1},
        {"Shift+End", VK_END, true, false, 1},
        {"Shift+End again", VK_END, true, false, 0},
        {"Ctrl+Shift+End", VK_END, true, true, 1},
        {"Ctrl+Shift+End again", VK_END, true, true, 0},
        {"Shift+Down at the log's end", VK_DOWN, true, false, 0},
        {"Shift+Right at the log's end", VK_RIGHT, true, false, 0},
        {"Shift+Left", VK_LEFT, true, false, 1},
        {"Ctrl+Shift+Home", VK_HOME, true, true, 1},
        {"Shift+Up at the log's start", VK_UP, true, false, 0},
        {"Shift+Home at the log's start", VK_HOME, true, false, 0},
        {"Shift+Left at the log's start", VK_LEFT, true, false, 0},
        {"Down scrolls and leaves the selection", VK_DOWN, false, false, 0},
        {"Enter on no link", VK_RETURN, false, false, 0},
    };
    const AnnouncedStep byWords[] = {
        // The double-clicked word stays: an empty stretch takes the word it lies in.
        {"Shift+Left to the word's start", VK_LEFT, true, false, 0},
        {"Shift+Left to the word before", VK_LEFT, true, false, 1},
        {"Shift+Right back to the anchor", VK_RIGHT, true, false, 1},
        {"Shift+Right to the next word", VK_RIGHT, true, false, 1},
    };
    struct Run {
        ListMsgsSelect unit;
        const AnnouncedStep* steps;
        size_t count;
    };
    const Run runs[] = {{ListMsgsSelect::Characters, byCharacters, sizeof byCharacters / sizeof byCharacters[0]},
                        {ListMsgsSelect::Words, byWords, sizeof byWords / sizeof byWords[0]}};
    for (const Encoding& encoding : kEncodings) {
        for (const Run& run : runs) {
            Fill(encoding, run.unit);
            ShowWindow(parent, SW_SHOWNA);
            watched = control->hwnd;
            HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SELECTIONWITHIN, EVENT_OBJECT_SELECTIONWITHIN, nullptr,
                                                 CountSelectionEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
            ASSERT_NE(hook, nullptr);
            const int bold = Item(0, encoding.bold);
            if (run.unit == ListMsgsSelect::Words)
                DoubleClick(At(0, bold));
            else
                Range({0, From(0, bold)}, {0, Stops(0, bold)[1]});
            PumpMessages();
            selectionEvents = 0;
            for (size_t k = 0; k < run.count; ++k) {
                const AnnouncedStep& step = run.steps[k];
                SCOPED_TRACE(std::string(encoding.name) + ": " + step.what);
                Press(step.key, step.shift, step.ctrl);
                PumpMessages();
                EXPECT_EQ(selectionEvents, step.events);
                selectionEvents = 0;
            }
            UnhookWinEvent(hook);
        }
    }
}

namespace {

// The selection on its own, over doors that count what it asks for.
class CountingDoors final : public cInputDoors {
public:
    explicit CountingDoors(std::deque<cMsg>& messages) : messages_(messages) {}
    std::deque<cMsg>& Messages() override { return messages_; }
    int MessageAt(int) const override { return -1; }
    HWND Window() const override { return nullptr; }
    int ScrollPosition() const override { return 0; }
    void RepaintMessages(int first, int last) override {
        if (first >= 0) ++repaints;
        (void)last;
    }
    void RedrawBackBuffer() override { ++redraws; }
    void InvalidateView(bool) override { ++invalidations; }
    bool Utf8() const override { return false; }
    int Dpi() const override { return 96; }
    bool ShowsLinkTargets() const override { return false; }
    void AnnounceSelection() override { ++announcements; }
    void FollowLink(const std::string&) override {}

    int repaints = 0, redraws = 0, invalidations = 0, announcements = 0;
    int Work() const { return repaints + redraws + invalidations + announcements; }
    void Forget() { repaints = redraws = invalidations = announcements = 0; }

private:
    std::deque<cMsg>& messages_;
};

using SelectionState = TestSelectionState;

struct RepeatCase {
    const char* what;
    std::function<void(cListSelection&)> select;
};

}  // namespace

// Choosing what is selected already changes nothing: no picture is painted
// again and screen readers are told nothing; the first time, they are.
TEST_F(SelectionKeys, SelectingWhatIsSelectedAlreadyPaintsAndTellsNothing) {
    Fill(kEncodings[0], ListMsgsSelect::Words);
    for (int i = 0; i < 5; ++i) control->AddMessage("Ola:", "jeszcze jedna wiadomość", style);
    const RepeatCase cases[] = {
        {"SelectMessages", [](cListSelection& s) { s.SelectMessages(2, 5); }},
        {"SelectMessages of one", [](cListSelection& s) { s.SelectMessages(4, 4); }},
        {"SelectAll", [](cListSelection& s) { s.SelectAll(); }},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        CountingDoors doors(control->messages);
        SelectionState state;
        cListSelection selection(doors, state.Refs());
        c.select(selection);
        EXPECT_EQ(doors.announcements, 1);
        EXPECT_GE(doors.repaints + doors.redraws, 1);
        doors.Forget();
        c.select(selection);
        EXPECT_EQ(doors.Work(), 0) << doors.repaints << " repaints, " << doors.redraws << " redraws, "
                                   << doors.invalidations << " invalidations, " << doors.announcements
                                   << " announcements";
        selection.Clear();
    }
}

// A key measures the elements it moves over and the lines it moves between,
// not the message nor the store: the same work in a message twice as long
// among twice as many messages.
TEST_F(SelectionKeys, AKeyCostsTheSameInALongerMessageAndALargerStore) {
    const WPARAM keys[] = {VK_RIGHT, VK_LEFT, VK_DOWN, VK_UP, VK_HOME, VK_END};
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.name);
        long long work[2] = {0, 0};
        for (int size = 0; size < 2; ++size) {
            Fill(encoding, ListMsgsSelect::Characters);
            const int n = 100 << size;
            std::string body;
            for (int i = 0; i < n; ++i) body += std::string(encoding.accented) + " ";
            for (int i = 0; i < n; ++i) control->AddMessage("Ola:", "wiadomość", style);
            control->AddMessage("Ela:", body.c_str(), style);
            const int m = static_cast<int>(control->messages.size()) - 1;
            const int middle = KindAt(m, ItemKind::Text, n);
            Range({m, From(m, middle)}, {m, Stops(m, middle)[1]});
            // What painting costs grows with what the view shows of the
            // message; it is counted apart, where it is painted.
            SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
            const long long before = cMeasurer::CharactersMeasured() + uniscribe::GraphemeUnitsRead();
            for (WPARAM key : keys) {
                Press(key, true, false);
                Press(key, true, true);
            }
            work[size] = cMeasurer::CharactersMeasured() + uniscribe::GraphemeUnitsRead() - before;
            SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
        }
        EXPECT_GT(work[0], 0);
        EXPECT_EQ(work[1], work[0]);
    }
}

// A list whose messages may draw outside their boxes repaints its whole view
// for any change of the selection: choosing again what is selected, or
// clearing nothing, must not.
TEST_F(SelectionKeys, SelectingWhatIsSelectedPaintsNothingWhenTheViewRepaintsWhole) {
    style = AddStyle(1, -2, 3);
    control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
    for (int i = 0; i < 8; ++i) control->AddMessage("Ola:", "uśmiech <smile> i słowa", style);
    control->ScrollTo(0);
    ASSERT_TRUE(control->MayDrawOutsideBoxes());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool paints;
    };
    const Step steps[] = {
        {"select messages 1..3", [&] { control->SelectMessages(1, 3); }, true},
        {"select them again", [&] { control->SelectMessages(1, 3); }, false},
        {"select everything", [&] { control->SelectAll(); }, true},
        {"select everything again", [&] { control->SelectAll(); }, false},
        {"clear", [&] { control->ClearSelection(); }, true},
        {"clear nothing", [&] { control->ClearSelection(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ClearPictureCalls();
        step.act();
        EXPECT_EQ(!PictureCalls().empty(), step.paints) << PictureCalls().size() << " pictures";
    }
}
