// The demo's archive of older history: five pages, one a day back from
// today, each a heading and the day's talk with its own time stamps, in the
// demo's chat styles and with the demo's emoticons.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoArchive.h"
#include "DemoContent.h"
#include "Fixture.h"

namespace {

using parvelle::ArchivePage;
using parvelle::Day;

std::string Show(Day d) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%.2d-%.2d", d.year, d.month, d.day);
    return text;
}

TEST(DemoArchive, DaysBeforeCrossMonthsYearsAndLeapDays) {
    struct Case {
        Day from;
        int days;
        Day expected;
    };
    const Case cases[] = {
        {{2027, 1, 3}, 0, {2027, 1, 3}},    {{2027, 1, 3}, 1, {2027, 1, 2}},
        {{2027, 1, 1}, 1, {2026, 12, 31}},  {{2027, 1, 3}, 5, {2026, 12, 29}},
        {{2024, 3, 1}, 1, {2024, 2, 29}},   {{2023, 3, 1}, 1, {2023, 2, 28}},
        {{2026, 5, 2}, 5, {2026, 4, 27}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(parvelle::DaysBefore(c.from, c.days)), Show(c.expected))
            << Show(c.from) << " - " << c.days;
}

// "[dd.mm hh:mm]": the day and month of `day`, and the minutes of the day.
bool ReadStamp(const char* stamp, Day day, int* minutes) {
    int d = 0, m = 0, hh = 0, mm = 0;
    char end = 0;
    if (!stamp || std::sscanf(stamp, "[%2d.%2d %2d:%2d%c", &d, &m, &hh, &mm, &end) != 5) return false;
    if (end != ']' || std::string(stamp).size() != 13) return false;
    *minutes = hh * 60 + mm;
    return d == day.day && m == day.month && hh < 24 && mm < 60;
}

TEST(DemoArchive, PagesAreDaysBackFromTodayInTheChatsStylesWithTheirOwnTimes) {
    const Day today = {2027, 1, 1};
    for (int page = -1; page <= parvelle::kArchivePages + 1; ++page) {
        SCOPED_TRACE(page);
        const ArchivePage messages(page, today);
        if (page < 1 || page > parvelle::kArchivePages) {
            EXPECT_EQ(messages.size(), 0u);
            continue;
        }
        const Day day = parvelle::DaysBefore(today, page);
        EXPECT_EQ(Show(messages.Date()), Show(day));
        ASSERT_EQ(messages.size(), static_cast<size_t>(parvelle::kArchivePageSize));
        char date[32];
        std::snprintf(date, sizeof date, "<b>%.2d.%.2d.%d</b>", day.day, day.month, day.year);
        EXPECT_STREQ(messages[0].title, "Archiwum");
        EXPECT_EQ(messages[0].style, 1);
        EXPECT_NE(std::string(messages[0].body).find(date), std::string::npos) << messages[0].body;
        int previous = -1;
        for (size_t i = 0; i < messages.size(); ++i) {
            const ListMsgsMessage& m = messages[i];
            SCOPED_TRACE(m.body);
            // The error style is the program's own, never a chat's.
            EXPECT_GE(m.style, 1);
            EXPECT_LE(m.style, 4);
            int minutes = -1;
            EXPECT_TRUE(ReadStamp(m.time, day, &minutes)) << (m.time ? m.time : "(null)");
            EXPECT_GE(minutes, previous);
            previous = minutes;
        }
    }
}

class DemoArchiveInList : public ControlTest {};

void NoPicture(HDC, RECT*, unsigned, unsigned) {}
void NoLink(std::string*) {}

// The tags of a body that are neither the markup's own nor emoticons the
// demo registers: they show as text.
std::vector<std::string> TextTags(cListMsgs& list, const std::string& body) {
    static const char* const kMarkup[] = {"b", "/b", "i", "/i", "u", "/u", "/col", "/a"};
    std::vector<std::string> out;
    for (size_t open = body.find('<'); open != std::string::npos; open = body.find('<', open + 1)) {
        const size_t close = body.find('>', open);
        if (close == std::string::npos) break;
        const std::string tag = body.substr(open + 1, close - open - 1);
        bool known = tag.rfind("col ", 0) == 0 || tag.rfind("a ", 0) == 0 ||
                     list.FindEmoticon(tag) != nullptr;
        for (const char* m : kMarkup) known = known || tag == m;
        if (!known) out.push_back(tag);
    }
    return out;
}

TEST_F(DemoArchiveInList, EveryPageGoesInWholeWithItsStampsAndKnownEmoticons) {
    parvelle::ConfigureControl(*control, NoPicture, NoLink);
    const Day today = parvelle::Today();
    std::vector<std::string> textTags;
    for (int page = 1; page <= parvelle::kArchivePages; ++page) {
        SCOPED_TRACE(page);
        const ArchivePage messages(page, today);
        const size_t before = control->messages.size();
        ASSERT_EQ(control->AddMessages(messages.data(), messages.size()),
                  static_cast<int>(messages.size()));
        for (size_t i = 0; i < messages.size(); ++i) {
            const cMsg& added = control->messages[before + i];
            EXPECT_EQ(added.time, messages[i].time);
            for (const std::string& tag : TextTags(*control, messages[i].body)) textTags.push_back(tag);
        }
    }
    // One message shows on purpose what an unknown tag does.
    EXPECT_EQ(textTags, std::vector<std::string>{"kot"});
}

} // namespace
