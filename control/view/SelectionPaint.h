// Where a text element selected in part shows its selection: the columns
// its selected characters are drawn in. Internal; not installed.
#pragma once

#include <windows.h>

#include <vector>

#include "text/Uniscribe.h"

namespace selectionpaint {

struct Span {
    int left;
    int right;
};

// The columns, from the run's left edge, that bytes [from, to) of a run of
// `length` bytes take as drawn in the DC's font, left to right, each
// [left, right): the columns of every grapheme that holds one of them (a
// byte inside a grapheme selects all of it), kept within `width`, the
// element's own. One span but in text of both directions. Empty when
// nothing shows; the list is the thread's, valid until the next call.
const std::vector<Span>& Columns(HDC dc, bool utf8, uniscribe::FontFallback* fallback, const char* text, int length,
                                 int from, int to, int width);

}  // namespace selectionpaint
