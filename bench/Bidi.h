// Re-layout of right-to-left and mixed messages in UTF-8 mode.
#pragma once

#include "Results.h"

namespace bench {

// 10,000 messages (5,000 with --quick): Hebrew sentences with punctuation,
// numbers and Latin words, Arabic ones, Polish ones with a Hebrew phrase, and
// the mixed-script workload's messages, a quarter each; re-laid out by
// 300 -> 200 -> 300 round trips. Figure "relayout.bidi_utf8".
void RunBidiRelayout(const Plan& plan, Results& results);

}  // namespace bench
