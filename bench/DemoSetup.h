// The pictures our control draws in the benchmark; the control itself is set
// up with the demo's content (host/DemoContent.h).
#pragma once

#include "ListMsgs.h"

namespace bench {

// Draws nothing but one pattern fill: the bulk workload's pictures.
void CheapPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);
// Draws a system icon the way the demo draws its face icons (DrawIconEx).
void IconPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);
// Calls of either picture function so far.
unsigned long PictureCalls();

}  // namespace bench
