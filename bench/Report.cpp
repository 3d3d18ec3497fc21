/*
 * Turns one run's Results into a printed report and into a JSON document. Both walk the row tables
 * of ReportRows.h, look each figure up by key with Find, and leave out rows whose figures are
 * absent, so a partial run gives a shorter report. An absent half of a pair travels on as NaN,
 * which the text shows as "-" and the JSON as null. The text scales and rounds its numbers, while
 * the JSON keeps them in base units beside a dump of the raw figure maps. Both judge the targets
 * through Evaluate and only read the results, so neither depends on the other having run.
 */
#include "Report.h"

#include <cmath>
#include <vector>

#include "ReportRows.h"
#include "Targets.h"

namespace bench {
namespace {

// Peer over ours, only where both were taken at the same store size.
double PeerOverOurs(const Figure* ours, const Figure* peer, Kind kind) {
    // SameSize is also false when either pointer is null, which is what guards the dereferences
    // below. A count gets no ratio at all. With 2 ms for ours and 5 ms for the peer the result is
    // 2.5, so above 1 the peer costs more.
    if (kind == Kind::Count || !SameSize(ours, peer)) return NAN;
    return ValueOf(*peer, kind) / ValueOf(*ours, kind);
}

// Seconds per message of a load.
double PerMessage(const Figure* figure) {
    // A stored size of 0 gives NaN instead of a division by zero. A load of 0.5 s over 100,000
    // messages gives 5 us.
    return figure && figure->stored ? figure->value / figure->stored : NAN;
}

// Picks the baseline by the row's key: the three insert loads are set against insert.build_alone,
// and the history loads against buildAloneKey. Other rows give NaN, among them both baselines
// themselves, which would only show 1.00x, and million.load, whose key begins with neither prefix.
// A new insert load has to be named here to get a ratio.
double OverBuildAlone(const Results& results, const HistoryRow& row, const Figure* figure) {
    if (std::string(row.key) == "insert.top" || std::string(row.key) == "insert.top_half" ||
        std::string(row.key) == "insert.top_less_restack")
        return Ratio(figure, Find(results.ours, "insert.build_alone"));
    // rfind with position 0 can match only at the very start, so comparing its result with 0 tests
    // for a prefix.
    if (!row.load || std::string(row.key) == buildAloneKey || std::string(row.key).rfind("history.", 0) != 0)
        return NAN;
    return Ratio(figure, Find(results.ours, buildAloneKey));
}

// The key hostile.copy with size "2x" becomes hostile.copy.2x. The result is null if that figure
// is missing or not valid.
const Figure* HostileAt(const Results& results, const HostileRow& row, const char* size) {
    return Find(results.ours, std::string(row.key) + "." + size);
}

// The table's heading of the history rows of one count.
std::string HistoryHeading(const HistoryRow& row, const Figure* figure) {
    // PrintHistory compares these headings as text to see where a group begins, so rows meant to
    // share a heading must carry the same stored count. Grouped digits make 100000 read as
    // 100,000; a figure without a count gives "?".
    std::string count = figure && figure->stored ? Grouped(figure->stored) : "?";
    if (std::string(row.key).rfind("insert.", 0) == 0)
        return count + " older messages inserted at the top of a history as above (view in the middle; child "
                       "process)";
    // No count goes into this text, so the searches over half and over the whole log stay under
    // one heading although their sizes differ.
    if (std::string(row.key).rfind("find.", 0) == 0)
        return "the million's messages searched, at half and whole size (child process)";
    if (std::string(row.key).rfind("million.", 0) == 0)
        return count + " messages through AddMessages in one run (child process; re-layout informational)";
    return count + " messages at once, each way in a fresh control, taking turns (child process)";
}

// JSON text of a number; NaN becomes null.
std::string Number(double value) {
    // JSON has no NaN literal, so a missing value has to be written as null for the document to
    // parse.
    if (std::isnan(value)) return "null";
    char text[40];
    // Nine significant digits keep small times exact enough: 0.0000025 is written as 2.5e-06,
    // which is a valid JSON number.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Makes a JSON string, quotes included. Quotes and backslashes are escaped, while control
// characters are dropped instead of escaped, so a line break inside a note vanishes and the text
// on both sides of it is joined.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where plain char is signed: the bytes of a UTF-8 letter would be
        // negative there, compare below 0x20 and be lost.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// Dumps a whole map in key order without going through Find, so figures that no row shows, or that
// Find would reject as not valid, are still written. The caller writes the member's name before it
// and the separator after it.
void WriteFigures(std::FILE* out, const std::map<std::string, Figure>& figures) {
    std::fprintf(out, "{");
    // The separator is printed before an entry, empty for the first one, because JSON allows no
    // comma after the last. An empty map thus gives an empty object.
    const char* comma = "";
    for (const auto& [key, figure] : figures) {
        std::fprintf(out, "%s\n    %s: {\"value\": %s, \"stored\": %d, \"samples\": %d, \"estimated\": %s}",
                     comma, Quoted(key).c_str(), Number(figure.value).c_str(), figure.stored,
                     figure.samples, figure.estimated ? "true" : "false");
        comma = ",";
    }
    std::fprintf(out, "\n  }");
}

void PrintMain(const Results& results, std::FILE* out) {
    std::fprintf(out, "\n%-38s %9s %11s   %9s %11s   %9s\n", "figure", "stored", "ListMsgs", "stored",
                 "RichEdit", "peer/ours");
    std::fprintf(out, "%s\n", std::string(38 + 2 * 24 + 12, '-').c_str());
    for (const Row& row : mainRows) {
        const Figure* ours = Find(results.ours, row.ours);
        const Figure* peer = Find(results.peer, row.peer);
        // One side is enough for a row: the other then shows "-" with a blank size, and so does
        // the ratio. Only rows with neither are left out.
        if (!ours && !peer) continue;
        double oursValue = ours ? ValueOf(*ours, row.kind) : NAN;
        double peerValue = peer ? ValueOf(*peer, row.kind) : NAN;
        // A count leaves the ratio cell blank since no ratio is meant, while "-" says that one is
        // meant but a side is missing or the store sizes differ too much.
        std::string ratio = row.kind == Kind::Count ? "" : Times(PeerOverOurs(ours, peer, row.kind));
        std::fprintf(out, "%-38s %9s %11s   %9s %11s   %9s\n", row.label, StoredOf(ours).c_str(),
                     Marked(ours, oursValue, row.kind).c_str(), StoredOf(peer).c_str(),
                     Marked(peer, peerValue, row.kind).c_str(), ratio.c_str());
    }
}

// Prints two tables that share the Row type but take both keys from results.ours; `peer` here is
// just the second key.
void PrintEncodings(const Results& results, std::FILE* out) {
    bool encodings = false;
    for (const Row& row : encodingRows) {
        const Figure* ansi = Find(results.ours, row.ours);
        const Figure* utf8 = Find(results.ours, row.peer);
        if (!ansi && !utf8) continue;
        // The heading waits for the first row that has a figure, so a run without these phases
        // prints no empty table.
        if (!encodings)
            std::fprintf(out, "\nListMsgs in ANSI mode and in UTF-8 mode, the same text (side by side)\n"
                              "%-38s %9s %11s   %11s   %10s\n%s\n",
                         "figure", "stored", "ANSI", "UTF-8", "UTF-8/ANSI",
                         std::string(38 + 10 + 12 + 14 + 13, '-').c_str());
        encodings = true;
        // The size is printed once for both modes, from ANSI if it was measured and otherwise from
        // UTF-8. Ratio does not compare store sizes, so the pair must have been measured over
        // equal stores for the quotient to mean anything.
        std::fprintf(out, "%-38s %9s %11s   %11s   %10s\n", row.label, StoredOf(ansi ? ansi : utf8).c_str(),
                     Shown(ValueOrNan(ansi), row.kind).c_str(), Shown(ValueOrNan(utf8), row.kind).c_str(),
                     Times(Ratio(utf8, ansi)).c_str());
    }
    bool scripts = false;
    for (const Row& row : scriptRows) {
        const Figure* latin = Find(results.ours, row.ours);
        const Figure* mixed = Find(results.ours, row.peer);
        // A Polish figure alone gives no row, but a mixed one alone does, with "-" for Polish and
        // for the ratio.
        if (!mixed) continue;
        if (!scripts)
            std::fprintf(out, "\nListMsgs in UTF-8 mode, other scripts beside Polish (informational, no targets)\n"
                              "%-52s %9s %11s   %9s %11s   %12s\n%s\n",
                         "figure", "stored", "Polish", "stored", "mixed", "mixed/Polish",
                         std::string(52 + 2 * 24 + 15, '-').c_str());
        scripts = true;
        std::fprintf(out, "%-52s %9s %11s   %9s %11s   %12s\n", row.label, StoredOf(latin).c_str(),
                     Shown(ValueOrNan(latin), row.kind).c_str(), StoredOf(mixed).c_str(),
                     Shown(ValueOrNan(mixed), row.kind).c_str(), Times(Ratio(mixed, latin)).c_str());
    }
}

void PrintHistory(const Results& results, std::FILE* out) {
    std::string heading;
    for (const HistoryRow& row : historyRows) {
        const Figure* figure = Find(results.ours, row.key);
        if (!figure) continue;
        std::string rowHeading = HistoryHeading(row, figure);
        // HistoryHeading never returns an empty text, so an empty `heading` means that no row has
        // been printed yet and the column titles are still due.
        if (heading.empty())
            std::fprintf(out, "\nHistory loading: ListMsgs\n%-50s %9s %11s %11s   %12s\n%s\n", "figure", "stored",
                         "total", "per message", "/build alone", std::string(50 + 10 + 12 + 12 + 15, '-').c_str());
        // Only the previous row's heading is compared. Rows of one group must therefore stand
        // together in historyRows, or their heading would be printed again.
        if (rowHeading != heading) std::fprintf(out, "%s\n", rowHeading.c_str());
        heading = rowHeading;
        // Rows that are not loads leave the per-message cell blank; rows without a baseline show
        // "-" in the last column.
        std::fprintf(out, "  %-48s %9s %11s %11s   %12s\n", row.label, StoredOf(figure).c_str(),
                     Shown(figure->value, row.kind).c_str(),
                     row.load ? Shown(PerMessage(figure), Kind::Seconds).c_str() : "",
                     Times(OverBuildAlone(results, row, figure)).c_str());
    }
}

void PrintHostile(const Results& results, std::FILE* out) {
    bool any = false;
    for (const HostileRow& row : hostileRows) {
        const Figure* once = HostileAt(results, row, "1x");
        // The two sizes are looked up apart, so when only one of them was measured, its figure is
        // still shown and the ratio becomes "-".
        const Figure* twice = HostileAt(results, row, "2x");
        if (!once && !twice) continue;
        if (!any)
            std::fprintf(out, "\nHostile bodies: one message in a fresh control, each in a child process; 2x "
                              "doubles the body\n%-46s %9s %11s   %9s %11s   %7s  %s\n%s\n",
                         "figure", "1x", "", "2x", "", "2x/1x", "size in",
                         std::string(46 + 2 * 24 + 10 + 14, '-').c_str());
        any = true;
        // The last ratio tells how cost grows with the body: from 10 ms, 20 ms at twice the size
        // gives 2.00x, which is linear growth, and 40 ms gives 4.00x, which is quadratic.
        std::fprintf(out, "%-46s %9s %11s   %9s %11s   %7s  %s\n", row.label, StoredOf(once).c_str(),
                     Shown(ValueOrNan(once), row.kind).c_str(), StoredOf(twice).c_str(),
                     Shown(ValueOrNan(twice), row.kind).c_str(), Times(Ratio(twice, once)).c_str(), row.unit);
    }
}

void PrintPlatform(const Results& results, std::FILE* out) {
    if (!results.platform.empty())
        std::fprintf(out, "\nPlatform reference (plain windows of the bench and the heap, same run)\n");
    for (const Row& row : platformRows) {
        const Figure* figure = Find(results.platform, row.ours);
        if (!figure) continue;
        // The store size is added only where one was recorded. It is what tells the allocation
        // rows apart, since they share one label.
        std::string stored = figure->stored ? "  with " + Grouped(figure->stored) + " messages stored" : "";
        std::fprintf(out, "  %-44s %11s%s\n", row.label, Shown(figure->value, row.kind).c_str(),
                     stored.c_str());
    }
}

}  // namespace

// Prints the environment, the tables, the targets and the notes in that order, to a stream that
// the caller opened and keeps.
void PrintReport(const Plan& plan, const Results& results, std::FILE* out) {
    std::fprintf(out,
                 "\nListMsgs benchmark%s: medians. Every timed figure includes the WM_PAINT it causes\n"
                 "(UpdateWindow) unless its row says \"alone\". peer/ours only at equal store sizes.\n",
                 plan.quick ? " (--quick)" : "");
    for (const auto& [name, value] : results.environment)
        std::fprintf(out, "  %-13s %s\n", (name + ":").c_str(), value.c_str());
    PrintMain(results, out);
    PrintHistory(results, out);
    PrintHostile(results, out);
    PrintEncodings(results, out);
    PrintPlatform(results, out);
    std::fprintf(out, "\nTargets\n");
    // Known() is asked before Pass(), so a target whose figures were not measured reads "n/a" and
    // is not counted as a miss.
    for (const Target& target : Evaluate(plan, results))
        std::fprintf(out, "  %-4s %-56s %s\n", !target.Known() ? "n/a" : target.Pass() ? "PASS" : "MISS",
                     target.name.c_str(), target.shown.c_str());
    if (!results.notes.empty()) std::fprintf(out, "\nNotes\n");
    for (const std::string& note : results.notes) std::fprintf(out, "  - %s\n", note.c_str());
    // Pushes the buffered text out now, so that it is not held back behind output that reaches the
    // same place by another way.
    std::fflush(out);
}

// Writes the JSON by hand in one pass, so the order of the calls below is the order of the
// members, and each block must close its own bracket. A file already at `path` is overwritten.
bool WriteJson(const Plan& plan, const Results& results, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "{\n  \"quick\": %s,\n  \"environment\": {", plan.quick ? "true" : "false");
    const char* comma = "";
    for (const auto& [name, value] : results.environment) {
        std::fprintf(out, "%s\n    %s: %s", comma, Quoted(name).c_str(), Quoted(value).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  },\n  \"rows\": [");
    comma = "";
    for (const Row& row : mainRows) {
        const Figure* ours = Find(results.ours, row.ours);
        const Figure* peer = Find(results.peer, row.peer);
        if (!ours && !peer) continue;
        double oursValue = ours ? ValueOf(*ours, row.kind) : NAN;
        double peerValue = peer ? ValueOf(*peer, row.kind) : NAN;
        // A side that was not measured is written with size 0 and value null, so a reader should
        // test the value, not the size.
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"ours_stored\": %d, \"ours\": %s, "
                     "\"peer_stored\": %d, \"peer\": %s, \"peer_over_ours\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), UnitOf(row.kind), ours ? ours->stored : 0,
                     Number(oursValue).c_str(), peer ? peer->stored : 0, Number(peerValue).c_str(),
                     Number(PeerOverOurs(ours, peer, row.kind)).c_str());
        // Set only after a row has been written: a row skipped above leaves no stray comma behind.
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"history_rows\": [");
    comma = "";
    for (const HistoryRow& row : historyRows) {
        const Figure* figure = Find(results.ours, row.key);
        if (!figure) continue;
        // The key is written as well as the label, which ties the entry to the same figure in the
        // "ours" map further down.
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"key\": %s, \"unit\": \"%s\", \"stored\": %d, \"value\": %s, "
                     "\"per_message\": %s, \"over_build_alone\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), Quoted(row.key).c_str(), UnitOf(row.kind),
                     figure->stored, Number(figure->value).c_str(),
                     Number(row.load ? PerMessage(figure) : NAN).c_str(),
                     Number(OverBuildAlone(results, row, figure)).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"hostile_rows\": [");
    comma = "";
    for (const HostileRow& row : hostileRows) {
        const Figure* once = HostileAt(results, row, "1x");
        const Figure* twice = HostileAt(results, row, "2x");
        if (!once && !twice) continue;
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"size_unit\": %s, \"size_1x\": %d, "
                     "\"value_1x\": %s, \"size_2x\": %d, \"value_2x\": %s, \"growth\": %s}",
                     comma, Quoted(row.label).c_str(), UnitOf(row.kind), Quoted(row.unit).c_str(),
                     once ? once->stored : 0, Number(ValueOrNan(once)).c_str(), twice ? twice->stored : 0,
                     Number(ValueOrNan(twice)).c_str(), Number(Ratio(twice, once)).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"encoding_rows\": [");
    comma = "";
    for (const Row& row : encodingRows) {
        const Figure* ansi = Find(results.ours, row.ours);
        const Figure* utf8 = Find(results.ours, row.peer);
        if (!ansi && !utf8) continue;
        // The check above leaves at least one of the two non-null, which makes it possible to take
        // the size from whichever is there.
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"stored\": %d, \"ansi\": %s, "
                     "\"utf8\": %s, \"utf8_over_ansi\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), UnitOf(row.kind),
                     (ansi ? ansi : utf8)->stored, Number(ValueOrNan(ansi)).c_str(),
                     Number(ValueOrNan(utf8)).c_str(), Number(Ratio(utf8, ansi)).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"script_rows\": [");
    comma = "";
    for (const Row& row : scriptRows) {
        const Figure* latin = Find(results.ours, row.ours);
        const Figure* mixed = Find(results.ours, row.peer);
        // From here on `mixed` can be dereferenced freely, while `latin` still needs its null
        // checks.
        if (!mixed) continue;
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"polish_stored\": %d, \"polish_utf8\": %s, "
                     "\"mixed_stored\": %d, \"mixed_utf8\": %s, \"mixed_over_polish\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), UnitOf(row.kind), latin ? latin->stored : 0,
                     Number(ValueOrNan(latin)).c_str(), mixed->stored, Number(mixed->value).c_str(),
                     Number(Ratio(mixed, latin)).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"targets\": [");
    comma = "";
    for (const Target& target : Evaluate(plan, results)) {
        // "pass" has three states: true, false, and null for a target that could not be judged.
        std::fprintf(out, "%s\n    {\"target\": %s, \"value\": %s, \"limit\": %s, \"shown\": %s, \"pass\": %s}",
                     comma, Quoted(target.name).c_str(), Number(target.value).c_str(),
                     Number(target.limit).c_str(), Quoted(target.shown).c_str(),
                     !target.Known() ? "null" : target.Pass() ? "true" : "false");
        comma = ",";
    }
    // The raw maps follow the derived rows, so ratios can be worked out again from the figures and
    // their sample counts.
    std::fprintf(out, "\n  ],\n  \"ours\": ");
    WriteFigures(out, results.ours);
    std::fprintf(out, ",\n  \"peer\": ");
    WriteFigures(out, results.peer);
    std::fprintf(out, ",\n  \"platform\": ");
    WriteFigures(out, results.platform);
    std::fprintf(out, ",\n  \"notes\": [");
    comma = "";
    for (const std::string& note : results.notes) {
        std::fprintf(out, "%s\n    %s", comma, Quoted(note).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ]\n}\n");
    // Output may sit in the stream's buffer until the close, so a last write that fails, as on a
    // full disk, shows up only in this result.
    return std::fclose(out) == 0;
}

}  // namespace bench
