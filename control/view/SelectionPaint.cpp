#include "view/SelectionPaint.h"

#include <algorithm>
#include <new>
#include <vector>

#include "text/Measure.h"

namespace selectionpaint {

bool Columns(HDC dc, bool utf8, uniscribe::FontFallback* fallback, const char* text, int length, int from, int to,
             int width, int& left, int& right) {
    left = right = 0;
    if (length <= 0 || from >= to) return false;
    // Painting runs on the window's thread; its buffers serve every paint.
    static thread_local std::vector<int> offsets, xs;
    try {
        cMeasurer measurer(dc, utf8, fallback);
        measurer.CaretStops(text, length, offsets, xs);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (offsets.empty()) return false;
    size_t first = 0;
    while (first + 1 < offsets.size() && offsets[first + 1] <= from) ++first;
    size_t last = first;
    while (last + 1 < offsets.size() && offsets[last] < to) ++last;
    const int a = std::min(xs[first], width), b = std::min(xs[last], width);
    left = std::min(a, b);
    right = std::max(a, b);
    return left < right;
}

}  // namespace selectionpaint
