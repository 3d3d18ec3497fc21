// Shared state and functions of the Parvelle demo: the shell (Main.cpp) and
// the main window (DemoWindow.cpp); the pictures are in DemoPictures.h.
#pragma once

#include <windows.h>

#include <string>

#include "DemoPictures.h"

extern HINSTANCE appInstance;
extern char appTitle[100];
extern char appClassName[100];

void RegisterMainClass(HINSTANCE instance);
// The main window, shown, or nullptr.
HWND CreateMainWindow(HINSTANCE instance, int showCommand);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK InputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
void ShowLinkTarget(std::string* target);
void SetInputBoxFont(HWND box, HDC dc);
// The DPI of the window (of the screen on systems without GetDpiForWindow):
// 96 at 100 % display scaling.
UINT WindowDpi(HWND window);
// The program's icon in the sizes of the caption and of Alt+Tab at `dpi`,
// given to the window; the ones it replaces are destroyed.
void SetWindowIcons(HWND window, UINT dpi);
// Tab and Shift+Tab move the focus between the input box and the list, and
// the find bar's box after the list while the bar is open. The list handles
// its own keys, so the message loop asks here before it dispatches; true
// when `msg` was such a key and has been dealt with.
bool MoveFocusOnTab(const MSG& msg);
// Ctrl+F opens the find bar, or takes the focus to its box; F3 and
// Shift+F3 go to the next and the previous match while it is open,
// wherever the focus is in the main window. Asked before dispatching, as
// MoveFocusOnTab is; true when `msg` was such a key and has been dealt with.
bool HandleFindKeys(const MSG& msg);
