// The bidirectional side of a UTF-8 body's layout: its paragraph direction,
// the levels of its elements and the visual order of each line's elements.
// Internal; not installed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class cMsg;
class cMsgStyle;
class cMeasurer;

namespace bidi {

// Whether the body may hold text that needs the bidi algorithm: false when
// it holds no right-to-left letter nor direction control, found from its
// bytes alone.
bool MayHoldRightToLeft(const std::string& body);

// After the lines of a UTF-8 body are broken (in logical order): sets the
// message's direction and its elements' levels, cuts elements that would
// not read right drawn whole into pieces of one level each, and places the
// elements of every line in the order the bidi algorithm gives it, from the
// right edge of `lineWidth` in a right-to-left body. `lineStarts` holds the
// index of the element each line starts at, as line breaking noted them. A
// body with no right-to-left text is left as it is. When memory runs out
// the exception goes on, with the message's elements whole.
void OrderLines(cMsg& msg, const cMsgStyle& style, int lineWidth, cMeasurer& measurer,
                const std::vector<size_t>& lineStarts);

// Work done by OrderLines so far (characters read, elements placed), over
// every message: what it costs, counted without a clock.
long long Steps();

}  // namespace bidi
