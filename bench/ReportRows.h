// The rows of the report's tables and how their figures are shown, shared by
// the printed table and the JSON (Report.cpp) and the targets (Targets.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Results.h"

namespace bench {

enum class Kind { Seconds, SecondsPerMessage, Bytes, Count };

// Two figures side by side: ours and the peer's in the main table; in the
// encoding and script tables the two keys are both ours (see there).
struct Row {
    const char* label;
    Kind kind;
    const char* ours;  // key in Results::ours, or null
    const char* peer;  // key in Results::peer, or null
};

// One figure of a history load; loads also per message and over the build alone.
struct HistoryRow {
    const char* label;
    Kind kind;
    const char* key;
    bool load;
};

// A hostile body at 1x and 2x: the keys are `key` + ".1x" and ".2x"; a
// figure's `stored` is the size of the body in `unit`.
struct HostileRow {
    const char* label;
    Kind kind;
    const char* key;
    const char* unit;
};

extern const std::vector<Row> mainRows;
// Our control over the same text: `ours` is the key of ANSI mode, `peer` that of UTF-8 mode.
extern const std::vector<Row> encodingRows;
// Our control in UTF-8 mode: `ours` is the key of Polish text, `peer` that of
// other scripts. Informational, no targets.
extern const std::vector<Row> scriptRows;
extern const std::vector<Row> platformRows;
extern const std::vector<HistoryRow> historyRows;
extern const char* const buildAloneKey;
extern const std::vector<HostileRow> hostileRows;

const Figure* Find(const std::map<std::string, Figure>& figures, const char* key);
const Figure* Find(const std::map<std::string, Figure>& figures, const std::string& key);
double ValueOf(const Figure& figure, Kind kind);
double ValueOrNan(const Figure* figure);
// Whether two figures were taken at about the same store (within 10%), so
// that their ratio compares like with like.
bool SameSize(const Figure* a, const Figure* b);
double Ratio(const Figure* top, const Figure* bottom);

std::string Grouped(long long n);
std::string Shown(double value, Kind kind);
// An estimated figure is shown with a leading "~".
std::string Marked(const Figure* figure, double value, Kind kind);
std::string Times(double ratio);
std::string StoredOf(const Figure* figure);
std::string Trimmed(const char* label);
const char* UnitOf(Kind kind);

}  // namespace bench
