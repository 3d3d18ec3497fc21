// The smallest useful host of the ListMsgs control: a window with the control
// over its client area, one style, one emoticon drawn by a function, and a
// link that shows its target.
//
//   ListMsgsExample.exe              opens the window
//   ListMsgsExample.exe --selftest   builds the window unseen, checks the
//                                    control, closes it; exit code 0 when fine
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ListMsgs.h"

namespace {

constexpr unsigned kPictureFace = 0;
constexpr unsigned kPictureBadge = 1;

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
cListMsgs* control = nullptr;

struct Sample {
    const char* title;
    const char* body;
};

const Sample kSamples[] = {
    {"Ann", "Hello! This is the <b>ListMsgs</b> control <smile>"},
    {"Bob", "Text can be <b>bold</b>, <i>italic</i>, <u>underlined</u> or "
            "<col c00000>red</col>.\nA new line, and     spaces kept as typed."},
    {"Ann", "Click <a https://example.com/listmsgs>this link</a>: the host is told its target."},
    {"Bob", "Drag over the messages to select them, then Ctrl+C or the right button copies "
            "them. <smile>"},
};

// Draws the host's pictures: 0 a face that blinks (two frames), 1 a small
// round badge used as the style's icon.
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
        if (frame == 0) { // eyes open
            Rectangle(dc, leftEye, eyeY, leftEye + 2, eyeY + 3);
            Rectangle(dc, rightEye, eyeY, rightEye + 2, eyeY + 3);
        } else { // closed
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

// The control calls this when a link is clicked; the string lives only
// during the call.
// The context is the window that owns the list: a host with several lists
// (chat tabs) tells them apart by it, or by the control passed along.
void ShowLink(void* context, cListMsgs*, const std::string& target) {
    MessageBoxA(static_cast<HWND>(context), target.c_str(), "Link", MB_OK | MB_ICONINFORMATION);
}

LOGFONTA MakeFont(int height, int weight) {
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    return font;
}

// The host's calls, in their order: colours and separator, the link callback,
// the emoticons, the styles, then the messages (a message's style and
// emoticons must exist before it is added).
void SetUpControl(cListMsgs& list) {
    list.SetBackgroundColor(RGB(0xF0, 0xF0, 0xF0));
    list.SetSeparator(1, RGB(0xC0, 0xC0, 0xC0));
    list.RedrawBackBuffer();
    list.linkContext = mainWindow;
    list.linkCallbackEx = ShowLink;
    // The host ends its own message loop: a list closed on its own (a tab,
    // a panel) must not end the program.
    list.postQuitOnDestroy = false;

    list.RegisterEmoticon("smile", DrawPicture, kPictureFace, 2, 16, 16);

    const LOGFONTA titleFont = MakeFont(15, FW_BOLD);
    const LOGFONTA timeFont = MakeFont(10, FW_NORMAL);
    const LOGFONTA bodyFont = MakeFont(13, FW_NORMAL);
    cMsgStyle* style = list.GetStyle(list.AddStyle());
    style->SetBackground(RGB(0xFF, 0xFF, 0xFF));
    style->SetFrame(1, RGB(0x90, 0xA0, 0xC0));
    style->SetMargins(4, 3, 4, 3);
    style->SetGap(3);
    style->SetTitleFont(&titleFont, RGB(0x20, 0x40, 0x90));
    style->SetTimeFont(&timeFont, RGB(0x70, 0x70, 0x70));
    style->SetTextFonts(&bodyFont, RGB(0x00, 0x00, 0x00));
    style->SetLinkColor(RGB(0x00, 0x00, 0xFF));
    style->SetIcon(DrawPicture, kPictureBadge);

    for (const Sample& s : kSamples) list.AddMessage(s.title, s.body, 0);
    // A reader up the list stays there while messages come; a badge counts them.
    list.follow = ListMsgsFollow::AtEnd;
    list.showNewBelow = true;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        mainWindow = window;
        try {
            control = new cListMsgs(window, appInstance);
        } catch (cError& error) {
            MessageBoxA(window, error.text, "ListMsgs", MB_ICONERROR);
            return -1;
        }
        SetUpControl(*control);
        return 0;
    case WM_SIZE:
        if (control && wParam != SIZE_MINIMIZED) {
            const bool atBottom = control->IsScrolledToBottom();
            RECT area = {0, 0, LOWORD(lParam), HIWORD(lParam)};
            control->Move(&area);
            if (atBottom) control->ScrollToBottom();
        }
        return 0;
    case WM_KEYDOWN:
        if (control) control->OnKeyDown(wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (control) control->ScrollByWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_DESTROY:
        delete control;
        control = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int Fail(const char* what) {
    std::fprintf(stderr, "selftest: %s\n", what);
    return 1;
}

// Checks what a host can see of the control it set up, then closes it.
int SelfTest() {
    if (!control) return Fail("no control");
    const int count = static_cast<int>(sizeof kSamples / sizeof kSamples[0]);
    if (static_cast<int>(control->messages.size()) != count) return Fail("message count");
    if (control->totalHeight <= 0) return Fail("the list has no height");

    // A narrower control wraps the bodies onto more lines.
    const int wideHeight = control->totalHeight;
    RECT narrow = {0, 0, 160, 300};
    control->Move(&narrow);
    if (control->totalHeight <= wideHeight) return Fail("no re-layout at a narrower width");

    // Read at its end, a list taller than the control shows the new end
    // when a message is added.
    control->ScrollToBottom();
    control->AddMessage("Ann", "One more <smile>", 0);
    if (static_cast<int>(control->messages.size()) != count + 1) return Fail("AddMessage");
    if (control->totalHeight <= narrow.bottom) return Fail("the list fits the narrow control");
    if (!control->IsScrolledToBottom()) return Fail("not at the end after adding");

    // Read from the top, the list stays put while a message comes in below
    // and while older history comes in above, with its own time stamp.
    control->ScrollTo(0);
    control->AddMessage("Bob", "Are you there?", 0);
    if (control->ScrollPosition() != 0 || control->NewBelow() != 1) return Fail("following at the end");
    const int firstTop = control->messages[0].top;
    const ListMsgsMessage older[] = {{"Ann", "Yesterday's news", 0, "[yesterday]"}};
    if (control->InsertMessages(0, older, 1) != 1) return Fail("InsertMessages");
    if (control->messages[0].time != "[yesterday]") return Fail("the inserted message's time");
    if (control->TopMessage() != 1 || control->ScrollPosition() != control->messages[1].top - firstTop)
        return Fail("the view moved when older history came in");
    control->ScrollToBottom();
    if (control->NewBelow() != 0) return Fail("new messages still counted at the end");

    // The list's window may go before its host; the program goes on.
    DestroyWindow(control->hwnd);
    MSG waiting;
    while (PeekMessageA(&waiting, nullptr, 0, 0, PM_REMOVE))
        if (waiting.message == WM_QUIT) return Fail("closing the list posted the quit message");

    DestroyWindow(mainWindow);
    const int exitCode = RunMessageLoop();
    if (control) return Fail("control not deleted");
    if (exitCode != 0) return Fail("message loop exit code");
    std::fprintf(stderr, "selftest: ok, %d messages\n", count + 3);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    appInstance = instance;
    const bool selfTest = commandLine && std::strstr(commandLine, "--selftest") != nullptr;

    RegisterWindowClass(instance);

    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ListMsgsExample";
    if (!RegisterClassExA(&wc)) return 1;

    HWND window = CreateWindowExA(0, "ListMsgsExample", "ListMsgs example", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 420, 360, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return selfTest ? Fail("window creation") : 1;

    if (selfTest) return SelfTest();

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return RunMessageLoop();
}
