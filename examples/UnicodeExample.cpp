// A Unicode host of the ListMsgs control: a wide-character main window with
// the control in UTF-8 mode over most of it, messages in many scripts and
// emoji, and a Unicode input box along the bottom whose text becomes a
// message on Ctrl+Enter.
//
//   ListMsgsUnicode.exe              opens the window
//   ListMsgsUnicode.exe --selftest   builds the window unseen, checks the
//                                    control, closes it; exit code 0 when fine
//
// It is per-monitor DPI-aware: it sizes its window, the input box and the
// box's font by its window's DPI, and passes WM_DPICHANGED on to the list,
// which scales itself.
//
// The sample texts are wide literals in this UTF-8 source: the compiler's
// narrow execution charset does not touch them. Every narrow literal is ASCII.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "ListMsgs.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// Sizes at 96 DPI, grown with the window's DPI.
constexpr int kBaseDpi = 96;
constexpr int kWindowWidth = 460;
constexpr int kWindowHeight = 640;
constexpr int kInputBoxHeight = 80;
constexpr int kInputFontHeight = 13;

// Styles: the two people chatting, and notices from the program.
constexpr int kStyleThem = 0;
constexpr int kStyleMe = 1;
constexpr int kStyleNotice = 2;

constexpr unsigned kPictureFace = 0;
constexpr unsigned kPictureNotice = 1;

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
HWND inputBox = nullptr;
WNDPROC inputBoxOwnProc = nullptr;
HFONT inputBoxFont = nullptr;
cListMsgs* control = nullptr;
// Set when Ctrl+Enter sent the text: the line feed TranslateMessage makes of
// that key is dropped, or it would be typed into the emptied box.
bool dropLineFeed = false;
// The main window's; WM_DPICHANGED tells when it changes.
UINT windowDpi = kBaseDpi;
// The child that had the focus last, the input box or the list: it gets it
// back when the main window is activated again.
HWND focusedChild = nullptr;

int Scaled(int pixels) { return MulDiv(pixels, static_cast<int>(windowDpi), kBaseDpi); }

// Looked up at run time: the functions are newer than some systems the
// program runs on. Through the generic function type, which every function
// type converts to.
template <typename Function> Function SystemFunction(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    if (!handle) handle = LoadLibraryW(module);
    FARPROC found = handle ? GetProcAddress(handle, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// What a manifest's dpiAwareness "PerMonitorV2, PerMonitor" asks for, done
// before the first window so that the example needs no resource file: the
// newest form the system knows.
void BecomePerMonitorDpiAware() {
    typedef BOOL(WINAPI * SetContextProc)(HANDLE);
    if (auto setContext = SystemFunction<SetContextProc>(L"user32.dll",
                                                         "SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE.
        for (INT_PTR context : {-4, -3})
            if (setContext(reinterpret_cast<HANDLE>(context))) return;
    }
    typedef HRESULT(WINAPI * SetAwarenessProc)(int);
    if (auto setAwareness = SystemFunction<SetAwarenessProc>(L"shcore.dll",
                                                             "SetProcessDpiAwareness"))
        if (SUCCEEDED(setAwareness(2))) return; // PROCESS_PER_MONITOR_DPI_AWARE
    SetProcessDPIAware();
}

// The DPI of the window (before Windows 10 1607, the screen's): 96 at 100 %.
UINT WindowDpi(HWND window) {
    typedef UINT(WINAPI * DpiForWindowProc)(HWND);
    static const auto dpiForWindow =
        SystemFunction<DpiForWindowProc>(L"user32.dll", "GetDpiForWindow");
    UINT dpi = dpiForWindow && window ? dpiForWindow(window) : 0;
    if (!dpi) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
            dpi = pixels > 0 ? static_cast<UINT>(pixels) : 0;
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi ? dpi : kBaseDpi;
}

HFONT CreateInputBoxFont() {
    return CreateFontW(Scaled(kInputFontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_OUTLINE_PRECIS, 0, 0, 0, L"Tahoma");
}

struct Sample {
    const wchar_t* title;
    const wchar_t* body;
    int style;
};

// No body ends with a closing tag: the self-test finds each one, as typed,
// in the copied text, and a copy leaves out markup after a message's last
// element.
const Sample kSamples[] = {
    {L"Informacja",
     L"Wiadomości w dowolnym piśmie: kontrolka pracuje w <b>UTF-8</b>. Napisz coś w polu "
     L"poniżej i wyślij Ctrl+Enter.",
     kStyleNotice},
    {L"Zosia", L"Cześć! Zażółć gęślą jaźń: <b>pogrubione</b>, <i>pochylone</i> i "
               L"<col c00000>czerwone</col> <uśmiech>",
     kStyleThem},
    {L"Олена", L"Привіт! <b>Дякую</b> за лист. Українські літери: ґ, є, і, ї.", kStyleMe},
    {L"Νίκος", L"Καλημέρα! Η <i>ελληνική</i> γραφή: αβγδε ΑΒΓΔΕ.", kStyleThem},
    {L"דוד", L"שלום! <b>מה שלומך</b> היום?", kStyleMe},
    {L"ليلى", L"مرحبا! كيف حالك اليوم؟", kStyleThem},
    // Right-to-left text around a number and a Latin word, and a Hebrew
    // phrase inside a Polish sentence: each part reads its own way.
    {L"דוד", L"יש לי 3 ספרים על Linux, ואתה?", kStyleMe},
    {L"Michał", L"Dawid napisał po hebrajsku <i>שלום עולם</i> i dodał: dziękuję!", kStyleThem},
    {L"さくら", L"こんにちは！<col 008000>ひらがな</col>、カタカナと漢字。", kStyleMe},
    {L"小明", L"你好，世界！今天天气很好，我们去<b>公园</b>吧。", kStyleThem},
    // A family joined by zero-width joiners, a thumb with a skin tone, the
    // Polish flag (two regional indicators), a heart with its emoji selector.
    {L"Ewa",
     L"Rodzina \U0001F468\u200D\U0001F469\u200D\U0001F467, kciuk \U0001F44D\U0001F3FD, "
     L"flaga \U0001F1F5\U0001F1F1, serce \u2764\uFE0F i buźka \U0001F600 <smile>",
     kStyleMe},
    {L"Łukasz", L"Zobacz <a https://pl.wikipedia.org/wiki/Łódź>Łódź w Wikipedii</a>, "
                L"adres ma polskie litery.",
     kStyleThem},
};
constexpr int kSampleCount = static_cast<int>(sizeof kSamples / sizeof kSamples[0]);

std::string Utf8(const wchar_t* text) {
    const int length = static_cast<int>(std::wcslen(text));
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8) {
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, &out[0], size);
    return out;
}

// 0 a face that blinks (two frames), 1 a blue badge, the notices' icon.
void DrawPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    const RECT r = *rect;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x60, 0x40, 0x00));
    HBRUSH fill = CreateSolidBrush(picture == kPictureFace ? RGB(0xFF, 0xD8, 0x20)
                                                           : RGB(0x30, 0x70, 0xD0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    if (picture == kPictureFace) {
        const int eyeY = r.top + h * 5 / 16;
        const int leftEye = r.left + w * 5 / 16;
        const int rightEye = r.left + w * 10 / 16;
        if (frame == 0) {
            Rectangle(dc, leftEye, eyeY, leftEye + 2, eyeY + 3);
            Rectangle(dc, rightEye, eyeY, rightEye + 2, eyeY + 3);
        } else {
            MoveToEx(dc, leftEye - 1, eyeY + 1, nullptr);
            LineTo(dc, leftEye + 3, eyeY + 1);
            MoveToEx(dc, rightEye - 1, eyeY + 1, nullptr);
            LineTo(dc, rightEye + 3, eyeY + 1);
        }
        Arc(dc, r.left + w / 4, r.top + h / 4, r.right - w / 4, r.bottom - h / 5, r.left,
            r.top + h * 9 / 16, r.right, r.top + h * 9 / 16);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(pen);
}

// Link targets are UTF-8, like every text of the control in this mode.
void ShowLink(void* context, cListMsgs*, const std::string& target) {
    MessageBoxW(static_cast<HWND>(context), Wide(target).c_str(), L"Link",
                MB_OK | MB_ICONINFORMATION);
}

LOGFONTA MakeFont(int height, int weight) {
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    return font;
}

struct StyleLook {
    COLORREF background;
    int frameWidth;
    COLORREF frameColor;
    int marginX, marginY;
    COLORREF titleColor;
    COLORREF textColor;
    bool icon;
};

// The colours of the demo's two chatting people and of its notices.
const StyleLook kStyles[] = {
    {0x00E5FFFF, 0, 0x000093FF, 4, 3, 0x000069C7, 0x00003593, false},
    {0x00FFF3E3, 0, 0x00B55408, 4, 3, 0x00B55408, 0x00B55408, false},
    {0x00FAFAFA, 1, 0x00C0C0C0, 6, 4, 0x00000000, 0x00000000, true},
};

void SetUpControl(cListMsgs& list) {
    // Before any message: the encoding cannot change once there is one.
    list.SetTextEncoding(CP_UTF8);
    list.SetBackgroundColor(0x00B7F5FF);
    list.SetSeparator(1, 0x00000000);
    list.RedrawBackBuffer();
    list.linkContext = mainWindow;
    list.linkCallbackEx = ShowLink;
    // The main window posts the quit message once it has let go of the list
    // and the input box.
    list.postQuitOnDestroy = false;

    // Emoticon names are UTF-8 as well.
    list.RegisterEmoticon("smile", DrawPicture, kPictureFace, 2, 16, 16);
    list.RegisterEmoticon(Utf8(L"uśmiech"), DrawPicture, kPictureFace, 2, 16, 16);

    const LOGFONTA titleFont = MakeFont(15, FW_BOLD);
    const LOGFONTA timeFont = MakeFont(10, FW_NORMAL);
    const LOGFONTA bodyFont = MakeFont(13, FW_NORMAL);
    for (const StyleLook& s : kStyles) {
        cMsgStyle* style = list.GetStyle(list.AddStyle());
        // The background goes first: a frame of width 0 takes its colour.
        style->SetBackground(s.background);
        style->SetFrame(s.frameWidth, s.frameColor);
        style->SetMargins(s.marginX, s.marginY, s.marginX, s.marginY);
        style->SetGap(3);
        style->SetTitleFont(&titleFont, s.titleColor);
        style->SetTimeFont(&timeFont, 0x00646464);
        style->SetTextFonts(&bodyFont, s.textColor);
        if (s.icon) style->SetIcon(DrawPicture, kPictureNotice);
    }

    for (const Sample& s : kSamples) list.AddMessageW(s.title, s.body, s.style);
}

// True when `text` holds more than white space (Unicode's White_Space,
// which the box's line breaks and tabs are part of): nothing else is worth
// a message.
bool HasWords(const std::wstring& text) {
    for (wchar_t c : text) {
        const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
                           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
                           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        if (!space) return true;
    }
    return false;
}

// The input box's text becomes a message, and the box is emptied. Returns
// what AddMessageW did, or -1 when there is no list or nothing but white
// space to send; the box then keeps what it holds.
int SendTypedText() {
    const int length = GetWindowTextLengthW(inputBox);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(inputBox, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    if (!control || !HasWords(text)) return -1;
    SetWindowTextW(inputBox, L"");
    return control->AddMessageW(L"Ja", text.c_str(), kStyleMe);
}

LRESULT CALLBACK InputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0) {
        SendTypedText();
        dropLineFeed = true;
        return 0;
    }
    if (message == WM_CHAR && dropLineFeed) {
        dropLineFeed = false;
        if (wParam == '\n') return 0;
    }
    return CallWindowProcW(inputBoxOwnProc, box, message, wParam, lParam);
}

bool OnCreate(HWND window) {
    mainWindow = window;
    windowDpi = WindowDpi(window);
    try {
        control = new cListMsgs(window, appInstance);
    } catch (cError& error) {
        MessageBoxA(window, error.text, "ListMsgs", MB_ICONERROR);
        return false;
    }
    inputBox = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN |
                                   ES_AUTOVSCROLL,
                               0, 0, 0, 0, window, nullptr, appInstance, nullptr);
    if (!inputBox) return false;
    inputBoxOwnProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(inputBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputBoxProc)));
    inputBoxFont = CreateInputBoxFont();
    if (inputBoxFont) SendMessageW(inputBox, WM_SETFONT, reinterpret_cast<WPARAM>(inputBoxFont), 0);
    SetUpControl(*control);
    return true;
}

void OnSize(int width, int height) {
    if (!control) return;
    const int boxHeight = Scaled(kInputBoxHeight);
    const int listHeight = height > boxHeight ? height - boxHeight : 0;
    const bool atBottom = control->IsScrolledToBottom();
    RECT listRect = {0, 0, width, listHeight};
    control->Move(&listRect);
    MoveWindow(inputBox, 0, listHeight, width, height - listHeight, TRUE);
    if (atBottom) control->ScrollToBottom();
}

void OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    windowDpi = HIWORD(wParam) ? HIWORD(wParam) : kBaseDpi;
    const bool atBottom = control && control->IsScrolledToBottom();
    if (inputBox) {
        HFONT font = CreateInputBoxFont();
        if (font) {
            SendMessageW(inputBox, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            if (inputBoxFont) DeleteObject(inputBoxFont);
            inputBoxFont = font;
        }
    }
    // The list takes its new scale before its new size, so that it lays its
    // messages out once.
    if (control) SendMessageW(control->hwnd, WM_DPICHANGED, wParam, lParam);
    RECT before = {};
    GetClientRect(window, &before);
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (suggested)
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (!control || IsIconic(window)) return;
    // A client of the same size gets no WM_SIZE, and the box would keep its
    // old height.
    RECT client = {};
    GetClientRect(window, &client);
    if (client.right == before.right && client.bottom == before.bottom)
        OnSize(client.right, client.bottom);
    if (atBottom) control->ScrollToBottom();
}

void RememberFocus(HWND window) {
    if (window && (window == inputBox || (control && window == control->hwnd)))
        focusedChild = window;
}

// Typed text goes nowhere in the main window: it gives the focus to the
// child that had it, at first the input box. A minimised window's children
// cannot take it (activated while minimised, the main window keeps it): it
// is given on once the window is restored. True when a child got it.
bool GiveFocusBack(HWND window) {
    if (IsIconic(window)) return false;
    HWND target = focusedChild ? focusedChild : inputBox;
    if (!target) return false;
    SetFocus(target);
    return GetFocus() == target;
}

void OnDestroy() {
    focusedChild = nullptr;
    if (inputBox && inputBoxOwnProc)
        SetWindowLongPtrW(inputBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inputBoxOwnProc));
    // The box lets go of its font before the font goes.
    if (inputBox) SendMessageW(inputBox, WM_SETFONT, 0, FALSE);
    if (inputBoxFont) DeleteObject(inputBoxFont);
    inputBoxFont = nullptr;
    inputBox = nullptr;
    delete control;
    control = nullptr;
    PostQuitMessage(0);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(window) ? 0 : -1;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) return 0;
        OnSize(LOWORD(lParam), HIWORD(lParam));
        // Restored after it took the focus while minimised.
        if (GetFocus() == window) GiveFocusBack(window);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(window, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        // As a dialog does: the child that had the focus gets it back.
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
    case WM_MOUSEWHEEL:
        if (control) control->ScrollByWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int Fail(const char* what) {
    std::fprintf(stderr, "selftest: %s\n", what);
    return 1;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// True when the last message of the selection `copied` is `title` and `body`:
// "title [hh:mm]", a line end (LF, or CR LF as on the clipboard), then the
// body as the text ends.
bool EndsWithMessage(std::wstring copied, const std::wstring& title, const std::wstring& body) {
    copied.erase(std::remove(copied.begin(), copied.end(), L'\r'), copied.end());
    const std::wstring tail = L"]\n" + body;
    const size_t headerLength = title.size() + 2 + 5; // "title [hh:mm"
    if (copied.size() < headerLength + tail.size()) return false;
    const size_t header = copied.size() - tail.size() - headerLength;
    return copied.compare(copied.size() - tail.size(), tail.size(), tail) == 0 &&
           copied.compare(header, title.size() + 2, title + L" [") == 0;
}

int SelfTest() {
    // The compiler read this file as UTF-8 and stored the wide literals as UTF-16.
    const wchar_t letters[] = L"ł😀";
    if (letters[0] != 0x0142 || letters[1] != 0xD83D || letters[2] != 0xDE00)
        return Fail("wide literals are not UTF-16 of the UTF-8 source");

    if (!control || !inputBox) return Fail("no control or input box");
    if (control->TextEncoding() != CP_UTF8) return Fail("the control is not in UTF-8 mode");
    if (control->SetTextEncoding(CP_ACP) != -1 || control->TextEncoding() != CP_UTF8)
        return Fail("the encoding changed with messages in the list");
    if (static_cast<int>(control->messages.size()) != kSampleCount) return Fail("message count");
    if (control->totalHeight <= 0) return Fail("the list has no height");
    // Hebrew and Arabic bodies read from the right, the Polish one from the left.
    for (int i = 0; i < kSampleCount; ++i) {
        const wchar_t first = kSamples[i].body[0];
        const int expected = (first >= 0x0590 && first <= 0x06FF) ? 1 : 0;
        if (control->messages[static_cast<size_t>(i)].Direction() != expected)
            return Fail("a message's direction is not its first letter's");
    }

    // Every sample comes back as it was added, markup and all.
    control->SelectAll();
    std::wstring copied;
    if (control->GetSelectedTextW(copied) != 0) return Fail("GetSelectedTextW");
    for (const Sample& s : kSamples)
        if (!Contains(copied, s.title) || !Contains(copied, s.body))
            return Fail("a sample does not come back from the selection");

    // Ctrl+Enter in a box of nothing but white space sends nothing and
    // leaves the box as it is.
    const wchar_t* const blanks[] = {L"", L" ", L"   ", L" \t\r\n ", L"\r\n\r\n",
                                     L"\u00A0\u2003\u3000"};
    for (const wchar_t* blank : blanks) {
        SetWindowTextW(inputBox, blank);
        if (SendTypedText() != -1) return Fail("white space alone was sent");
        if (static_cast<int>(control->messages.size()) != kSampleCount)
            return Fail("white space alone added a message");
        if (GetWindowTextLengthW(inputBox) != static_cast<int>(std::wcslen(blank)))
            return Fail("the box of white space was changed");
    }

    // Text typed into the input box, through AddMessageW and back.
    const std::wstring typed =
        L"Ünïcödé: ζ, я, ש, ع, 字, \U0001F469\u200D\U0001F4BB <b>z pola</b> <smile>";
    const int heightBefore = control->totalHeight;
    SetWindowTextW(inputBox, typed.c_str());
    if (SendTypedText() != 0) return Fail("AddMessageW of the typed text");
    if (GetWindowTextLengthW(inputBox) != 0) return Fail("the input box was not emptied");
    if (static_cast<int>(control->messages.size()) != kSampleCount + 1)
        return Fail("the typed text was not added");
    control->SelectAll();
    if (control->GetSelectedTextW(copied) != 0) return Fail("GetSelectedTextW after typing");
    if (!EndsWithMessage(copied, L"Ja", typed)) return Fail("the typed text did not round-trip");
    if (control->totalHeight <= heightBefore) return Fail("the typed message takes no room");

    DestroyWindow(mainWindow);
    const int exitCode = RunMessageLoop();
    if (control) return Fail("control not deleted");
    if (exitCode != 0) return Fail("message loop exit code");
    std::fprintf(stderr, "selftest: ok, %d messages in UTF-8\n", kSampleCount + 1);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    appInstance = instance;
    const bool selfTest = std::wcsstr(GetCommandLineW(), L"--selftest") != nullptr;
    BecomePerMonitorDpiAware();

    RegisterWindowClass(instance);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"ListMsgsUnicode";
    if (!RegisterClassExW(&wc)) return selfTest ? Fail("window class") : 1;

    HWND window = CreateWindowExW(0, L"ListMsgsUnicode", L"ListMsgs Unicode",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return selfTest ? Fail("window creation") : 1;
    // Its DPI is known once it is made, on its screen.
    if (windowDpi != kBaseDpi)
        SetWindowPos(window, nullptr, 0, 0, Scaled(kWindowWidth), Scaled(kWindowHeight),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    if (selfTest) return SelfTest();

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    SetFocus(inputBox);
    return RunMessageLoop();
}
