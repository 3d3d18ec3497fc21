/*
 * Measures every grapheme of the run, keeps the columns of those that overlap the byte range, then
 * sorts and merges them in place into the fewest spans.
 */
#include "view/SelectionPaint.h"

#include <algorithm>
#include <new>

#include "text/Measure.h"

namespace selectionpaint {

const std::vector<Span>& Columns(HDC dc, bool utf8, uniscribe::FontFallback* fallback, const char* text, int length,
                                 int from, int to, int width) {
    // Painting runs on the window's thread; its buffers serve every paint.
    static thread_local std::vector<int> offsets, lefts, rights;
    static thread_local std::vector<Span> spans;
    spans.clear();
    if (length <= 0 || from >= to) return spans;
    try {
        cMeasurer measurer(dc, utf8, fallback);
        measurer.GraphemeColumns(text, length, offsets, lefts, rights);
        for (size_t k = 0; k < lefts.size() && k + 1 < offsets.size(); ++k) {
            // Grapheme k holds bytes [offsets[k], offsets[k + 1]): for from 3 and to 4, one over
            // [2, 5) stays and one over [0, 3) goes.
            if (offsets[k + 1] <= from || offsets[k] >= to) continue;
            const int left = std::min(lefts[k], width), right = std::min(rights[k], width);
            if (left < right) spans.push_back({left, right});
        }
    } catch (const std::bad_alloc&) {
        // A list cut short by failed memory is dropped whole.
        spans.clear();
        return spans;
    }
    // Graphemes side by side make one span.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    // kept never passes k, so no unread span is overwritten: [0,5) [5,9) [12,15) becomes [0,9)
    // [12,15).
    size_t kept = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        if (kept > 0 && spans[k].left <= spans[kept - 1].right)
            spans[kept - 1].right = std::max(spans[kept - 1].right, spans[k].right);
        else
            spans[kept++] = spans[k];
    }
    spans.resize(kept);
    return spans;
}

}  // namespace selectionpaint
