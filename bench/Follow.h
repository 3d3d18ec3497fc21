// Following new messages: an append while the reader is away from the end
// (the view stays, the badge counts) against one at the end.
#pragma once

#include "Results.h"

namespace bench {

// plan.appendBatch appends + paint at plan.small messages, four ways: the
// original rule at the end, AtEnd at the end, AtEnd away from the end
// without and with the badge; per append the median time and the paint
// passes into the back buffer.
void RunFollowFigures(const Plan& plan, Results& results);

}  // namespace bench
