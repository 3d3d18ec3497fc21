// The Parvelle demo's made-up archive: the days before the sample messages,
// one page of older history a day, handed to the list when the reader comes
// near its top.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "ListMsgs.h"

namespace parvelle {

// Pages the archive holds: one a day, page 1 the day before today.
constexpr int kArchivePages = 5;
// Messages on every page, its heading first.
constexpr int kArchivePageSize = 24;

struct Day {
    int year;
    int month; // 1..12
    int day;   // 1..31
};

// Today by the local clock.
Day Today();
// The day `days` days before `day` (0: the same day).
Day DaysBefore(Day day, int days);

// The messages of page `page` (1..kArchivePages) before `today`, oldest
// first, each with its time stamp "[dd.mm hh:mm]": a heading in the
// information style with the day's date, then Zosia and Michał talking.
// Any other page is empty. The batch points into the page, which therefore
// neither copies nor moves.
class ArchivePage {
public:
    ArchivePage(int page, Day today);
    ArchivePage(const ArchivePage&) = delete;
    ArchivePage& operator=(const ArchivePage&) = delete;

    const ListMsgsMessage* data() const { return batch_.data(); }
    size_t size() const { return batch_.size(); }
    const ListMsgsMessage& operator[](size_t i) const { return batch_[i]; }
    // The day the page's messages were written.
    Day Date() const { return date_; }

private:
    Day date_;
    // Growing at its end leaves the texts where the batch points.
    std::deque<std::string> texts_;
    std::vector<ListMsgsMessage> batch_;
};

} // namespace parvelle
