// What the code of a style or a message asks of the list it belongs to
// beyond the list's own records (its styles, its emoticons): the facade
// answers these, so that the records' code reaches no part of the list.
#pragma once

#include <windows.h>

class cListMsgs;
class cEmoticon;

// A style's look changed: the list's picture no longer matches it, and
// what layout reads changed.
void StyleLookChanged(cListMsgs* owner);
// A style's fonts were replaced: fallback fonts made for sizes no style's
// font has any more may go.
void StyleFontsReplaced(cListMsgs* owner);
// The size an emoticon is drawn at in the list, in pixels.
SIZE EmoticonPixelsOf(const cListMsgs* owner, const cEmoticon& emoticon);
