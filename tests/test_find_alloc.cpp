// Find when memory runs out at each allocation in turn: a new search fails
// whole and keeps the one before (its count, matches and current match);
// messages added or inserted while a search stands are searched once each,
// later if not now, and the current match stays the same match. This
// program replaces the global operator new, so it is a program of its own.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "FailingAllocator.h"
#include "Fixture.h"
#include "Parts.h"
#include "text/TextEncoding.h"

namespace {

struct Standing {
    int count;
    int current;
    std::vector<std::string> matches;
    bool operator==(const Standing& other) const {
        return count == other.count && current == other.current && matches == other.matches;
    }
};

class FindOutOfMemory : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        if (utf8) {
            ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        }
        style = AddStyle();
        for (int i = 0; i < 6; ++i)
            control->AddMessage(Text("Żółw:").c_str(), Text(i % 2 ? "idzie <b>żół</b>w i kot" : "nic tu nie ma").c_str(), style);
    }
    std::string Text(const std::string& cp1250) const {
        if (!utf8) return cp1250;
        std::wstring wide = text::CodePageToUtf16(1250, cp1250.data(), static_cast<int>(cp1250.size()));
        return text::Utf16ToUtf8(wide.data(), static_cast<int>(wide.size()));
    }
    // Read with no failure armed.
    Standing Look() {
        Standing look;
        look.count = control->FindCount();
        look.current = control->FindCurrent();
        for (const cFindMatch& match : control->Parts().find.Matches()) {
            const cMsg& msg = Msg(match.message);
            const std::string& text = match.part == cFindMatch::Title ? msg.title
                                      : match.part == cFindMatch::Time ? msg.time
                                                                        : msg.body;
            look.matches.push_back(std::to_string(match.message) + ":" + std::to_string(match.part) + ":" +
                                   text.substr(static_cast<size_t>(match.from), static_cast<size_t>(match.to - match.from)));
        }
        return look;
    }
    // The current match: its message's body and its place there.
    std::string Current() {
        const int index = control->FindCurrent() - 1;
        if (index < 0) return "none";
        const cFindMatch match = control->Parts().find.Matches()[static_cast<size_t>(index)];
        return Msg(match.message).body + "@" + std::to_string(match.part) + ":" + std::to_string(match.from);
    }
    void ANewSearchFailsWholeAndKeepsTheOneBefore();
    void AddedMessagesAreSearchedOnceEach();
    void InsertedMessagesAreSearchedAndTheCurrentMatchStays();
    bool utf8 = false;
    int style = 0;
};

class FindOutOfMemoryInUtf8 : public FindOutOfMemory {
protected:
    void SetUp() override {
        utf8 = true;
        FindOutOfMemory::SetUp();
    }
};

void FindOutOfMemory::ANewSearchFailsWholeAndKeepsTheOneBefore() {
    ASSERT_EQ(control->FindAll(Text("zolw"), 0), 9);
    control->ScrollTo(0);
    control->FindNext(true);
    control->FindNext(true);
    const Standing before = Look();
    // A new text, a longer one (refined), and none.
    const struct {
        const char* text;
        int found;
    } searches[] = {{"kot", 3}, {"zolw i", 3}, {"", 0}};
    for (const auto& search : searches) {
        int succeeding = 0;
        for (;; ++succeeding) {
            FailAfter(succeeding);
            const int found = control->FindAll(Text(search.text), 0);
            const bool failed = Failed();
            if (!failed) {
                EXPECT_EQ(found, search.found) << search.text;
                break;
            }
            EXPECT_EQ(found, -1) << search.text << " failing after " << succeeding;
            EXPECT_EQ(Look(), before) << search.text << " failing after " << succeeding;
        }
        if (search.text[0]) EXPECT_GT(succeeding, 0) << search.text;
        ASSERT_EQ(control->FindAll(Text("zolw"), 0), 9);
        control->ScrollTo(0);
        control->FindNext(true);
        control->FindNext(true);
        ASSERT_EQ(Look(), before);
    }
}

void FindOutOfMemory::AddedMessagesAreSearchedOnceEach() {
    ASSERT_EQ(control->FindAll(Text("zolw"), 0), 9);
    const int before = static_cast<int>(control->messages.size());
    std::string body = "ŻÓŁW i <b>żółw</b>";
    int succeeding = 0;
    for (;; ++succeeding) {
        // Longer and more of them each time (the search's buffers and its
        // matches grow); searched as they come in or when asked.
        body += " i tak dalej";
        const std::string title = Text("Żółw:"), text = Text(body);
        FailAfter(succeeding);
        for (int k = 0; k < 8; ++k) control->AddMessage(title.c_str(), text.c_str(), style);
        control->FindCount();
        const bool failed = Failed();
        const int added = static_cast<int>(control->messages.size()) - before;
        EXPECT_EQ(control->FindCount(), 9 + 3 * added) << "failing after " << succeeding;
        if (!failed) break;
    }
    EXPECT_GT(succeeding, 0);
}

void FindOutOfMemory::InsertedMessagesAreSearchedAndTheCurrentMatchStays() {
    ASSERT_EQ(control->FindAll(Text("zolw"), 0), 9);
    control->ScrollTo(0);
    control->FindNext(true);
    control->FindNext(true);
    const std::string current = Current();
    const std::string title = Text("Żółw:"), body = Text("ŻÓŁW i <b>żółw</b>");
    const ListMsgsMessage batch[] = {{title.c_str(), body.c_str(), style, "[10:00]"},
                                     {title.c_str(), body.c_str(), style, "[10:01]"}};
    int expected = 9, messages = static_cast<int>(control->messages.size());
    for (int succeeding = 0;; ++succeeding) {
        // Above the current match, and in the middle.
        const size_t at = succeeding % 2 ? 0 : control->messages.size() / 2;
        FailAfter(succeeding);
        const int inserted = control->InsertMessages(at, batch, 2);
        const bool failed = Failed();
        expected += 3 * inserted;
        messages += inserted;
        ASSERT_EQ(static_cast<int>(control->messages.size()), messages);
        EXPECT_EQ(control->FindCount(), expected) << "failing after " << succeeding;
        EXPECT_EQ(Current(), current) << "failing after " << succeeding;
        if (!failed) break;
    }
    // Nothing found twice or left out: as a new search finds them.
    const Standing kept = Look();
    ASSERT_EQ(control->FindAll(Text("zolw"), 0), expected);
    EXPECT_EQ(Look().matches, kept.matches);
}

// Allocations made by the coming operation.
template <typename Operation>
long AllocationsOf(Operation operation) {
    const long plenty = 1L << 30;
    FailAfter(plenty);
    operation();
    const long made = plenty - failing_allocator::left;
    Failed();
    return made;
}

}  // namespace

// A search keeps its matches and nothing of the log: twice the messages
// with the same matches, the same allocations.
TEST_F(FindOutOfMemory, ASearchAllocatesForItsMatchesNotForTheLog) {
    // The first search grows the buffers a text is read into, for good.
    control->FindAll("zolw", 0);
    long made[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) control->AddMessage("Ola:", "nic ciekawego, <b>tylko</b> słowa", style);
        control->ClearFind();
        made[round] = AllocationsOf([&] { EXPECT_EQ(control->FindAll("zolw", 0), 9); });
    }
    EXPECT_EQ(made[1], made[0]);
}

TEST_F(FindOutOfMemory, ANewSearchFailsWholeAndKeepsTheOneBefore) { ANewSearchFailsWholeAndKeepsTheOneBefore(); }
TEST_F(FindOutOfMemoryInUtf8, ANewSearchFailsWholeAndKeepsTheOneBefore) { ANewSearchFailsWholeAndKeepsTheOneBefore(); }
TEST_F(FindOutOfMemory, AddedMessagesAreSearchedOnceEach) { AddedMessagesAreSearchedOnceEach(); }
TEST_F(FindOutOfMemoryInUtf8, AddedMessagesAreSearchedOnceEach) { AddedMessagesAreSearchedOnceEach(); }
TEST_F(FindOutOfMemory, InsertedMessagesAreSearchedAndTheCurrentMatchStays) {
    InsertedMessagesAreSearchedAndTheCurrentMatchStays();
}
TEST_F(FindOutOfMemoryInUtf8, InsertedMessagesAreSearchedAndTheCurrentMatchStays) {
    InsertedMessagesAreSearchedAndTheCurrentMatchStays();
}
