// Find as a careless or hostile host drives it: odd texts and needles,
// its calls in any order, the list changed from inside the host's
// callbacks and FindNext's own paint, redraw off, re-layout and a new DPI
// while a search stands, the encoding changed under it, the control
// destroyed with it; and the work huge logs cost, counted at n and 2n.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "model/Find.h"
#include "model/FindFilter.h"
#include "text/Measure.h"
#include "text/SearchFold.h"
#include "text/Uniscribe.h"

namespace {

std::function<void()> fromPicture;
void HookPicture(HDC, RECT*, unsigned, unsigned) {
    if (!fromPicture) return;
    std::function<void()> action = fromPicture;
    fromPicture = nullptr;
    action();
}

std::function<void()> fromLink;
void HookLink(void*, cListMsgs*, const std::string&) {
    if (!fromLink) return;
    std::function<void()> action = fromLink;
    fromLink = nullptr;
    action();
}

std::function<void()> fromView;
void HookView(void*, cListMsgs*) {
    if (!fromView) return;
    std::function<void()> action = fromView;
    fromView = nullptr;
    action();
}

class FindHostile : public ControlTest {
public:
    // The host's callbacks below reach the list as the tests do.
    using ControlTest::control;

protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }
    void TearDown() override {
        fromPicture = nullptr;
        fromLink = nullptr;
        fromView = nullptr;
        ControlTest::TearDown();
    }

public:
    const std::string& PartText(const cFindMatch& match) {
        const cMsg& msg = Msg(match.message);
        return match.part == cFindMatch::Title ? msg.title : match.part == cFindMatch::Time ? msg.time : msg.body;
    }
    // What is wrong with the matches as they stand, or "": each inside its
    // text, in order, none overlapping another; the current one among them.
    std::string MatchProblem() {
        cListFind& find = control->Parts().find;
        const std::vector<cFindMatch>& matches = find.Matches();
        const int n = static_cast<int>(control->messages.size());
        for (size_t k = 0; k < matches.size(); ++k) {
            const cFindMatch& m = matches[k];
            const std::string at = "match " + std::to_string(k);
            if (m.message < 0 || m.message >= n) return at + ": message " + std::to_string(m.message);
            if (m.part < 0 || m.part > 2) return at + ": part " + std::to_string(m.part);
            if (m.from < 0 || m.from >= m.to || m.to > static_cast<int>(PartText(m).size()))
                return at + ": bytes " + std::to_string(m.from) + ".." + std::to_string(m.to);
            // The element a body match starts in, found by halves, is the
            // first one a reader can point at that reaches it.
            if (m.part == cFindMatch::Body) {
                const cMsg& msg = Msg(m.message);
                int first = -1;
                for (int i = 2; i < msg.ItemCount() && first < 0; ++i) {
                    int from = 0, to = 0;
                    msg.ItemSpan(i, from, to);
                    if (msg.items[static_cast<size_t>(i)].IsHitTestable() && to > m.from) first = i;
                }
                if (cListFind::MatchItem(msg, m) != first)
                    return at + ": element " + std::to_string(cListFind::MatchItem(msg, m)) + " for " +
                           std::to_string(first) + "\n" + Describe(msg);
            }
            if (k == 0) continue;
            const cFindMatch& p = matches[k - 1];
            if (p.message > m.message || (p.message == m.message && p.part > m.part) ||
                (p.message == m.message && p.part == m.part && p.to > m.from))
                return at + ": out of order";
        }
        const int current = find.Current();
        if (current < -1 || current >= static_cast<int>(matches.size())) return "current " + std::to_string(current);
        if (control->FindCount() != static_cast<int>(matches.size())) return "count";
        return std::string();
    }
    // The ASCII needle's matches as the reader sees the ASCII log: headers
    // and bodies with their markup's tags left out, case ignored.
    int Expected(const std::string& needle) {
        auto lower = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        auto count = [&](const std::string& text) {
            int found = 0;
            const std::string t = lower(text), n = lower(needle);
            for (size_t at = t.find(n); !n.empty() && at != std::string::npos; at = t.find(n, at + n.size())) ++found;
            return found;
        };
        int total = 0;
        for (const cMsg& msg : control->messages) {
            std::string read;
            const std::string& body = msg.body;
            size_t pos = body.find_first_not_of(' ');
            while (pos != std::string::npos && pos < body.size()) {
                const size_t close = body[pos] == '<' ? body.find('>', pos + 1) : std::string::npos;
                if (close != std::string::npos) {
                    const std::string name = body.substr(pos + 1, close - pos - 1);
                    if (name == "b" || name == "i" || name == "u" || name == "/b" || name == "/i" || name == "/u" ||
                        name == "/a" || name == "/col" || name.rfind("a ", 0) == 0 || name.rfind("col ", 0) == 0) {
                        pos = close + 1;
                        continue;
                    }
                }
                read.push_back(body[pos++]);
            }
            total += count(msg.title) + count(msg.time) + count(read);
        }
        return total;
    }
    void InsertThree(size_t at) {
        const ListMsgsMessage three[] = {{"Ewa:", "szukaj raz", style}, {"Ewa:", "nic", style}, {"Ewa:", "szukaj dwa", style}};
        EXPECT_EQ(control->InsertMessages(at, three, 3), 3);
    }
    int style = 0;
};

// Texts of every odd shape, and needles that are tags, line breaks, lone
// bytes or longer than any text: nothing is found inside markup, nothing
// reaches past a text, and FindNext walks every match once around.
TEST_F(FindHostile, OddTextsAndNeedles) {
    const std::string longText(10000, 'x');
    const std::string longNeedle(10001, 'x');
    const char* const bodies[] = {"",         "a",       "<",          "<b",     "b",    "<b>",      "</b>",
                                  "<b>b</b>", "col",     "<col 0000ff>col</col>", "a\nb\n\n", "\n",
                                  "<a http://b>b</a>",   "<<b>b>",     "\xFF\xFE\x80", "\xCC\x81\xCC\x81",
                                  "   ",      "x<",      "b<b", "a<smile>b <smile> x",
                                  "<b>xx</b>xx<i>x</i>"};
    const std::string needles[] = {"b",   "<b>", "<b",  "col", "<",   "\n",   "a\nb", "\xFF", "\xCC\x81",
                                   "x",   " ",   "b>",  ">",   "</b>", longNeedle, longText, "\x80"};
    for (UINT codePage : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_UTF8)}) {
        Destroy();
        Create(300, 400);
        style = AddStyle();
        if (codePage == CP_UTF8) {
            ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        }
        control->RegisterEmoticon("smile", HookPicture, 1, 1, 16, 16);
        for (const std::string& needle : needles) {
            SCOPED_TRACE("empty list, needle of " + std::to_string(needle.size()) + " bytes");
            EXPECT_EQ(control->FindAll(needle, 0), 0);
            EXPECT_EQ(control->FindNext(false), 0);
            EXPECT_EQ(control->FindCurrent(), 0);
        }
        for (const char* body : bodies) ASSERT_EQ(control->AddMessage("b", body, style), 0);
        ASSERT_EQ(control->AddMessage("x", longText.c_str(), style), 0);
        for (const std::string& needle : needles) {
            for (unsigned flags = 0; flags < 4; ++flags) {
                SCOPED_TRACE("code page " + std::to_string(codePage) + ", needle \"" + needle.substr(0, 12) +
                             "\" of " + std::to_string(needle.size()) + " bytes, flags " + std::to_string(flags));
                const int count = control->FindAll(needle, flags);
                ASSERT_GE(count, 0);
                EXPECT_EQ(MatchProblem(), "");
                const bool ascii = std::all_of(needle.begin(), needle.end(), [](char c) { return c > 0; });
                if (ascii && flags == 0) {
                    EXPECT_EQ(count, Expected(needle));
                }
                for (const cFindMatch& match : control->Parts().find.Matches()) {
                    const std::string& text = PartText(match);
                    if (match.part == cFindMatch::Body && needle.find_first_of("<>") == std::string::npos) {
                        EXPECT_EQ(text.substr(static_cast<size_t>(match.from), 1).find_first_of("<>"),
                                  std::string::npos)
                            << "a match starts in markup";
                    }
                }
                // Forward around once from the first, then backward.
                control->ScrollTo(0);
                for (int k = 1; k <= std::min(count, 40); ++k) ASSERT_EQ(control->FindNext(true), k);
                if (count > 0 && count <= 40) {
                    EXPECT_EQ(control->FindNext(true), 1);
                }
                if (count > 1 && count <= 40) {
                    EXPECT_EQ(control->FindNext(false), count);
                }
                EXPECT_EQ(MatchProblem(), "");
            }
        }
    }
}

// FindNext, FindCurrent and ClearFind in every order, before any search,
// after one with no matches, after ClearFind.
TEST_F(FindHostile, CallsInAnyOrder) {
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(control->AddMessage("Ola:", i % 10 == 4 && i < 30 ? "tu szukaj" : "nic", style), 0);
    struct Step {
        char call;  // A: FindAll("szukaj"), N: FindAll("brak"), f/b: FindNext, c: FindCurrent, x: ClearFind
        int result;
    };
    struct Sequence {
        const char* name;
        bool atEnd;
        std::vector<Step> steps;
    };
    const std::vector<Sequence> sequences = {
        {"before any search", false, {{'c', 0}, {'f', 0}, {'b', 0}, {'x', 0}, {'c', 0}, {'f', 0}}},
        {"backward first at the top", false, {{'A', 3}, {'b', 3}, {'b', 2}, {'f', 3}, {'f', 1}, {'c', 1}}},
        {"backward first at the bottom", true, {{'A', 3}, {'b', 3}, {'c', 3}, {'b', 2}}},
        {"forward first at the bottom", true, {{'A', 3}, {'f', 1}, {'f', 2}}},
        {"after ClearFind", false, {{'A', 3}, {'f', 1}, {'x', 0}, {'c', 0}, {'f', 0}, {'b', 0}, {'x', 0}, {'A', 3}, {'c', 0}, {'f', 1}}},
        {"after no matches", false, {{'A', 3}, {'f', 1}, {'N', 0}, {'c', 0}, {'f', 0}, {'b', 0}, {'A', 3}, {'f', 1}}},
        // The second match was scrolled to: the search starts again from the view.
        {"twice the same search", false, {{'A', 3}, {'f', 1}, {'f', 2}, {'A', 3}, {'c', 0}, {'f', 2}, {'b', 1}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        control->ClearFind();
        if (sequence.atEnd)
            control->ScrollToBottom();
        else
            control->ScrollTo(0);
        // At the bottom every match lies above the view, at the top the first one in it.
        if (sequence.atEnd) {
            ASSERT_LT(Msg(24).top + Msg(24).height, ScrollPos());
        } else {
            ASSERT_LT(Msg(4).top + Msg(4).height, ClientHeight());
        }
        for (size_t k = 0; k < sequence.steps.size(); ++k) {
            const Step& step = sequence.steps[k];
            SCOPED_TRACE("step " + std::to_string(k) + " " + step.call);
            int result = 0;
            switch (step.call) {
                case 'A': result = control->FindAll("szukaj", 0); break;
                case 'N': result = control->FindAll("brak", 0); break;
                case 'f': result = control->FindNext(true); break;
                case 'b': result = control->FindNext(false); break;
                case 'c': result = control->FindCurrent(); break;
                default: control->ClearFind(); break;
            }
            EXPECT_EQ(result, step.result);
            EXPECT_EQ(MatchProblem(), "");
        }
    }
}

// The list changed from inside the host's callbacks while a search stands:
// the link callback, the view callback, a picture drawn by FindNext's own
// paint. The matches follow their messages, new ones are searched, and
// the picture ends as a whole repaint.
TEST_F(FindHostile, ChangesFromInsideCallbacks) {
    struct Change {
        const char* name;
        int grows;
        std::function<void(FindHostile&)> run;
    };
    const std::vector<Change> changes = {
        {"an append", 1, [](FindHostile& t) { t.control->AddMessage("Jan:", "szukaj <hook> nowe", t.style); }},
        {"an insert above", 2, [](FindHostile& t) { t.InsertThree(0); }},
        {"an insert in the middle", 2, [](FindHostile& t) { t.InsertThree(11); }},
        {"an insert at the end", 2, [](FindHostile& t) { t.InsertThree(t.control->messages.size()); }},
        {"a new search", -1, [](FindHostile& t) { t.control->FindAll("nic", 0); }},
        {"ClearFind", -2, [](FindHostile& t) { t.control->ClearFind(); }},
        {"a FindNext", 0, [](FindHostile& t) { t.control->FindNext(false); }},
        {"a re-layout", 0, [](FindHostile& t) { t.control->Relayout(250); }},
        {"a resize", 0, [](FindHostile& t) {
             RECT area = {0, 0, 103, 300};
             t.control->Move(&area);
         }},
        {"a style change", 0, [](FindHostile& t) { t.control->GetStyle(t.style)->SetMargins(9, 2, 14, 5); }},
        {"2000 appends", 2000, [](FindHostile& t) {
             for (int i = 0; i < 2000; ++i) t.control->AddMessage("Jan:", "szukaj", t.style);
         }},
        {"the window destroyed", 0, [](FindHostile& t) { DestroyWindow(t.control->hwnd); }},
    };
    enum Where { Picture, Link, View };
    for (Where where : {Picture, Link, View}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(where == Picture ? "picture, " : where == Link ? "link, " : "view, ") + change.name);
            Destroy();
            Create(300, 400);
            style = AddStyle();
            control->RegisterEmoticon("hook", HookPicture, 1, 1, 16, 16);
            control->linkCallbackEx = HookLink;
            control->viewCallback = HookView;
            for (int i = 0; i < 30; ++i)
                ASSERT_EQ(control->AddMessage("Ola:", i % 5 == 2 ? "szukaj <hook> <a x>tu</a>" : "nic <a x>tu</a>", style), 0);
            control->ScrollToBottom();
            PumpMessages();
            const int before = control->FindAll("szukaj", 0);
            ASSERT_EQ(before, 6);
            std::function<void()> action = [&] { change.run(*this); };
            bool fired = false;
            auto run = [&] { fired = true; action(); };
            // Backward first: a match above the view, which FindNext scrolls
            // to and paints; leaving the end tells the view callback.
            if (where == Picture) {
                fromPicture = run;
                EXPECT_GT(control->FindNext(false), 0);
            } else if (where == Link) {
                fromLink = run;
                control->ActivateLink(29, FindItem(Msg(29), "tu"));
            } else {
                fromView = run;
                EXPECT_GT(control->FindNext(false), 0);
            }
            PumpMessages();
            EXPECT_TRUE(fired) << "the callback was never called";
            fromPicture = nullptr;
            fromLink = nullptr;
            fromView = nullptr;
            EXPECT_EQ(StoreProblem(*control), "");
            EXPECT_EQ(MatchProblem(), "");
            const std::string needle = change.grows == -1 ? "nic" : "szukaj";
            if (change.grows >= 0) {
                EXPECT_EQ(control->FindCount(), before + change.grows);
            }
            if (change.grows == -2) {
                EXPECT_EQ(control->FindCount(), 0);
            }
            for (const cFindMatch& match : control->Parts().find.Matches())
                EXPECT_EQ(PartText(match).substr(static_cast<size_t>(match.from), static_cast<size_t>(match.to - match.from)),
                          needle);
            // Once around comes back to the same match.
            const int count = control->FindCount();
            const int first = control->FindNext(true);
            EXPECT_EQ(first > 0, count > 0);
            for (int k = 0; k < count; ++k) control->FindNext(true);
            EXPECT_EQ(control->FindCurrent(), first);
            EXPECT_EQ(MatchProblem(), "");
            PumpMessages();
            if (control->hwnd) {
                EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
            }
        }
    }
}

// With redraw off FindNext paints nothing; turned on, the view shows the
// current match. A re-layout and a new DPI keep the matches on their words.
TEST_F(FindHostile, RedrawOffRelayoutAndDpi) {
    for (int i = 0; i < 40; ++i) ASSERT_EQ(control->AddMessage("Ola:", i % 4 == 1 ? "tu jest szukane" : "nic", style), 0);
    ASSERT_EQ(control->FindAll("szukane", 0), 10);
    control->ScrollTo(0);
    ASSERT_EQ(control->FindNext(true), 1);
    PumpMessages();
    SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
    for (int k = 2; k <= 7; ++k) ASSERT_EQ(control->FindNext(true), k);
    ASSERT_EQ(control->AddMessage("Ola:", "szukane na koniec", style), 0);
    PumpMessages();
    SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
    PumpMessages();
    EXPECT_EQ(control->FindCount(), 11);
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    auto wholeInView = [&] {
        const cFindMatch match = control->Parts().find.Matches()[static_cast<size_t>(control->FindCurrent() - 1)];
        const cMsg& msg = Msg(match.message);
        return msg.top >= ScrollPos() && msg.top + msg.height <= ScrollPos() + ClientHeight();
    };
    for (int dpi : {144, 96, 120}) {
        SCOPED_TRACE(dpi);
        const std::vector<cFindMatch> before = control->Parts().find.Matches();
        control->OnDpiChanged(dpi);
        Resize(250 + dpi / 8, 400);
        PumpMessages();
        const std::vector<cFindMatch>& after = control->Parts().find.Matches();
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].message, before[k].message);
            EXPECT_EQ(after[k].from, before[k].from);
        }
        control->FindNext(true);
        PumpMessages();
        EXPECT_TRUE(wholeInView());
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    }
}

// The encoding chosen while a search stands over an empty list: the
// messages that come are searched in the encoding they are in.
TEST_F(FindHostile, TheEncodingChangedUnderASearch) {
    ASSERT_EQ(control->FindAll("e", 0), 0);
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    ASSERT_EQ(control->AddMessage("Ola:", "caf\xC3\xA9 i \xC3\xA9", style), 0);
    EXPECT_EQ(control->FindCount(), 2);
    EXPECT_EQ(control->FindAll("e", 0), 2);
    // A needle in UTF-8 now.
    ASSERT_EQ(control->FindAll("\xC3\xA9", ListMsgsFindMatchDiacritics), 2);
    Destroy();
    Create(300, 400);
    style = AddStyle();
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    ASSERT_EQ(control->FindAll("a", 0), 0);
    ASSERT_EQ(control->SetTextEncoding(CP_ACP), 0);
    ASSERT_EQ(control->AddMessage("Ola:", "\xE0 la", style), 0);
    // In the code page \xE0 is a with a grave accent; in UTF-8 no letter at all.
    EXPECT_EQ(control->FindCount(), control->FindAll("a", 0));
    EXPECT_EQ(control->FindCount(), 2);
    // Refused once there are messages: the search stands as it was.
    EXPECT_EQ(control->SetTextEncoding(CP_UTF8), -1);
    EXPECT_EQ(control->FindCount(), 2);
}

// Destroyed while a search stands: nothing is left behind.
TEST_F(FindHostile, DestroyedWhileASearchStands) {
    Destroy();
    const long live = ListMsgsLiveGdiObjects();
    for (int round = 0; round < 3; ++round) {
        Create(300, 400);
        style = AddStyle();
        for (int i = 0; i < 20; ++i) ASSERT_EQ(control->AddMessage("Ola:", "szukaj tu", style), 0);
        ASSERT_EQ(control->FindAll("szukaj", 0), 20);
        if (round > 0) control->FindNext(round == 1);
        Destroy();
        EXPECT_EQ(ListMsgsLiveGdiObjects(), live) << "round " << round;
    }
    Create(300, 400);
}

// The work of following matches counted: the same number of FindNext steps
// costs the same in a body of n or 2n matches, and in a log of n or 2n
// messages with matches in every one.
TEST_F(FindHostile, FindNextStaysCheapInHugeLogs) {
    struct Log {
        const char* name;
        std::function<void(FindHostile&, int)> fill;
        int n;
    };
    const std::vector<Log> logs = {
        {"one body", [](FindHostile& t, int n) {
             std::string body;
             for (int i = 0; i < n; ++i) body += "a ";
             ASSERT_EQ(t.control->AddMessage("Ola:", body.c_str(), t.style), 0);
             ASSERT_EQ(t.control->AddMessage("Ola:", "nic", t.style), 0);
         }, 50000},
        {"many messages", [](FindHostile& t, int n) {
             std::vector<ListMsgsMessage> batch(static_cast<size_t>(n), ListMsgsMessage{"Ola:", "a b a", t.style});
             ASSERT_EQ(t.control->AddMessages(batch.data(), batch.size()), n);
         }, 10000},
    };
    for (const Log& log : logs) {
        long long work[2] = {0, 0};
        size_t room[2] = {0, 0};
        for (int twice = 0; twice < 2; ++twice) {
            SCOPED_TRACE(std::string(log.name) + (twice ? ", 2n" : ", n"));
            Destroy();
            Create(300, 400);
            style = AddStyle();
            const int n = log.n * (twice + 1);
            log.fill(*this, n);
            control->ScrollTo(0);
            PumpMessages();
            const int count = control->FindAll("a", 0);
            ASSERT_GE(count, n);
            room[twice] = control->Parts().find.Matches().capacity();
            PumpMessages();
            // Backward from the top: from the last match on.
            const long long before = cMsgStyle::ItemsVisited() + cListFind::ItemsLooked();
            for (int k = 0; k < 100; ++k) {
                ASSERT_EQ(control->FindNext(false), count - k);
                PumpMessages();
            }
            work[twice] = cMsgStyle::ItemsVisited() + cListFind::ItemsLooked() - before;
        }
        SCOPED_TRACE(log.name);
        EXPECT_GT(work[0], 0);
        EXPECT_LE(static_cast<double>(work[1]), 1.3 * static_cast<double>(work[0])) << work[0] << " vs " << work[1];
        EXPECT_LE(static_cast<double>(room[1]), 2.2 * static_cast<double>(room[0])) << room[0] << " vs " << room[1];
    }
}

// A body of 100,000 matches; a run of flags, where a match's grapheme
// check must not count the run again for every match.
TEST_F(FindHostile, BodiesOfManyMatchesCostLinearWork) {
    std::string body;
    for (int i = 0; i < 100000; ++i) body += "ab";
    ASSERT_EQ(control->AddMessage("Jo:", body.c_str(), style), 0);
    EXPECT_EQ(control->FindAll("A", 0), 100000);
    EXPECT_EQ(control->FindAll("ba", 0), 99999);
    EXPECT_EQ(MatchProblem(), "");

    const std::string flag = "\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1";
    long long read[2] = {0, 0};
    for (int twice = 0; twice < 2; ++twice) {
        Destroy();
        Create(300, 400);
        style = AddStyle();
        ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        const int n = 1500 * (twice + 1);
        std::string flags;
        for (int i = 0; i < n; ++i) flags += flag;
        ASSERT_EQ(control->AddMessage("Jo:", flags.c_str(), style), 0);
        const long long before = uniscribe::GraphemeUnitsRead();
        EXPECT_EQ(control->FindAll(flag, 0), n);
        read[twice] = uniscribe::GraphemeUnitsRead() - before;
        // Half a flag is no match: a pair stands whole or not at all.
        EXPECT_EQ(control->FindAll(flag.substr(4) + flag.substr(0, 4), 0), 0);
    }
    EXPECT_LE(static_cast<double>(read[1]), 2.2 * static_cast<double>(read[0])) << read[0] << " vs " << read[1];
}

// A search through a body of a million bytes keeps its one match, not
// the buffers that body was read in (many times its size), whether the
// body was there for FindAll or came while the search stood.
TEST_F(FindHostile, AHugeBodyIsNotKeptAfterItsSearch) {
    std::string body;
    for (int i = 0; i < 500000; ++i) body += "ab";
    body += "x";
    ASSERT_EQ(control->AddMessage("Jo:", body.c_str(), style), 0);
    ASSERT_EQ(control->FindAll("bx", 0), 1);
    EXPECT_LT(control->Parts().find.ReadingBytes(), body.size() / 4);
    ASSERT_EQ(control->AddMessage("Jo:", body.c_str(), style), 0);
    EXPECT_EQ(control->FindCount(), 2);
    EXPECT_LT(control->Parts().find.ReadingBytes(), body.size() / 4);
    const ListMsgsMessage above = {"Jo:", body.c_str(), style};
    ASSERT_EQ(control->InsertMessages(0, &above, 1), 1);
    EXPECT_EQ(control->FindCount(), 3);
    EXPECT_LT(control->Parts().find.ReadingBytes(), body.size() / 4);
}

// A title of thousands of matches (a title is never cut): painting them
// measures the title once, not once for every match, in both encodings.
TEST_F(FindHostile, ALongTitleFullOfMatchesIsMeasuredOnce) {
    for (UINT codePage : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_UTF8)}) {
        long long measured[2] = {0, 0};
        for (int twice = 0; twice < 2; ++twice) {
            SCOPED_TRACE(std::to_string(codePage) + (twice ? ", 2n" : ", n"));
            Destroy();
            Create(300, 400);
            style = AddStyle();
            if (codePage == CP_UTF8) {
                ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
            }
            const int n = 2000 * (twice + 1);
            ASSERT_EQ(control->AddMessage(std::string(static_cast<size_t>(n), 'a').c_str(), "nic", style), 0);
            const long long plain0 = cMeasurer::CharactersMeasured();
            WholeRepaintPixels(*control);
            const long long plain = cMeasurer::CharactersMeasured() - plain0;
            ASSERT_EQ(control->FindAll("a", 0), n);
            const long long before = cMeasurer::CharactersMeasured();
            WholeRepaintPixels(*control);
            measured[twice] = cMeasurer::CharactersMeasured() - before - plain;
        }
        EXPECT_GT(measured[0], 0);
        EXPECT_LE(static_cast<double>(measured[1]), 2.2 * static_cast<double>(measured[0]))
            << measured[0] << " vs " << measured[1];
    }
}

// A needle that nearly occurs everywhere: "aa...ab" in "aa...a" ending in
// "b" is compared in linear work, by the quick look and the exact search,
// in the title as in the body, and found once.
TEST_F(FindHostile, NeedlesThatNearlyOccurEverywhere) {
    long long compared[2] = {0, 0};
    for (int twice = 0; twice < 2; ++twice) {
        Destroy();
        Create(300, 400);
        style = AddStyle();
        const size_t n = 20000 * static_cast<size_t>(twice + 1), m = n / 20;
        const std::string text = std::string(n, 'a') + "b";
        ASSERT_EQ(control->AddMessage(text.c_str(), ("<b></b>" + text).c_str(), style), 0);
        ASSERT_EQ(control->AddMessage("Ola:", std::string(n, 'a').c_str(), style), 0);
        const long long before = cFindFilter::UnitsCompared();
        EXPECT_EQ(control->FindAll(std::string(m, 'A') + "b", 0), 2);
        compared[twice] = cFindFilter::UnitsCompared() - before;
        EXPECT_EQ(MatchProblem(), "");
        // Overlapping places: each match the first after the one before.
        EXPECT_EQ(control->FindAll(std::string(m, 'a'), 0), static_cast<int>(3 * (n / m)));
    }
    EXPECT_GT(compared[0], 0);
    EXPECT_LE(static_cast<double>(compared[1]), 2.2 * static_cast<double>(compared[0]))
        << compared[0] << " vs " << compared[1];
}

}  // namespace
