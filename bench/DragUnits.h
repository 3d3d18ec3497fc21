// A drag by characters against the same drag by words at one store.
#pragma once

#include <string>

#include "OurWindow.h"
#include "Results.h"

namespace bench {

// The two units take turns over `rounds` drags each, on the same pointer
// path: pressed in one message, the view scrolled `span` messages on, then
// `moves` moves between two messages there, each timed with its paint.
// Figures `prefix` + "drag_words" and "drag_chars".
void MeasureDragUnits(Ours& ours, int span, int moves, int rounds, const std::string& prefix, Results& results);

}  // namespace bench
