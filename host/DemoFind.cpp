// The Parvelle demo's find bar: its window and children, its font at the
// window's DPI, the search as the user types and the count it shows.
#include "DemoFind.h"

#include <string>

#include "DemoFindLayout.h"
#include "ListMsgs.h"
#include "resource.h"

namespace parvelle {
namespace {

// Sizes at 96 DPI, grown with the window's DPI.
constexpr int kBaseDpi = 96;
constexpr int kFontHeight = 13;
constexpr int kBoxPadding = 1;
constexpr int kMargin = 3;
constexpr int kGap = 4;
// A box that is not yet laid out still has its frame to measure.
constexpr int kFirstBoxSize = 100;

const char kBarClass[] = "ParvelleFindBar";
const char kLabel[] = "Szukaj:";

struct Bar {
    HWND window = nullptr;
    HWND label = nullptr;
    HWND box = nullptr;
    HWND count = nullptr;
    WNDPROC boxOwnProc = nullptr;
    HFONT font = nullptr;
    UINT dpi = kBaseDpi;
    cListMsgs* list = nullptr;
    FindBarHost host = {};
    // Where Esc sends the focus: the input box or the list, whichever had
    // it before the bar's box.
    HWND back = nullptr;
    bool open = false;
    // The box holds a text, and `found` is what searching for it gave.
    bool searching = false;
    int found = 0;
    FindBarMetrics metrics = {};
};

Bar bar;

int Scaled(int pixels) { return MulDiv(pixels, static_cast<int>(bar.dpi), kBaseDpi); }

HFONT CreateBarFont() {
    return CreateFontA(Scaled(kFontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_OUTLINE_PRECIS, 0, 0, 0, "Tahoma");
}

std::string TextOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(window, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
}

void Place() {
    if (!bar.window) return;
    RECT client = {};
    GetClientRect(bar.window, &client);
    const FindBarPlaces p = PlaceFindBar(bar.metrics, client.right);
    const struct {
        HWND window;
        const RECT& at;
    } children[] = {{bar.label, p.label}, {bar.box, p.box}, {bar.count, p.count}};
    for (const auto& child : children)
        MoveWindow(child.window, child.at.left, child.at.top, child.at.right - child.at.left,
                   child.at.bottom - child.at.top, TRUE);
}

// Room for counts of up to three digits, so that the box keeps its width
// while the count changes in a log of the usual size; a longer one widens it.
void Measure() {
    HDC dc = GetDC(bar.window);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, bar.font ? static_cast<HGDIOBJ>(bar.font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    FindBarMetrics& m = bar.metrics;
    m.textHeight = tm.tmHeight;
    m.labelWidth = TextWidth(dc, kLabel);
    const int room = TextWidth(dc, FindCountText(true, 0, 999, 999));
    const int now = TextWidth(dc, TextOf(bar.count));
    m.countWidth = now > room ? now : room;
    SelectObject(dc, old);
    ReleaseDC(bar.window, dc);
    RECT outer = {};
    RECT inner = {};
    GetWindowRect(bar.box, &outer);
    GetClientRect(bar.box, &inner);
    // Squeezed below its frame, the box's client shows no frame to measure.
    if (inner.bottom > 0) m.boxFrame = (outer.bottom - outer.top) - inner.bottom;
    m.boxPadding = Scaled(kBoxPadding);
    m.margin = Scaled(kMargin);
    m.gap = Scaled(kGap);
}

void ShowCount() {
    if (!bar.list) return;
    const std::string text = FindCountText(bar.searching, bar.found, bar.list->FindCurrent(), bar.list->FindCount());
    if (text == TextOf(bar.count)) return;
    SetWindowTextA(bar.count, text.c_str());
    const int kept = bar.metrics.countWidth;
    Measure();
    if (bar.metrics.countWidth != kept) Place();
}

// Each change of the box's text searches anew, and shows the first match
// at or after the top of the view.
void Search() {
    if (!bar.list) return;
    const std::string text = TextOf(bar.box);
    bar.searching = !text.empty();
    if (bar.searching) {
        bar.found = bar.list->FindAll(text, 0);
        if (bar.found > 0) bar.list->FindNext(true);
    } else {
        bar.found = 0;
        bar.list->ClearFind();
    }
    ShowCount();
}

void CloseFindBar() {
    if (!bar.open) return;
    bar.open = false;
    if (bar.list) bar.list->ClearFind();
    bar.found = 0;
    // The focus leaves first: a hidden window that has it would hand it to
    // the main window.
    if (bar.host.focusBack) bar.host.focusBack(bar.back);
    ShowWindow(bar.window, SW_HIDE);
    if (bar.host.layOut) bar.host.layOut();
}

// A sibling of the bar: the input box or the list.
bool OutsideBar(HWND window) {
    return window && window != bar.window && GetParent(window) == GetParent(bar.window);
}

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        if (OutsideBar(reinterpret_cast<HWND>(wParam))) bar.back = reinterpret_cast<HWND>(wParam);
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
            StepFind(GetKeyState(VK_SHIFT) >= 0);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            CloseFindBar();
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters of the keys above: a one-line box beeps at them.
        if (wParam == '\r' || wParam == '\n' || wParam == 0x1B) return 0;
        break;
    }
    return CallWindowProcA(bar.boxOwnProc, box, message, wParam, lParam);
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == bar.box && bar.box && HIWORD(wParam) == EN_CHANGE) {
            Search();
            return 0;
        }
        break;
    case WM_SIZE:
        Place();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterBarClass(HINSTANCE instance) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExA(instance, kBarClass, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BarProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kBarClass;
    return RegisterClassExA(&wc) != 0;
}

HWND Child(DWORD exStyle, const char* windowClass, const char* text, DWORD style, int size, int id) {
    return CreateWindowExA(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, size, size,
                           bar.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(bar.window, GWLP_HINSTANCE)),
                           nullptr);
}

void SetFonts(BOOL redraw) {
    for (HWND child : {bar.label, bar.box, bar.count})
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(bar.font), redraw);
}

} // namespace

bool CreateFindBar(HWND parent, cListMsgs* list, UINT dpi, const FindBarHost& host) {
    DestroyFindBar();
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    if (!RegisterBarClass(instance)) return false;
    bar.dpi = dpi ? dpi : kBaseDpi;
    bar.list = list;
    bar.host = host;
    bar.window = CreateWindowExA(WS_EX_CONTROLPARENT, kBarClass, "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_FINDBAR)),
                                 instance, nullptr);
    if (!bar.window) return false;
    // The label comes before the box: a screen reader names the box by it.
    bar.label = Child(0, "Static", kLabel, SS_LEFT | SS_NOPREFIX, 0, IDC_FINDLABEL);
    bar.box = Child(WS_EX_CLIENTEDGE, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, kFirstBoxSize, IDC_FINDBOX);
    bar.count = Child(0, "Static", "", SS_LEFT | SS_NOPREFIX, 0, IDC_FINDCOUNT);
    if (!bar.label || !bar.box || !bar.count) {
        DestroyFindBar();
        return false;
    }
    bar.boxOwnProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(bar.box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoxProc)));
    bar.font = CreateBarFont();
    if (bar.font) SetFonts(FALSE);
    Measure();
    return true;
}

void DestroyFindBar() {
    // Its windows go before the font they draw with.
    if (bar.window) DestroyWindow(bar.window);
    if (bar.font) DeleteObject(bar.font);
    bar = Bar();
}

bool FindBarOpen() { return bar.open; }

HWND FindBarBox() { return bar.box; }

int FindBarHeight() { return bar.window ? FindBarHeight(bar.metrics) : 0; }

void MoveFindBar(int left, int top, int width, int height) {
    if (bar.window) MoveWindow(bar.window, left, top, width, height, TRUE);
}

void SetFindBarDpi(UINT dpi) {
    if (!bar.window) return;
    bar.dpi = dpi ? dpi : kBaseDpi;
    HFONT font = CreateBarFont();
    if (font) {
        HFONT old = bar.font;
        bar.font = font;
        SetFonts(TRUE);
        if (old) DeleteObject(old);
    }
    Measure();
    Place();
}

void OpenFindBar(HWND from) {
    if (!bar.window) return;
    if (OutsideBar(from)) bar.back = from;
    const bool wasOpen = bar.open;
    if (!wasOpen) {
        bar.open = true;
        if (bar.host.layOut) bar.host.layOut();
        ShowWindow(bar.window, SW_SHOW);
    }
    SetFocus(bar.box);
    SendMessageA(bar.box, EM_SETSEL, 0, -1);
    // Opened again over the text it was closed with: that search again.
    if (!wasOpen) Search();
}

void StepFind(bool forward) {
    if (!bar.open || !bar.list || !bar.searching || bar.found < 0) return;
    if (bar.list->FindCount() > 0) bar.list->FindNext(forward);
    ShowCount();
}

void UpdateFindCount() {
    if (bar.open && bar.searching && bar.found >= 0) ShowCount();
}

} // namespace parvelle
