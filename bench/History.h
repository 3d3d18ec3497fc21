// Loading a history: many messages added at once, through the two ways a host
// has (WM_SETREDRAW around AddMessage, and AddMessages), against building the
// same message records alone; and a million messages loaded in one run.
// Each runs in a child process of its own (Phases.h).
#pragma once

#include "Results.h"

namespace bench {

// plan.history messages: (a) between WM_SETREDRAW FALSE and TRUE +
// UpdateWindow, (b) through AddMessages + UpdateWindow, (c) built alone into
// a deque of the bench's own; and the memory of (b), first in the process.
void RunHistoryPhase(const Plan& plan, Results& results);

// plan.million messages through AddMessages: the time, the memory per message,
// then one re-layout (a width change and its paint).
void RunMillionPhase(const Plan& plan, Results& results);

}  // namespace bench
