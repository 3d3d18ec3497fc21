// Where find's matches show in a message: their backgrounds behind the
// text (outlines in high contrast), over exactly the columns of the
// characters they hold. Internal; not installed.
#pragma once

#include <windows.h>

#include "platform/Display.h"

class cMsg;
class cMsgStyle;

namespace findpaint {

// Paints the backgrounds of message `msg`'s matches into its box `box` (its
// frame just drawn, nothing over it yet), in the rows that may reach
// `clip`. Elements selected whole are left to the selection, which wins.
// Nothing is looked up or measured while no search stands.
void PaintMatches(HDC dc, const cMsgStyle& style, const cMsg& msg, const RECT& box, const RECT& clip);

// The colour under element `item` of `msg`, an emoticon: the current or
// another match's when one reaches its tag, else the style's background.
COLORREF EmoticonBack(const cMsg& msg, int item, const cDisplay::Colors& colors);

// In high contrast, the outline of the matches that reach emoticon
// `item`, drawn after its picture.
void OutlineEmoticon(HDC dc, const cMsg& msg, int item, const RECT& cell, const cDisplay::Colors& colors,
                     const cDisplayScale& scale);

}  // namespace findpaint
