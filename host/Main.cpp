// The Parvelle demo's shell: window classes, icons, the main window, the
// message loop with its accelerators, and the About box.
#include <windows.h>

#include "Demo.h"
#include "ListMsgs.h"
#include "resource.h"

HINSTANCE appInstance = nullptr;
char appTitle[100];
char appClassName[100];

void RegisterMainClass(HINSTANCE instance) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_GRIN));
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_GRIN));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEA(IDC_PARVELLE);
    wc.lpszClassName = appClassName;
    RegisterClassExA(&wc);
}

HWND CreateMainWindow(HINSTANCE instance, int showCommand) {
    appInstance = instance;
    // The size at 96 DPI; the window's own DPI is known once it is made, on
    // its screen.
    const int width = 325;
    const int height = 400;
    HWND window = CreateWindowExA(0, appClassName, appTitle,
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                  CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return nullptr;
    const int dpi = static_cast<int>(WindowDpi(window));
    if (dpi != 96)
        SetWindowPos(window, nullptr, 0, 0, MulDiv(width, dpi, 96), MulDiv(height, dpi, 96),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return window;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE; // the focus goes to the OK button
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    LoadStringA(instance, IDS_APP_TITLE, appTitle, sizeof appTitle);
    LoadStringA(instance, IDC_PARVELLE, appClassName, sizeof appClassName);
    RegisterMainClass(instance);
    appInstance = instance;
    RegisterWindowClass(instance);
    LoadIcons(instance);
    HWND window = CreateMainWindow(instance, showCommand);
    // Without its window (no display to show it on, for one) the program
    // has failed, and its exit code says so to whoever started it.
    if (!window) return 1;

    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_PARVELLE));
    MSG msg = {};
    // The focus is in the input box or the list, never in the main window:
    // the accelerators' commands go to the main window whichever has it.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        if (MoveFocusOnTab(msg) || HandleFindKeys(msg)) continue;
        if (!TranslateAcceleratorA(window, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    FreeIcons();
    return static_cast<int>(msg.wParam);
}
