/*
 * Holds the tables that tie figure keys to labels and kinds, and the functions that look figures
 * up, relate them and turn them into text. A caller walks a table in its order, which is also the
 * order of the output, and passes each key to Find. Find answers null for a figure that is missing
 * or not valid, and the helpers that take a Figure pointer accept that null. They turn it into
 * NaN, false or an empty text, and Shown and Times turn NaN into "-", so a gap in the measurements
 * needs little care from callers.
 */
#include "ReportRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bench {

// The "large" rows compare with the peer's largest store.
const std::vector<Row> mainRows = {
    {"append + repaint, per message", Kind::Seconds, "append.small", "append.small"},
    {"append + repaint, per message", Kind::Seconds, "append.large", "append.large"},
    {"re-layout (one resize), whole list", Kind::Seconds, "relayout.small", "relayout.small"},
    {"re-layout (one resize), whole list", Kind::Seconds, "relayout.mid", nullptr},
    {"re-layout (one resize), whole list", Kind::Seconds, "relayout.large", "relayout.large"},
    {"re-layout, per message", Kind::SecondsPerMessage, "relayout.small", "relayout.small"},
    {"re-layout, per message", Kind::SecondsPerMessage, "relayout.mid", nullptr},
    {"re-layout, per message", Kind::SecondsPerMessage, "relayout.large", "relayout.large"},
    {"page down + repaint, per page", Kind::Seconds, "page.small", "page.small"},
    {"page down + repaint, per page", Kind::Seconds, "page.large", "page.large"},
    {"animation tick + paint (demo's 25)", Kind::Seconds, "tick", nullptr},
    {"  OnTimer() alone", Kind::Seconds, "tick_handler", nullptr},
    {"  pictures redrawn per tick", Kind::Count, "tick_pictures", nullptr},
    {"  WM_PAINT alone (back buffer copy)", Kind::Seconds, "paint", nullptr},
    {"append + paint at the end, original rule", Kind::Seconds, "follow.always_end", nullptr},
    {"  paint passes per append", Kind::Count, "follow.always_end_paints", nullptr},
    {"append + paint at the end, AtEnd", Kind::Seconds, "follow.atend_end", nullptr},
    {"  paint passes per append", Kind::Count, "follow.atend_end_paints", nullptr},
    {"append + paint away from the end, AtEnd", Kind::Seconds, "follow.away", nullptr},
    {"  paint passes per append", Kind::Count, "follow.away_paints", nullptr},
    {"append + paint away, AtEnd and badge", Kind::Seconds, "follow.away_badge", nullptr},
    {"  paint passes per append", Kind::Count, "follow.away_badge_paints", nullptr},
    {"drag move + paint, over 1,000 msgs", Kind::Seconds, "drag", nullptr},
    {"  WM_MOUSEMOVE alone", Kind::Seconds, "drag_handler", nullptr},
    {"working set growth per message", Kind::Bytes, "ws_per_msg", "ws_per_msg"},
    {"private bytes growth per message", Kind::Bytes, "private_per_msg", "private_per_msg"},
    {"GDI objects (control's own count)", Kind::Count, "gdi.small", nullptr},
    {"GDI objects (control's own count)", Kind::Count, "gdi.large", nullptr},
    {"GDI objects after destroying it", Kind::Count, "gdi.after", nullptr},
    {"GDI objects (GetGuiResources)", Kind::Count, "gui_gdi.small", "gui_gdi.small"},
    {"GDI objects (GetGuiResources)", Kind::Count, "gui_gdi.large", "gui_gdi.large"},
};

// The ratio is the second key's figure over the first's, so 1.20x means that the same text took a
// fifth longer in UTF-8 mode.
const std::vector<Row> encodingRows = {
    {"append + repaint per message, ASCII", Kind::Seconds, "append.ascii_ansi", "append.ascii_utf8"},
    {"re-layout (one resize), ASCII", Kind::Seconds, "relayout.ascii_ansi", "relayout.ascii_utf8"},
    {"append + repaint per message, Polish", Kind::Seconds, "append.polish_ansi", "append.polish_utf8"},
    {"re-layout (one resize), Polish", Kind::Seconds, "relayout.polish_ansi", "relayout.polish_utf8"},
};

// The base of each row is the Polish UTF-8 figure. relayout.polish_utf8 serves twice, once against
// mixed scripts and once against right-to-left text.
const std::vector<Row> scriptRows = {
    {"append + repaint per message, mixed scripts (UTF-8)", Kind::Seconds, "append.polish_utf8",
     "append.mixed_utf8"},
    {"re-layout (one resize), mixed scripts (UTF-8)", Kind::Seconds, "relayout.polish_utf8",
     "relayout.mixed_utf8"},
    {"page down + repaint per page, mixed scripts (UTF-8)", Kind::Seconds, "page.polish_utf8",
     "page.mixed_utf8"},
    {"re-layout (one resize), right-to-left and mixed (UTF-8)", Kind::Seconds, "relayout.polish_utf8",
     "relayout.bidi_utf8"},
};

// These keys are looked up in Results::platform, so "paint" here is another figure than the
// "paint" of mainRows, which comes from Results::ours. The second key is not used. The three
// allocation rows differ only in the store size printed behind them.
const std::vector<Row> platformRows = {
    {"scroll bar redraw (SetScrollPos, redraw)", Kind::Seconds, "scrollbar", nullptr},
    {"WM_PAINT copying a client-sized bitmap", Kind::Seconds, "paint", nullptr},
    {"PeekMessageA (PM_NOREMOVE)", Kind::Seconds, "peek", nullptr},
    {"FillRect of the client area, memory DC", Kind::Seconds, "backbuffer_fill", nullptr},
    {"one 2,600-byte allocation (a message's items)", Kind::Seconds, "alloc.small", nullptr},
    {"one 2,600-byte allocation (a message's items)", Kind::Seconds, "alloc.mid", nullptr},
    {"one 2,600-byte allocation (a message's items)", Kind::Seconds, "alloc.large", nullptr},
};

// One constant serves both the row below and the baseline lookup in Report.cpp, so the two cannot
// drift apart. The extern declaration in the header gives it external linkage, which a const at
// namespace scope would otherwise lack.
const char* const buildAloneKey = "history.build_alone";

// Keep rows with the same key prefix together: the printed table starts a new heading whenever the
// heading text changes. The last member marks a load, which gets a per-message time and may get a
// ratio over building alone. Leading spaces in a label indent it under the row before it; the JSON
// drops them.
const std::vector<HistoryRow> historyRows = {
    {"(a) WM_SETREDRAW off, AddMessage each, on + paint", Kind::Seconds, "history.redraw_off", true},
    {"(b) AddMessages + paint", Kind::Seconds, "history.batch", true},
    {"(c) build alone: cMsg records, own deque", Kind::Seconds, buildAloneKey, true},
    {"private bytes growth per message, (b)", Kind::Bytes, "history.private_per_msg", false},
    {"working set growth per message, (b)", Kind::Bytes, "history.ws_per_msg", false},
    {"one run: AddMessages + paint", Kind::Seconds, "million.load", true},
    {"  private bytes growth per message", Kind::Bytes, "million.private_per_msg", false},
    {"  working set growth per message", Kind::Bytes, "million.ws_per_msg", false},
    {"  re-layout: one resize + paint", Kind::Seconds, "million.relayout", false},
    {"  drag move + paint over 1,000 msgs, by words", Kind::Seconds, "million.drag_words", false},
    {"  the same by characters", Kind::Seconds, "million.drag_chars", false},
    {"(d) InsertMessages atop the history + paint", Kind::Seconds, "insert.top", true},
    {"(e) the same atop half the history + paint", Kind::Seconds, "insert.top_half", true},
    {"(f) build alone: cMsg records, own deque", Kind::Seconds, "insert.build_alone", true},
    {"  (d) less its re-stack", Kind::Seconds, "insert.top_less_restack", true},
    {"  its re-stack, fitted from (d) and (e)", Kind::Seconds, "insert.restack", false},
    {"  messages re-stacked, (d)", Kind::Count, "insert.restacked", false},
    {"  messages re-stacked, (e)", Kind::Count, "insert.restacked_half", false},
    {"  view's top message moved (px)", Kind::Count, "insert.view_moved", false},
    {"FindAll + paint, a text in 1%, half the log", Kind::Seconds, "find.half", false},
    {"FindAll + paint, the same, the whole log", Kind::Seconds, "find.full", false},
    {"  matches", Kind::Count, "find.matches", false},
    {"  matches per 100 messages", Kind::Count, "find.matches_per_100", false},
    {"  one more letter: refined from the last + paint", Kind::Seconds, "find.refine", false},
    {"  private bytes growth of a standing search", Kind::Bytes, "find.private_growth", false},
    {"  the matches' own bytes", Kind::Bytes, "find.match_bytes", false},
    {"  FindNext(true) + paint", Kind::Seconds, "find.next_paint", false},
};

// The keys are stems, completed with ".1x" or ".2x" at lookup. Labels such as "  repaint" repeat
// and say which body they mean only by standing below its "add + paint" row, so the order matters.
const std::vector<HostileRow> hostileRows = {
    {"words to cut: add + paint", Kind::Seconds, "hostile.cut_add", "words"},
    {"words to cut: to width 110 and back + paints", Kind::Seconds, "hostile.cut_relayout", "words"},
    {"only '<': add + paint", Kind::Seconds, "hostile.angles_add", "'<'"},
    {"link over 2,000 words: add + paint", Kind::Seconds, "hostile.link_add", "target bytes"},
    {"link over 2,000 words: private bytes growth", Kind::Bytes, "hostile.link_private", "target bytes"},
    {"only '<': copy (every format)", Kind::Seconds, "hostile.copy", "'<'"},
    {"UTF-8 lone continuation bytes: add + paint", Kind::Seconds, "hostile.bytes_add", "bytes"},
    {"  repaint", Kind::Seconds, "hostile.bytes_paint", "bytes"},
    {"  to width 200 and back + paints", Kind::Seconds, "hostile.bytes_relayout", "bytes"},
    {"UTF-8 joiners alone: add + paint", Kind::Seconds, "hostile.joiners_add", "joiners"},
    {"  repaint", Kind::Seconds, "hostile.joiners_paint", "joiners"},
    {"  to width 200 and back + paints", Kind::Seconds, "hostile.joiners_relayout", "joiners"},
    {"UTF-8 regional indicators: add + paint", Kind::Seconds, "hostile.flags_add", "indicators"},
    {"  repaint", Kind::Seconds, "hostile.flags_paint", "indicators"},
    {"  to width 200 and back + paints", Kind::Seconds, "hostile.flags_relayout", "indicators"},
    {"UTF-8 one joiner chain: add + paint", Kind::Seconds, "hostile.chain_add", "members"},
    {"  repaint", Kind::Seconds, "hostile.chain_paint", "members"},
    {"  to width 200 and back + paints", Kind::Seconds, "hostile.chain_relayout", "members"},
    {"UTF-8 letter + U+0301 marks: add + paint", Kind::Seconds, "hostile.marks_add", "marks"},
    {"  repaint", Kind::Seconds, "hostile.marks_paint", "marks"},
    {"  to width 200 and back + paints", Kind::Seconds, "hostile.marks_relayout", "marks"},
    {"a reader reads 8,000 links of one message", Kind::Seconds, "hostile.links_read", "links"},
};

const Figure* Find(const std::map<std::string, Figure>& figures, const char* key) {
    // Rows without a counterpart carry a null key. It has to be caught before the lookup, which
    // would build a std::string from it, and doing that from null is undefined.
    if (!key) return nullptr;
    auto found = figures.find(key);
    // The end test comes first so that Valid() is asked only of a real entry. The pointer leads
    // into the caller's map and holds as long as that entry exists.
    return found == figures.end() || !found->second.Valid() ? nullptr : &found->second;
}

// Serves keys put together at run time, as for the hostile rows. The text need only live through
// the call, because the result points to the figure and not to the key.
const Figure* Find(const std::map<std::string, Figure>& figures, const std::string& key) {
    return Find(figures, key.c_str());
}

// Lets one measured figure feed two rows: relayout.small with 0.05 s over 1,000 messages gives 50
// ms as Seconds and 50 us as SecondsPerMessage. Without a stored count the latter is NaN. The
// figure must exist, so callers check for null first.
double ValueOf(const Figure& figure, Kind kind) {
    if (kind == Kind::SecondsPerMessage) return figure.stored ? figure.value / figure.stored : NAN;
    return figure.value;
}

// Takes no kind and so never divides by the stored count. It suits the encoding, script and
// hostile tables, which have no per-message rows; such a row added there would show the total.
double ValueOrNan(const Figure* figure) { return figure ? figure->value : NAN; }

bool SameSize(const Figure* a, const Figure* b) {
    if (!a || !b) return false;
    int larger = std::max(a->stored, b->stored);
    // The allowance is a tenth of the larger store, rounded down. 1,000 and 900 differ by 100 and
    // match, 1,000 and 899 differ by 101 and do not. Below 10 the sizes must be equal, and two
    // sizes of 0 match.
    return std::abs(a->stored - b->stored) <= larger / 10;
}

// Divides the plain values, 30 ms over 20 ms giving 1.5, and does not look at the store sizes;
// callers to whom these matter ask SameSize first. A missing figure or a zero below the line gives
// NaN.
double Ratio(const Figure* top, const Figure* bottom) {
    return top && bottom && bottom->value != 0 ? top->value / bottom->value : NAN;
}

std::string Grouped(long long n) {
    // The sign is taken off here and put back at the end, so that it is not counted as a digit
    // when the groups are formed.
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: 1234567 gets one
        // with 6 and one with 3 left, giving 1,234,567. The test of `i` keeps 123456 from starting
        // with a comma.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string Shown(double value, Kind kind) {
    char text[40];
    // NaN must be caught before the switch: it fails every comparison there and would end up in
    // the branch of the largest unit.
    if (std::isnan(value)) return "-";
    switch (kind) {
        case Kind::Seconds:
        case Kind::SecondsPerMessage:
            // The unit is chosen before rounding: 0.00025 reads 250.0 us, 0.0123 reads 12.30 ms
            // and 2.5 reads 2.50 s, while a value just under a millisecond can read 1000.0 us.
            if (value < 1e-3)
                std::snprintf(text, sizeof text, "%.1f us", value * 1e6);
            else if (value < 1)
                std::snprintf(text, sizeof text, "%.2f ms", value * 1e3);
            else
                std::snprintf(text, sizeof text, "%.2f s", value);
            return text;
        case Kind::Bytes:
            // Memory growth can be negative, so the size without its sign picks the unit:
            // -2,000,000 reads -2000.0 kB. The units are decimal, and plain bytes go up to 99,999
            // so that small per-message figures keep their digits.
            if (std::fabs(value) < 1e5)
                std::snprintf(text, sizeof text, "%.0f B", value);
            else if (std::fabs(value) < 1e8)
                std::snprintf(text, sizeof text, "%.1f kB", value / 1e3);
            else
                std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
            return text;
        case Kind::Count:
            // A whole count is grouped, as 10,000; an average such as 2.46 per tick keeps one
            // decimal and reads 2.5.
            if (value == std::floor(value)) return Grouped(static_cast<long long>(value));
            std::snprintf(text, sizeof text, "%.1f", value);
            return text;
    }
    // Reached only with a value outside the enumeration; every kind returns above.
    return "-";
}

// The value comes separately because the caller may already have divided it per message, while the
// figure only tells whether it was estimated. A null figure gets no mark.
std::string Marked(const Figure* figure, double value, Kind kind) {
    return (figure && figure->estimated ? "~" : "") + Shown(value, kind);
}

std::string Times(double ratio) {
    if (std::isnan(ratio)) return "-";
    char text[40];
    // Two decimals matter near 1 and are noise for large ratios: 1.234 reads 1.23x and 12.6 reads
    // 13x.
    std::snprintf(text, sizeof text, ratio < 10 ? "%.2fx" : "%.0fx", ratio);
    return text;
}

// A missing figure and one with no store size both give an empty text, which leaves the column
// blank.
std::string StoredOf(const Figure* figure) {
    return figure && figure->stored ? Grouped(figure->stored) : "";
}

// Removes the spaces that indent a label in the printed tables. The loop also stops at the
// terminating null, so a label of spaces alone gives an empty text. The label itself must not be
// null.
std::string Trimmed(const char* label) {
    while (*label == ' ') ++label;
    return label;
}

// Names the unit of the unscaled numbers in the JSON, not the one Shown picks: a time printed as
// 250.0 us stands there as 0.00025 with unit "s".
const char* UnitOf(Kind kind) {
    switch (kind) {
        case Kind::Seconds: return "s";
        case Kind::SecondsPerMessage: return "s/message";
        case Kind::Bytes: return "bytes";
        case Kind::Count: return "count";
    }
    return "";
}

}  // namespace bench
