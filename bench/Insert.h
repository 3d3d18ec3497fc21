// Older history inserted at the top of a long store, against building the
// same messages alone; the re-stack it costs at two store sizes, and how
// far the view moved. Runs in a child process of its own (Phases.h).
#pragma once

#include "Results.h"

namespace bench {

// plan.history / 10 messages inserted at the top of plan.history (and of
// half as many), the view in the middle; and those messages built alone.
void RunInsertPhase(const Plan& plan, Results& results);

}  // namespace bench
