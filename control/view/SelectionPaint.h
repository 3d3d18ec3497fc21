// Where a text element selected in part shows its selection: the columns
// its selected characters are drawn in. Internal; not installed.
#pragma once

#include <windows.h>

#include "text/Uniscribe.h"

namespace selectionpaint {

// The columns [left, right), from the run's left edge, that bytes [from, to)
// of a run of `length` bytes take as drawn in the DC's font: between the
// caret stops at or before `from` and at or after `to` (a byte inside a
// grapheme selects all of it), no further than `width`, the element's own.
// Right-to-left text has its first stop on the right. False when the
// columns are empty.
bool Columns(HDC dc, bool utf8, uniscribe::FontFallback* fallback, const char* text, int length, int from, int to,
             int width, int& left, int& right);

}  // namespace selectionpaint
