/*
 * Converts the performance counter to seconds and reduces repeated timings to their median, which
 * a few disturbed runs hardly move.
 */
#include "Clock.h"

#include <algorithm>
#include <cmath>

#include "Results.h"

namespace bench {

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / frequency;
}

double Median(std::vector<double> samples) {
    if (samples.empty()) return std::nan("");
    size_t middle = samples.size() / 2;
    std::nth_element(samples.begin(), samples.begin() + middle, samples.end());
    double upper = samples[middle];
    if (samples.size() % 2) return upper;
    // nth_element left nothing larger than upper before the middle, so the lower middle is that
    // part's maximum: {4, 1, 3, 2} gives 3 and 2, hence 2.5.
    double lower = *std::max_element(samples.begin(), samples.begin() + middle);
    return (lower + upper) / 2;
}

Figure MedianOf(const std::vector<double>& samples, int stored) {
    Figure figure = Count(Median(samples), stored);
    figure.samples = static_cast<int>(samples.size());
    return figure;
}

}  // namespace bench
