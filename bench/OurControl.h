// Measures our ListMsgs control: appends, re-layout, paging, the animation
// tick, a long drag and memory, at the store sizes of the plan.
#pragma once

#include "Results.h"

namespace bench {

// Fills results.ours; adds a note when something looks implausible.
void RunOurControl(const Plan& plan, Results& results);

}  // namespace bench
