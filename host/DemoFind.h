// The Parvelle demo's find bar: "Szukaj:", a box that searches the list as
// the user types, and the count of the matches. The main window places it
// (DemoWindow.cpp) and routes Ctrl+F and F3 to it; the bar's own keys
// (Enter, Shift+Enter, Esc) are the box's.
#pragma once

#include <windows.h>

class cListMsgs;

namespace parvelle {

// What the main window does for the bar.
struct FindBarHost {
    // Lays the window out again: the bar was opened or closed.
    void (*layOut)();
    // Esc closed the bar: the focus goes back to `back`, the window that
    // had it before the bar's box (nullptr when none of the main window's).
    void (*focusBack)(HWND back);
};

// The bar, hidden, as a child of `parent`, searching `list`; false when its
// windows could not be made. Its sizes follow `dpi`.
bool CreateFindBar(HWND parent, cListMsgs* list, UINT dpi, const FindBarHost& host);
// Its windows and font go; the list is left as it is.
void DestroyFindBar();

bool FindBarOpen();
// The bar's box, or nullptr before CreateFindBar.
HWND FindBarBox();
// Its height at its DPI: what the list gives up while the bar is open.
int FindBarHeight();
void MoveFindBar(int left, int top, int width, int height);
// A new DPI: a new font, measured again; the caller lays the bar out again.
void SetFindBarDpi(UINT dpi);

// Shows the bar (the caller lays the window out again), gives its box the
// focus with its text selected, and searches again for a text left in it.
// `from` had the focus; Esc gives it back there.
void OpenFindBar(HWND from);
// The next or previous match, wrapping around; nothing with the bar closed.
void StepFind(bool forward);
// The count again, for messages that came in while a search stands.
void UpdateFindCount();

} // namespace parvelle
