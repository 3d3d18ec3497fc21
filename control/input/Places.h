// Places in a message for a selection by characters (MsgPlace): what an
// element spans, which elements a stretch of places touches, the place
// nearest a point and the point of a place. Widths come from the measurer,
// in the fonts of the message's style.
#pragma once

#include <windows.h>

#include <vector>

#include "Msg.h"
#include "MsgStyle.h"
#include "text/Measure.h"

namespace places {

// The body's end: the place after its last byte.
inline int End(const cMsg& msg) { return static_cast<int>(msg.body.size()); }
// A place kept within the message: the title's place up to the body's end.
int Clamp(const cMsg& msg, int place);

// What an element spans and the selecting of places are the message's
// own (cMsg::ItemSpan, cMsg::SelectPlaces).

// The font element `item` is drawn in.
HFONT FontOf(const cMsgStyle& style, const cMsgItem& item);

// Where a caret may stand inside element i (its text's grapheme
// boundaries, or its two edges): places and x in message coordinates.
void Stops(const cMsg& msg, int i, const cMsgStyle& style, cMeasurer& measurer, std::vector<int>& stopPlaces,
           std::vector<int>& stopXs);

// One painted line of a message: the header is line 0 (title and time),
// the body's lines follow. Tops and bottoms in message coordinates;
// elements first..last (hit-testable ones) stand on it.
struct Line {
    int top;
    int bottom;
    int first;
    int last;
};
void Lines(const cMsg& msg, std::vector<Line>& lines);

// The place nearest point p (message coordinates): on the line that holds
// p's y (the nearest line when none does; a point below the body counts
// as after its end, one above the message as before its title), the
// boundary nearest p's x.
int PlaceAt(const cMsg& msg, POINT p, const cMsgStyle& style, cMeasurer& measurer);
// The place nearest x on line `line` (an index into Lines).
int PlaceOnLine(const cMsg& msg, const std::vector<Line>& lines, int line, int x, const cMsgStyle& style,
                cMeasurer& measurer);
// The line a place stands on (an index into `lines`) and its x in message
// coordinates: a place between two elements stands at the first's right
// edge when `afterEnd`, else at the second's left edge.
int LineOf(const cMsg& msg, const std::vector<Line>& lines, int place, const cMsgStyle& style, cMeasurer& measurer,
           int& x, bool afterEnd = false);

}  // namespace places
