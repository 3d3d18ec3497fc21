// What a run measured, as plain data that the report prints and saves.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One measured figure: a median (seconds, bytes or a count) at a store size.
struct Figure {
    double value = std::nan("");
    int stored = 0;   // messages in the control when it was measured
    int samples = 0;  // timed runs behind the median
    bool estimated = false;  // not measured whole: an estimate
    bool Valid() const { return !std::isnan(value); }
};

// A figure read once rather than timed (a count, a size).
inline Figure Count(double value, int stored) {
    Figure figure;
    figure.value = value;
    figure.stored = stored;
    figure.samples = 1;
    return figure;
}

// The median of timed runs (seconds), at a store size.
Figure MedianOf(const std::vector<double>& samples, int stored);

// Figures by key ("append.small", "relayout.large", ...), one map per control.
struct Results {
    std::map<std::string, Figure> ours;
    std::map<std::string, Figure> peer;
    // Reference costs of plain windows in the same run.
    std::map<std::string, Figure> platform;
    // Facts about the run (display driver, code page, fonts) and warnings.
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> notes;
};

// Sizes and repetition counts of one run.
struct Plan {
    bool quick = false;
    bool withPeer = true;
    int small = 1000;       // our append, scroll and GDI figures
    int mid = 10000;        // our first re-layout size
    int large = 100000;     // our large-store figures
    int appendBatch = 200;  // appends timed at each store size, by both controls: the
                            // later figures of both are then at the same size
    int peerSmall = 1000;
    int peerLarge = 100000;  // 0: not measured; as our large store, for ratios at equal sizes
    double peerFillBudget = 300;  // seconds of untimed filling of the peer at most
    int resizeRuns = 5;     // 300 -> 200 -> 300 round trips (at most)
    int dragSpan = 1000;    // messages a drag move spans
    int dragMoves = 60;
    int ticks = 200;
    double pageBudget = 20;   // seconds of paging at most per figure
    double fillBudget = 240;  // seconds of untimed filling of our control at most
    double relayoutBudget = 20;  // a longer re-layout is estimated, not run
    // ANSI mode against UTF-8 mode, two controls side by side over the same text.
    int encodingStore = 10000;
    int encodingResizeRuns = 10;    // round trips of each mode
    double encodingFillBudget = 60;  // seconds of untimed filling of each control at most
    // UTF-8 mode over other scripts (informational) and over Polish as its reference.
    int encodingPages = 200;  // pages down from the top at most
    // History loading, in child processes: messages loaded at once, rounds of
    // the three ways, and the one-run load of a million (0: not run).
    int history = 100000;
    int historyRounds = 5;
    int million = 1000000;
};

}  // namespace bench
