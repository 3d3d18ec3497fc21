// Phases that run in a child copy of the bench, one process each: a fresh
// heap and address space, so that memory growth and allocation costs are
// those of a program that starts with that work, not what the phases before
// it left in the heap (freed blocks that a later growth would reuse unseen).
#pragma once

#include <string>
#include <vector>

#include "Results.h"

namespace bench {

// Runs `phase` in a child process started with `arguments` (this run's own
// options) and merges what it measured into `results`. A note says so when
// the child fails, or overruns `timeout` seconds and is ended.
void RunChildPhase(const std::string& phase, const std::vector<std::string>& arguments,
                   double timeout, Results& results);

// The child's side: runs `phase` and writes its figures, notes and
// environment to `path`. Returns the process's exit code.
int RunPhaseHere(const std::string& phase, const Plan& plan, const std::string& path);

}  // namespace bench
