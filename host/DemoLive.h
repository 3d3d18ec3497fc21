// How the Parvelle demo keeps its log live: the view stays where the reader
// is while messages come in (a badge counts them), a drag selection scrolls
// the list, and older history comes in above when the reader nears the top.
#pragma once

#include "ListMsgs.h"

namespace parvelle {

// Turns it all on for `list`, which holds the samples; the archive's pages
// (DemoArchive.h) are dated back from today.
void StartLiveLog(cListMsgs& list);

} // namespace parvelle
