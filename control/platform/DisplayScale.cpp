// The DPI of the list's window, as the system tells it.
#include "platform/Display.h"

#include "platform/Gdi.h"

namespace {

// GetDpiForWindow came with Windows 10 1607: looked up once, at run time.
typedef UINT(WINAPI* DpiForWindowProc)(HWND);

DpiForWindowProc DpiForWindow() {
    static const DpiForWindowProc proc = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        FARPROC found = user ? GetProcAddress(user, "GetDpiForWindow") : nullptr;
        // Through the generic function type, which every function type converts to.
        return reinterpret_cast<DpiForWindowProc>(reinterpret_cast<void (*)()>(found));
    }();
    return proc;
}

}  // namespace

int cDisplay::WindowDpi(HWND window) {
    if (DpiForWindowProc proc = DpiForWindow()) {
        if (window) {
            UINT dpi = proc(window);
            if (dpi) return static_cast<int>(dpi);
        }
    }
    gdi::WindowDC screen(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : cDisplayScale::baseDpi;
}
