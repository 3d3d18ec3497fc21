// What a few window-system calls cost in this run, on plain windows of the
// bench: the floor under the figures of both controls.
#pragma once

#include "Results.h"

namespace bench {

// Fills results.platform.
void MeasurePlatformCosts(Results& results);

}  // namespace bench
