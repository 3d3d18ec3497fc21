// Timing with QueryPerformanceCounter and robust summaries of repeated samples.
#pragma once

#include <windows.h>

#include <vector>

namespace bench {

double Now();  // seconds since an arbitrary start

class Stopwatch {
public:
    Stopwatch() : start_(Now()) {}
    double Seconds() const { return Now() - start_; }
    void Restart() { start_ = Now(); }

private:
    double start_;
};

// Median of the samples; NaN when there are none.
double Median(std::vector<double> samples);

// Calls `sample` (which returns the seconds of one timed run) at least
// minRuns and at most maxRuns times, stopping after minRuns once budget
// seconds have passed, and returns every sample.
template <typename Sample>
std::vector<double> Repeat(int minRuns, int maxRuns, double budget, Sample sample) {
    std::vector<double> samples;
    Stopwatch total;
    while (static_cast<int>(samples.size()) < maxRuns) {
        samples.push_back(sample());
        if (static_cast<int>(samples.size()) >= minRuns && total.Seconds() > budget) break;
    }
    return samples;
}

}  // namespace bench
