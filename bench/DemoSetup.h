// The pictures our control draws in the benchmark: the demo's own (its
// DrawPicture and face icons, host/DemoPictures.cpp, with the icons from the
// bench's copy of the demo's resources). The control itself is set up with
// the demo's content (host/DemoContent.h).
#pragma once

#include <windows.h>

namespace bench {

// Loads the demo's icons from this program's resources; false when one of
// them is missing (the pictures then draw nothing in its place).
bool LoadDemoPictures();
void FreeDemoPictures();
// The demo's DrawPicture, counted.
void DemoPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);
// Calls of DemoPicture so far.
unsigned long PictureCalls();

}  // namespace bench
