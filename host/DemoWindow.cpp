// The Parvelle demo's main window: the ListMsgs control over the client area,
// set up with the content of DemoContent.cpp and kept live by DemoLive.cpp,
// the input box along the bottom with the find bar (DemoFind.cpp) above it
// while it is open, the keys that move the focus and search, and the link
// callback (the picture function is in DemoPictures.cpp).
#include <windows.h>

#include <string>

#include "Demo.h"
#include "DemoContent.h"
#include "DemoFind.h"
#include "DemoFindLayout.h"
#include "DemoInput.h"
#include "DemoLive.h"
#include "ListMsgs.h"
#include "resource.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// Sizes at 96 DPI, grown with the window's DPI. The input box always takes
// the bottom of the client area, the find bar what it needs above it.
constexpr int kBaseDpi = 96;
constexpr int kInputBoxHeight = 100;
constexpr int kInputFontHeight = 13;
constexpr int kInputFontWidth = 8;
constexpr int kSmallIconSize = 16;
constexpr int kBigIconSize = 32;

cListMsgs* control = nullptr;
HWND inputBox = nullptr;
WNDPROC inputBoxOwnProc = nullptr;
int menuCounter = 0;
int inputCounter = 0;
// Set when Ctrl+Enter sent the text: the line feed that TranslateMessage makes
// of that key is dropped, or it would be typed into the emptied box.
bool dropLineFeed = false;
HFONT inputBoxFont = nullptr;
HBRUSH inputBoxBrush = nullptr;
// The main window's, which WM_DPICHANGED tells when it moves to a screen of
// another scale or the user changes the scale.
UINT windowDpi = kBaseDpi;
HICON windowIconSmall = nullptr;
HICON windowIconBig = nullptr;
// The child that had the focus last, the input box or the list: it gets it
// back when the main window does, so that the user types on where he was.
HWND focusedChild = nullptr;

const char* const kInputTitles[] = {"zero", "jeden", "dwa", "trzy"};

int Scaled(int pixels) { return MulDiv(pixels, static_cast<int>(windowDpi), kBaseDpi); }

HFONT CreateInputBoxFont() {
    return CreateFontA(Scaled(kInputFontHeight), Scaled(kInputFontWidth), 0, 0, 0, FALSE, FALSE,
                       FALSE, DEFAULT_CHARSET, OUT_OUTLINE_PRECIS, 0, 0, 0, "tahoma");
}

// What the find bar asks of the main window.
void LayOutAgain();
void FocusBack(HWND back);

HICON LoadProgramIcon(int size) {
    return static_cast<HICON>(
        LoadImageA(appInstance, MAKEINTRESOURCEA(IDI_GRIN), IMAGE_ICON, size, size, 0));
}

void OnCreate(HWND window) {
    menuCounter = 0;
    windowDpi = WindowDpi(window);
    SetWindowIcons(window, windowDpi);
    try {
        control = new cListMsgs(window, appInstance);
    } catch (cError& error) {
        control = nullptr;
        MessageBoxA(window, error.text, "Błąd", MB_ICONERROR);
    }

    inputBox = CreateWindowExA(0, "Edit", "",
                               WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | ES_MULTILINE |
                                   ES_WANTRETURN,
                               0, 0, 0, 0, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INPUTBOX)),
                               appInstance, nullptr);
    inputBoxOwnProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(inputBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputBoxProc)));
    ShowWindow(inputBox, SW_SHOW);

    if (control) {
        parvelle::SetUpLikeDemo(*control, DrawPicture, ShowLinkTarget);
        // A link's words may hide where it goes: the pointer on it tells.
        control->showLinkTargets = true;
        parvelle::StartLiveLog(*control);
        // Without its bar the demo still shows and sends; Ctrl+F does nothing.
        parvelle::CreateFindBar(window, control, windowDpi, {LayOutAgain, FocusBack});
    }
}

void Layout(int width, int height) {
    // Lower than the input box, the window leaves the box what there is and
    // the control shrinks to nothing, rather than getting a rectangle turned
    // upside down; the open find bar gives up its height before the box.
    const int boxHeight = Scaled(kInputBoxHeight);
    const int above = height > boxHeight ? height - boxHeight : 0;
    const int wanted = parvelle::FindBarOpen() ? parvelle::FindBarHeight() : 0;
    const int barHeight = wanted < above ? wanted : above;
    const int listHeight = above - barHeight;
    const bool atBottom = control->IsScrolledToBottom();
    RECT listRect = {0, 0, width, listHeight};
    control->Move(&listRect);
    if (parvelle::FindBarOpen()) parvelle::MoveFindBar(0, listHeight, width, barHeight);
    MoveWindow(inputBox, 0, above, width, height - above, TRUE);
    if (atBottom) control->ScrollToBottom();
}

// The find bar opened or closed.
void LayOutAgain() {
    HWND window = inputBox ? GetParent(inputBox) : nullptr;
    if (!window || !control || IsIconic(window)) return;
    RECT client = {};
    GetClientRect(window, &client);
    Layout(client.right, client.bottom);
}

HWND ListWindow() { return control ? control->hwnd : nullptr; }

// Esc in the find bar: the input box or the list, whichever had the focus
// before the bar's box; the input box when neither did.
void FocusBack(HWND back) {
    HWND target = back && (back == ListWindow() || back == inputBox) ? back : inputBox;
    if (target) SetFocus(target);
}

void OnSize(WPARAM kind, LPARAM size) {
    if (kind == SIZE_MINIMIZED || !control) return;
    Layout(LOWORD(size), HIWORD(size));
}

void OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    windowDpi = HIWORD(wParam) ? HIWORD(wParam) : kBaseDpi;
    const bool atBottom = control && control->IsScrolledToBottom();
    SetWindowIcons(window, windowDpi);
    parvelle::SetFindBarDpi(windowDpi);
    // A font made at the old DPI is replaced at once; one not made yet is
    // made at the new DPI when the box is first painted.
    if (inputBoxFont && inputBox) {
        HFONT old = inputBoxFont;
        inputBoxFont = CreateInputBoxFont();
        if (inputBoxFont) {
            SendMessageA(inputBox, WM_SETFONT, reinterpret_cast<WPARAM>(inputBoxFont), TRUE);
            DeleteObject(old);
        } else {
            inputBoxFont = old;
        }
    }
    // The list takes its new scale before it gets its new size, so that it
    // lays its messages out once, at the new width in the new sizes.
    if (control) SendMessageA(control->hwnd, WM_DPICHANGED, wParam, lParam);
    RECT before = {};
    GetClientRect(window, &before);
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (suggested)
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (!control || IsIconic(window)) return;
    // A client of the same size gets no WM_SIZE, and the input box would
    // keep its old height.
    RECT client = {};
    GetClientRect(window, &client);
    if (client.right == before.right && client.bottom == before.bottom)
        Layout(client.right, client.bottom);
    if (atBottom) control->ScrollToBottom();
}

bool OpenFindBox(HWND window) {
    return window && parvelle::FindBarOpen() && window == parvelle::FindBarBox();
}

void RememberFocus(HWND window) {
    if (window && (window == inputBox || window == ListWindow() || OpenFindBox(window)))
        focusedChild = window;
}

// The main window gets the focus when it is activated or restored, but typed
// text goes nowhere there: it gives it to the child that had it, at first
// the input box. A minimised window's children cannot take the focus (a
// window activated while minimised keeps it itself): it is given on once
// the window is restored. True when a child got it.
bool GiveFocusBack(HWND window) {
    if (IsIconic(window)) return false;
    // The find bar's box, if the bar was closed since, is no place to go.
    HWND target = focusedChild && (focusedChild != parvelle::FindBarBox() || OpenFindBox(focusedChild))
                      ? focusedChild
                      : inputBox;
    if (!target) return false;
    SetFocus(target);
    return GetFocus() == target;
}

void OnDestroy(HWND window) {
    // Forgotten first, so that a focus falling back on the main window while
    // the list and the box go is not passed on to them.
    HWND box = inputBox;
    inputBox = nullptr;
    cListMsgs* list = control;
    control = nullptr;
    focusedChild = nullptr;
    if (box && inputBoxOwnProc)
        SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inputBoxOwnProc));
    // The bar searches the list: it goes first.
    parvelle::DestroyFindBar();
    delete list;
    if (inputBoxBrush) DeleteObject(inputBoxBrush);
    inputBoxBrush = nullptr;
    // The box, destroyed after this, lets go of the font first.
    if (box) SendMessageA(box, WM_SETFONT, 0, FALSE);
    if (inputBoxFont) DeleteObject(inputBoxFont);
    inputBoxFont = nullptr;
    // The icons the window is left with are the class's, which stay.
    SetWindowIcons(window, 0);
    PostQuitMessage(0);
}

} // namespace

void ShowLinkTarget(std::string* target) {
    MessageBoxA(nullptr, target->c_str(), "link", MB_ICONINFORMATION);
}

void SetInputBoxFont(HWND box, HDC dc) {
    if (inputBoxFont) return;
    inputBoxFont = CreateInputBoxFont();
    if (!inputBoxFont) return;
    SelectObject(dc, inputBoxFont);
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(inputBoxFont), FALSE);
}

UINT WindowDpi(HWND window) {
    // GetDpiForWindow came with Windows 10 1607: looked up once, at run time.
    typedef UINT(WINAPI * DpiForWindowProc)(HWND);
    static const DpiForWindowProc dpiForWindow = [] {
        HMODULE user = GetModuleHandleA("user32.dll");
        FARPROC found = user ? GetProcAddress(user, "GetDpiForWindow") : nullptr;
        // Through the generic function type, which every function type converts to.
        return reinterpret_cast<DpiForWindowProc>(reinterpret_cast<void (*)()>(found));
    }();
    UINT dpi = dpiForWindow && window ? dpiForWindow(window) : 0;
    if (!dpi) {
        // Before it, one DPI held for every window: the screen's.
        HDC screen = GetDC(nullptr);
        if (screen) {
            const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
            dpi = pixels > 0 ? static_cast<UINT>(pixels) : 0;
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi ? dpi : kBaseDpi;
}

void SetWindowIcons(HWND window, UINT dpi) {
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    if (dpi) {
        smallIcon = LoadProgramIcon(MulDiv(kSmallIconSize, static_cast<int>(dpi), kBaseDpi));
        bigIcon = LoadProgramIcon(MulDiv(kBigIconSize, static_cast<int>(dpi), kBaseDpi));
    }
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (windowIconSmall) DestroyIcon(windowIconSmall);
    if (windowIconBig) DestroyIcon(windowIconBig);
    windowIconSmall = smallIcon;
    windowIconBig = bigIcon;
}

// A window of the main window's that takes its keys: the input box, the
// list, the find bar's box or the main window itself.
bool OneOfOurs(HWND window) {
    if (!inputBox || !window) return false;
    return window == inputBox || window == ListWindow() || window == GetParent(inputBox) ||
           window == parvelle::FindBarBox();
}

bool MoveFocusOnTab(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    if (!OneOfOurs(msg.hwnd)) return false;
    HWND list = ListWindow();
    HWND target = inputBox;
    // From the main window itself, and without a list, the input box.
    if (list && msg.hwnd != GetParent(inputBox)) {
        using parvelle::FocusStop;
        const FocusStop from = msg.hwnd == list                      ? FocusStop::List
                               : msg.hwnd == parvelle::FindBarBox() ? FocusStop::FindBox
                                                                     : FocusStop::InputBox;
        const bool forward = GetKeyState(VK_SHIFT) >= 0;
        switch (parvelle::NextFocusStop(from, forward, parvelle::FindBarOpen())) {
        case FocusStop::List:
            target = list;
            break;
        case FocusStop::FindBox:
            target = parvelle::FindBarBox();
            break;
        case FocusStop::InputBox:
            break;
        }
    }
    SetFocus(target);
    return true;
}

bool HandleFindKeys(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !OneOfOurs(msg.hwnd)) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (msg.wParam == 'F' && ctrl && !alt && !shift) {
        parvelle::OpenFindBar(msg.hwnd);
        return true;
    }
    if (msg.wParam == VK_F3 && !ctrl && !alt && parvelle::FindBarOpen()) {
        parvelle::StepFind(!shift);
        return true;
    }
    return false;
}

LRESULT CALLBACK InputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Ctrl+Enter sends, whatever key the message itself is for.
    if (message == WM_KEYDOWN && GetKeyState(VK_RETURN) < 0 && GetKeyState(VK_CONTROL) < 0) {
        // The whole text, however long.
        const int length = GetWindowTextLengthA(box);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        const int got = GetWindowTextA(box, &text[0], length + 1);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        dropLineFeed = true;
        // White space alone is no message: the box keeps it.
        if (!parvelle::HasWords(text)) return 0;
        SetWindowTextA(box, "");
        if (control) {
            control->AddMessage(kInputTitles[inputCounter], text.c_str(), inputCounter);
            inputCounter = (inputCounter + 1) % 4;
            parvelle::UpdateFindCount();
            // The list follows others' messages only at its end; what the
            // user sent himself he always sees.
            control->ScrollToBottom();
        }
        return 0;
    }
    // Tab moves the focus (MoveFocusOnTab); Ctrl+Tab types the tab instead,
    // as in a dialog's multi-line box.
    if (message == WM_KEYDOWN && wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0)
        return CallWindowProcA(inputBoxOwnProc, box, WM_CHAR, '\t', lParam);
    if (message == WM_CHAR && dropLineFeed) {
        dropLineFeed = false;
        if (wParam == '\n') return 0;
    }
    return CallWindowProcA(inputBoxOwnProc, box, message, wParam, lParam);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_SIZE:
        OnSize(wParam, lParam);
        // Restored after it took the focus while minimised.
        if (wParam != SIZE_MINIMIZED && GetFocus() == window) GiveFocusBack(window);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(window, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        // Which child had the focus, for when the main window gets it back,
        // as a dialog does. Restored from minimised it is activated again,
        // while the focus may still be its own.
        if (LOWORD(wParam) == WA_INACTIVE) {
            RememberFocus(GetFocus());
            break;
        }
        if (!HIWORD(wParam) && GiveFocusBack(window)) return 0;
        break;
    case WM_SETFOCUS:
        RememberFocus(reinterpret_cast<HWND>(wParam));
        GiveFocusBack(window);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_ABOUT:
            DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_ABOUTBOX), window, AboutDlgProc, 0);
            return 0;
        case IDM_EXIT:
            DestroyWindow(window);
            return 0;
        case IDM_SELECTCHARACTERS:
            // A drag selects characters, as in a text view, or whole words.
            if (control) {
                const bool characters = control->selectionUnit != ListMsgsSelect::Characters;
                control->selectionUnit = characters ? ListMsgsSelect::Characters : ListMsgsSelect::Words;
                CheckMenuItem(GetMenu(window), IDM_SELECTCHARACTERS, characters ? MF_CHECKED : MF_UNCHECKED);
            }
            return 0;
        case IDM_COPYMARKUP:
            // A copy holds the markup source, or the text as it reads.
            if (control) {
                control->copyMarkup = !control->copyMarkup;
                CheckMenuItem(GetMenu(window), IDM_COPYMARKUP, control->copyMarkup ? MF_CHECKED : MF_UNCHECKED);
            }
            return 0;
        case IDM_ADDMESSAGE:
            // A message from someone else: shown only if the reader is at the end.
            if (control) {
                control->AddMessage("I co z tym?", "To jest wiadomość", menuCounter);
                menuCounter = (menuCounter + 1) % 5;
                parvelle::UpdateFindCount();
            }
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN:
        if (control) control->OnKeyDown(wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (control) control->ScrollByWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lParam) == inputBox) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetInputBoxFont(inputBox, dc);
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, 0x00000000);
            SetTextColor(dc, 0x0000FFFF);
            if (!inputBoxBrush) inputBoxBrush = CreateSolidBrush(0x00000000);
            return reinterpret_cast<LRESULT>(inputBoxBrush);
        }
        return 0;
    case WM_PAINT: {
        // The control and the input box cover the client area.
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        OnDestroy(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
