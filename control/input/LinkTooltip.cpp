// The tooltip over links: the common controls' own, in wide text whatever
// the list's encoding, in the system's tooltip font at the list's DPI.
#include "input/LinkTooltip.h"

#include <commctrl.h>

#include <vector>

#include "platform/Gdi.h"
#include "text/TextEncoding.h"

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Without the last member, which version 5 of the common controls does not
// know (it refuses a tool whose size it does not know).
const UINT toolInfoSize = TTTOOLINFOW_V2_SIZE;

// SystemParametersInfoForDpi came with Windows 10 1607: looked up at run time.
typedef BOOL(WINAPI* ParametersForDpiProc)(UINT, UINT, PVOID, UINT, UINT);

ParametersForDpiProc ParametersForDpi() {
    static const ParametersForDpiProc proc = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        FARPROC found = user ? GetProcAddress(user, "SystemParametersInfoForDpi") : nullptr;
        return reinterpret_cast<ParametersForDpiProc>(reinterpret_cast<void (*)()>(found));
    }();
    return proc;
}

}  // namespace

std::wstring LinkTargetTip(const std::string& target, bool utf8, size_t longest) {
    std::wstring wide = text::ToUtf16(target, utf8);
    if (wide.size() <= longest || longest < 3) return wide;
    // The start tells where a link goes, the end which page: both are kept.
    size_t head = (longest - 1) / 2;
    size_t tail = longest - 1 - head;
    if (IsHighSurrogate(wide[head - 1])) --head;
    size_t tailStart = wide.size() - tail;
    if (IsLowSurrogate(wide[tailStart])) ++tailStart;
    std::wstring shortened = wide.substr(0, head);
    shortened += L'\x2026';
    shortened.append(wide, tailStart, std::wstring::npos);
    return shortened;
}

cLinkTooltip::cLinkTooltip(HWND list) : list_(list) {
    // The tooltip's class comes with the common controls, which may not
    // have been loaded yet.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(list, GWLP_HINSTANCE));
    // Always: the list's window need not be active. No prefix: a target's
    // '&' is shown as it stands.
    window_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr, instance,
                              nullptr);
}

cLinkTooltip::~cLinkTooltip() {
    // Gone already when the top-level window that owns it was destroyed first.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    gdi::Delete(font_);
}

bool cLinkTooltip::Holds(int message, int item, const RECT& area) const {
    return hasTool_ && message == message_ && item == item_ && EqualRect(&area, &area_);
}

void cLinkTooltip::Show(int message, int item, const RECT& area, const std::wstring& text, int dpi,
                        LPARAM pointer) {
    if (!window_ || Holds(message, item, area)) return;
    Hide();
    UseFontFor(dpi);
    TTTOOLINFOW tool = {};
    tool.cbSize = toolInfoSize;
    // The tooltip watches the list's mouse messages itself.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = list_;
    tool.uId = ++tool_;
    tool.rect = area;
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    if (!SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return;
    hasTool_ = true;
    message_ = message;
    item_ = item;
    area_ = area;
    length_ = text.size();
    // It saw this move before the tool was there.
    MSG move = {};
    move.hwnd = list_;
    move.message = WM_MOUSEMOVE;
    move.lParam = pointer;
    SendMessageW(window_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

void cLinkTooltip::Hide() {
    if (!hasTool_) return;
    hasTool_ = false;
    message_ = item_ = -1;
    TTTOOLINFOW tool = {};
    tool.cbSize = toolInfoSize;
    tool.hwnd = list_;
    tool.uId = tool_;
    SendMessageW(window_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring cLinkTooltip::Text() const {
    if (!window_ || !hasTool_) return std::wstring();
    std::vector<wchar_t> buffer(length_ + 1, L'\0');
    TTTOOLINFOW tool = {};
    tool.cbSize = toolInfoSize;
    tool.hwnd = list_;
    tool.uId = tool_;
    tool.lpszText = buffer.data();
    SendMessageW(window_, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&tool));
    buffer.back() = L'\0';
    return buffer.data();
}

// The font the system gives tooltips (the status font), made for the list's
// DPI: the tooltip would otherwise take it at the system's.
void cLinkTooltip::UseFontFor(int dpi) {
    if (font_ && fontDpi_ == dpi) return;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    const ParametersForDpiProc forDpi = ParametersForDpi();
    const BOOL got = forDpi ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))
                            : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    if (!got) return;
    HFONT font = gdi::MakeFont(metrics.lfStatusFont);
    if (!font) return;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    gdi::Delete(font_);
    font_ = font;
    fontDpi_ = dpi;
}
