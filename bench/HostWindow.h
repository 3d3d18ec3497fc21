// The bench's own top-level windows, message pumping and process counters.
#pragma once

#include <windows.h>

#include <cstddef>

namespace bench {

void RegisterHostClass();
// A visible top-level window whose client area is width x height.
HWND MakeHostWindow(const char* title, int width, int height);
// Dispatches every waiting message of this thread (WM_QUIT included, ignored).
void PumpMessages();
// Whether the window has an update region that UpdateWindow would paint.
bool HasPendingPaint(HWND window);

// Working set and private bytes of this process.
std::size_t WorkingSetBytes();
std::size_t PrivateBytes();
// GetGuiResources(GR_GDIOBJECTS) for this process (0 under Wine).
unsigned long SystemGdiObjects();

}  // namespace bench
