// Find in a long log: FindAll over the million phase's messages at half and
// whole size, a longer text refining the last search against the same text
// searched afresh, the memory a search keeps, and FindNext with its paint.
// Runs in a child process of its own (Phases.h).
#pragma once

#include "Results.h"

namespace bench {

void RunFindPhase(const Plan& plan, Results& results);

}  // namespace bench
