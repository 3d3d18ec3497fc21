/*
 * Creates the plain top-level windows that hold the controls, empties the message queue between
 * measurements and reads this process's memory and GDI counters. RegisterHostClass must run before
 * the first MakeHostWindow, which creates its window from that class.
 */
#include "HostWindow.h"

#include <psapi.h>

#include <cstring>

namespace bench {
namespace {
const char* const hostClass = "ListMsgsBenchHost";

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

void RegisterHostClass() {
    WNDCLASSEXA host;
    // Zeroing leaves the fields not set below at their defaults, among them no background brush.
    std::memset(&host, 0, sizeof host);
    host.cbSize = sizeof host;
    host.lpfnWndProc = HostProc;
    host.hInstance = GetModuleHandleA(nullptr);
    host.lpszClassName = hostClass;
    host.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassExA(&host);
}

HWND MakeHostWindow(const char* title, int width, int height) {
    // The size asked for is that of the client area, so the frame grows outwards: left and top
    // turn negative, and right - left is the outer width.
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window = CreateWindowExA(0, hostClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// FALSE as the last argument keeps the query from erasing the background.
bool HasPendingPaint(HWND window) { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

std::size_t WorkingSetBytes() {
    PROCESS_MEMORY_COUNTERS counters;
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
}

std::size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters;
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    // The memory committed to this process, in RAM or not; 0 on failure, as in WorkingSetBytes.
    return counters.PagefileUsage;
}

unsigned long SystemGdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

}  // namespace bench
