// The copy as the reader sees it, for hosts that set copyMarkup to false:
// each message's share as one block "[hh:mm] Title: text" (internal: not
// installed with the public headers).
#pragma once

#include <string>
#include <string_view>

#include "clipboard/HtmlFormat.h"

// The body's stretch [from, to) as the list shows it: the markup's tags
// (bold, italic, underline, colours, links) left out; every other byte as
// the body has it, so that an emoticon gives its tag, a tag that names
// nothing stays as it is shown, and a line break stays a line feed. The
// spaces a body starts with are not shown and not copied. A link whose
// shown words (spaces around them aside) are not its target is followed,
// after the last of its words the stretch holds, by " (target)"; once,
// however many of its words the stretch takes, and not at all when it
// takes none of them or the link has no target.
std::string ReadableStretch(std::string_view body, int from, int to);

// One message's block: its time stamp, its title with a colon after it
// (none added when it ends with one), then the stretch, one space apart;
// an empty time stamp or title is left out with its space. Every block
// starts with the header, wherever the selection starts in the message;
// a line break the stretch ends on is dropped, the blocks standing one
// line end apart.
std::string ReadableBlock(const CopiedMessage& message);

// The body bytes the stretches so far have read: a count of work that
// needs no clock.
long long ReadableBytesExamined();
