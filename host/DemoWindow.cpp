// The Parvelle demo's main window: the ListMsgs control over the client area,
// the input box along the bottom, the styles, emoticons and sample messages,
// and the two functions the control calls back.
#include <windows.h>

#include <cmath>
#include <string>

#include "Demo.h"
#include "ListMsgs.h"
#include "resource.h"

namespace {

// The input box always takes the bottom of the client area.
constexpr int kInputBoxHeight = 100;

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

const char* const kInputTitles[] = {"zero", "jeden", "dwa", "trzy"};

// Picture numbers of the styles' icons.
constexpr unsigned kPictureError = 100;
constexpr unsigned kPictureInformation = 101;
constexpr unsigned kPictureWarning = 102;

struct Emoticon {
    const char* name;
    int picture;
    int frames;
    int width;
    int height;
};

const Emoticon kEmoticons[] = {
    {"smile", 0, 7, 32, 32},     {"sad", 1, 1, 16, 16},   {"crazy", 2, 7, 16, 16},
    {"ohh", 3, 1, 16, 16},       {"hardsmile", 4, 7, 16, 16},
    {"hihi", 4, 7, 32, 32},      {"tooth", 5, 1, 48, 48}, {"wow", 6, 16, 32, 32},
};

struct Style {
    COLORREF background;
    int frameWidth;
    COLORREF frameColor;
    int marginLeft, marginTop, marginRight, marginBottom;
    int gap;
    COLORREF titleColor;
    COLORREF textColor;
    COLORREF timeColor;
    int icon; // -1: none
    bool redSelection; // also red selection and links
};

// 0 error, 1 information, 2 warning, 3 and 4 the two chatting people.
const Style kStyles[] = {
    {0x008FC3FF, 6, 0x000000FF, 4, 0, 4, 3, 4, 0x000000FF, 0x0000008C, 0x00505050, kPictureError,
     true},
    {0x00FAFAFA, 0, 0x00000000, 6, 4, 6, 4, 3, 0x00000000, 0x00000000, 0x00505050,
     kPictureInformation, false},
    {0x00D5FFFF, 1, 0x00505050, 4, 2, 4, 4, 3, 0x00000000, 0x00000000, 0x00505050,
     kPictureWarning, false},
    {0x00E5FFFF, 0, 0x000093FF, 4, 3, 4, 3, 3, 0x000069C7, 0x00003593, 0x00646464, -1, false},
    {0x00FFF3E3, 0, 0x00B55408, 4, 3, 4, 3, 3, 0x00B55408, 0x00B55408, 0x00646464, -1, false},
};

struct Sample {
    const char* title;
    const char* body;
    int style;
};

// Each one shows off a feature of the markup.
const Sample kSamples[] = {
    {"Zosia:", "Cześć! Widzisz to jest okienko do wyświetlania komunikatów <smile>", 3},
    {"Michał:", "No wyświetlają się! <tooth>", 4},
    {"Michał", "I nawet działają ikonki <smile><sad> w wiadomościach <hardsmile>", 4},
    {"Zosia", "Hej a wiedziałeś, że można przewijać okno klawiaturą?", 3},
    {"Michał",
     "No tak <smile> Działa PageUp, PageDown, Home, End i strzałki w górę i w dół!!!! <smile>", 4},
    {"Uwaga!",
     "W oknie możliwe jest <crazy> zaznaczenie kilku pozycji (przeciągając myszą z naciśniętym "
     "klawiszem)",
     2},
    {"Informacja",
     "Zaznaczenie można skopiować do schowka przy pomocy menu pod prawym klawiszem myszy", 1},
    {"Uwaga!", "Działa też kombinacja klawiszy [Ctrl][C] <ohh>", 2},
    {"BŁĄD!", "Od tego miejsca znajdują się wiadomości testowe", 0},
    {"inny test",
     "To jest przykład wiadomości składającej sie z kilku wierszy\nBo to jest dość ważne żeby "
     "tekst był wypisywany prawidłowo gdy jest wielowierszowy <sad>\nI co z tego?",
     1},
    {"działa?", "To jest jakaś <sad> wiadomość", 2},
    {"UWAGA!", "Wystąpił błąd! <sad>\nWyświetl <a err43434>szczegóły</a> dotyczące błędu.", 0},
    {"długaśny", "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów", 1},
    {"jest ok!",
     "czy wszystkie znaczniki <html> są zamieniane na ikonki? Bo nie powinny <smile>", 2},
    {"długaśny z ikonkami?",
     "toJestJakaś<smile>StrasznieDługaWiadomośćDoTestowania<sad>PrzecinaniaWyrazów", 2},
    {"długaśny z ikonkami?", "toJestJakaśStrasznieDługaWiadomośćDoTestowania<sad>PrzecinaniaWyrazów",
     1},
    {"długaśny", "toJestJakaśStrasznieDługaWiadomośćDoTestowania PrzecinaniaWyrazów", 1},
    {"spacje",
     "Ciekawy     jestem  <crazy>   jak         sie  zachowuje                wiadomość     z   "
     "ogromną      ilością      spacji",
     2},
    {"tabulatory", "A czy\tto coś obsługuje <wow> tabulatory?", 1},
    {"Formatowanie",
     "zwykły | <b>pogrubiony</b> | <i>pochylony</i> | <u>podkreślony</u> | <b><i>pogrubiony i "
     "pochylony</i> | <u>pogrubiony i podkreślony | <i>pogrubiony, pochylony i podkreślony</b> | "
     "pochylony i podkreślony</i></u> | To Działa!!!",
     1},
    {"Kolorki?",
     "zaczynamy test <col ff0000> kolorowy <col 00c000> hihi.</col> I jest ok? <crazy></col> no "
     "widze <col 0000d0>że</col> działa",
     1},
    {"haha", "Wystarczy tych <hihi> testów", 2},
    {"DO GÓRY!", "ZAPRASZAM DO ZWIEDZANIA OD SAMEJ GÓRY", 0},
    {"Zaznaczanie",
     "To jest wiadomość służąca do testowania zaznaczania tekstu. W tej wersji po raz pierwszy "
     "wprowadzony został system precyzyjnego zaznaczania tekstu <smile>",
     1},
    {"Odnośnik",
     "No to zobaczmy czy działają odnośniki <a http://www.example.com/parvelle>tutaj</a>. Czy to "
     "działa?",
     1},
};

LOGFONTA MakeFont(int height, int weight) {
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    return font;
}

void DrawIconAt(HDC dc, HICON icon, int x, int y, int width, int height) {
    DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

void Stretched(HDC dc, const RECT* rect, HICON icon) {
    DrawIconAt(dc, icon, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void SetUpControl(cListMsgs& list) {
    const LOGFONTA headerFont = MakeFont(15, 700);
    const LOGFONTA timeFont = MakeFont(10, 400);
    const LOGFONTA bodyFont = MakeFont(13, 400);

    list.SetBackgroundColor(0x00B7F5FF);
    list.SetSeparator(1, 0x00000000);
    list.RedrawBackBuffer();
    list.linkCallback = ShowLinkTarget;

    for (const Emoticon& e : kEmoticons)
        list.RegisterEmoticon(e.name, DrawPicture, e.picture, e.frames, e.width, e.height);

    for (const Style& s : kStyles) {
        cMsgStyle* style = list.GetStyle(list.AddStyle());
        // The background goes first: a frame of width 0 takes its colour.
        style->SetBackground(s.background);
        style->SetFrame(s.frameWidth, s.frameColor);
        style->SetMargins(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom);
        style->SetGap(s.gap);
        style->SetTitleFont(&headerFont, s.titleColor);
        style->SetTextFonts(&bodyFont, s.textColor);
        style->SetTimeFont(&timeFont, s.timeColor);
        if (s.icon >= 0) style->SetIcon(DrawPicture, s.icon);
        if (s.redSelection) {
            style->SetSelectionColors(0x00FFFFFF, 0x005050FF);
            style->SetLinkColor(0x000000FF);
        }
    }

    for (const Sample& m : kSamples) list.AddMessage(m.title, m.body, m.style);
}

void OnCreate(HWND window) {
    menuCounter = 0;
    try {
        control = new cListMsgs(window, appInstance);
    } catch (cError& error) {
        control = nullptr;
        MessageBoxA(window, error.text, "Błąd", MB_ICONERROR);
    }

    inputBox = CreateWindowExA(0, "Edit", "",
                               WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | ES_MULTILINE |
                                   ES_WANTRETURN,
                               0, 0, 0, 0, window, nullptr, appInstance, nullptr);
    inputBoxOwnProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(inputBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputBoxProc)));
    ShowWindow(inputBox, SW_SHOW);

    if (control) SetUpControl(*control);
}

void OnSize(WPARAM kind, LPARAM size) {
    if (kind == SIZE_MINIMIZED || !control) return;
    const int width = LOWORD(size);
    const int height = HIWORD(size);
    // Under 100 pixels the input box keeps what there is and the control
    // shrinks to nothing, rather than getting a rectangle turned upside down.
    const int listHeight = height > kInputBoxHeight ? height - kInputBoxHeight : 0;
    const bool atBottom = control->IsScrolledToBottom();
    RECT listRect = {0, 0, width, listHeight};
    control->Move(&listRect);
    MoveWindow(inputBox, 0, listHeight, width, height - listHeight, TRUE);
    if (atBottom) control->ScrollToBottom();
}

void OnDestroy() {
    if (inputBox && inputBoxOwnProc)
        SetWindowLongPtrA(inputBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inputBoxOwnProc));
    delete control;
    control = nullptr;
    if (inputBoxBrush) DeleteObject(inputBoxBrush);
    inputBoxBrush = nullptr;
    PostQuitMessage(0);
}

} // namespace

void DrawPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    const int left = rect->left;
    const int top = rect->top;
    switch (picture) {
    case 0: // pulsing
        if (frame <= 1)
            DrawIconAt(dc, iconSmile, left + 8, top + 8, 16, 16);
        else if (frame == 2 || frame == 5 || frame == 6)
            DrawIconAt(dc, iconSmile, left + 4, top + 4, 24, 24);
        else
            DrawIconAt(dc, iconSmile, left, top, 32, 32);
        break;
    case 1:
        Stretched(dc, rect, iconSad);
        break;
    case 2:
        Stretched(dc, rect, frame >= 2 && frame <= 6 ? iconWink : iconTongue);
        break;
    case 3:
        Stretched(dc, rect, iconSurprised);
        break;
    case 4:
        Stretched(dc, rect, frame <= 3 ? iconWink : iconGrin);
        break;
    case 5:
        Stretched(dc, rect, iconGrin);
        break;
    case 6: { // circling
        const int w = rect->right - rect->left;
        const int h = rect->bottom - rect->top;
        const double angle = 0.3925 * static_cast<double>(frame);
        const int x = left + w / 4 + static_cast<int>(8.0 * std::cos(angle));
        const int y = top + h / 4 + static_cast<int>(8.0 * std::sin(angle));
        DrawIconAt(dc, iconTongue, x, y, 16, 16);
        break;
    }
    case kPictureError:
        Stretched(dc, rect, iconError);
        break;
    case kPictureInformation:
        Stretched(dc, rect, iconInformation);
        break;
    case kPictureWarning:
        Stretched(dc, rect, iconWarning);
        break;
    default:
        break;
    }
}

void ShowLinkTarget(std::string* target) {
    MessageBoxA(nullptr, target->c_str(), "link", MB_ICONINFORMATION);
}

void SetInputBoxFont(HWND box, HDC dc) {
    if (inputBoxFont) return;
    inputBoxFont = CreateFontA(13, 8, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_OUTLINE_PRECIS, 0, 0, 0, "tahoma");
    if (!inputBoxFont) return;
    SelectObject(dc, inputBoxFont);
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(inputBoxFont), FALSE);
}

LRESULT CALLBACK InputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Ctrl+Enter sends, whatever key the message itself is for.
    if (message == WM_KEYDOWN && GetKeyState(VK_RETURN) < 0 && GetKeyState(VK_CONTROL) < 0) {
        // The whole text, however long.
        const int length = GetWindowTextLengthA(box);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        const int got = GetWindowTextA(box, &text[0], length + 1);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        SetWindowTextA(box, "");
        dropLineFeed = true;
        if (control) {
            control->AddMessage(kInputTitles[inputCounter], text.c_str(), inputCounter);
            inputCounter = (inputCounter + 1) % 4;
        }
        return 0;
    }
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
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_ABOUT:
            DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_ABOUTBOX), window, AboutDlgProc, 0);
            return 0;
        case IDM_EXIT:
            DestroyWindow(window);
            return 0;
        case IDM_ADDMESSAGE:
            if (control) {
                control->AddMessage("I co z tym?", "To jest wiadomość", menuCounter);
                menuCounter = (menuCounter + 1) % 5;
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
        OnDestroy();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
