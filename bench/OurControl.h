// Measures our ListMsgs control: appends, re-layout, paging, the animation
// tick, a long drag and memory, at the store sizes of the plan.
#pragma once

#include "Results.h"

namespace bench {

// Fills results.ours; adds a note when something looks implausible.
void RunOurControl(const Plan& plan, Results& results);

// Our control in ANSI mode and in UTF-8 mode over the same texts (plain
// ASCII, then Polish): append and re-layout, side by side; then UTF-8 mode
// alone over other scripts: append, re-layout and paging.
void RunEncodingComparison(const Plan& plan, Results& results);

}  // namespace bench
