// The comparison peer: a RichEdit control used as a chat log, doing the same
// work at the same size as our control.
#pragma once

#include "Results.h"

namespace bench {

// Fills results.peer; adds a note and returns false when riched20.dll or
// its window class is missing.
bool RunRichEditPeer(const Plan& plan, Results& results);

}  // namespace bench
