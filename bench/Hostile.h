// Hostile bodies: one message each in a fresh control, at two sizes (1x and
// 2x) so that the growth per doubling shows. Each case and size runs in a
// child process of its own (Phases.h), the memory figure on a fresh heap.
//   cut:    16,000 words each longer than the list is wide, added at the
//           control's width, then re-laid out at width 110 and back;
//   angles: 80,000 '<' (parsing);
//   link:   one link over 2,000 words whose target is 100 kB (memory);
//   copy:   80,000 '<' copied;
//   bytes, joiners, flags, chain, marks: in a UTF-8 control, 20,000 lone
//           continuation bytes, 20,000 U+200D, 80,000 regional indicators,
//           a chain of 10,000 people joined by U+200D, a letter with 40,000
//           U+0301: added, repainted, laid out at width 200 and back;
//   links:  a reader reads the names of a message's 8,000 links.
// 2x doubles the words, the '<' and the target.
#pragma once

#include <string>
#include <vector>

#include "Results.h"

namespace bench {

// The phase names, "hostile-<case>-<1 or 2>".
std::vector<std::string> HostilePhases();

// Runs one of them; false for an unknown name.
bool RunHostilePhase(const std::string& name, const Plan& plan, Results& results);

}  // namespace bench
