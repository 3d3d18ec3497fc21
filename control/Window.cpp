// The control's window: class, window procedure, back buffer and scrolling.
#include <algorithm>
#include <new>

#include "access/Accessible.h"
#include "platform/Gdi.h"
#include "input/LinkTooltip.h"
#include "ListMsgs.h"
#include "Parts.h"
#include "text/Measure.h"

void RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = ListMsgsWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    // No background brush: everything is drawn through the back buffer.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = "ListMsgsV01";
    RegisterClassExA(&windowClass);
}

namespace {

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* control = static_cast<cListMsgs*>(create->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        if (control) control->OnCreate(window);
        SetTimer(window, 0, 100, nullptr);
        return 0;
    }
    auto* control = reinterpret_cast<cListMsgs*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!control) return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
        case WM_DESTROY: {
            KillTimer(window, 0);
            bool postQuit = control->postQuitOnDestroy;
            control->OnDestroy();
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            if (postQuit) PostQuitMessage(0);
            return 0;
        }
        case WM_SIZE:
            control->OnSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_PAINT:
            control->OnPaint();
            return 0;
        case WM_TIMER:
            control->OnTimer();
            return 0;
        case WM_VSCROLL:
            control->OnVScroll(wParam);
            return 0;
        case WM_MOUSEMOVE:
            control->OnMouseMove(wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
            control->TakeFocus();
            control->OnLButtonDown(wParam, lParam);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            control->TakeFocus();
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_KEYDOWN:
            control->OnKeyDown(wParam, lParam);
            return 0;
        case WM_SETREDRAW:
            control->OnSetRedraw(wParam != 0);
            return 0;
        case WM_GETDLGCODE:
            // In a dialog the arrows and letters (Ctrl+A, Ctrl+C) come here;
            // Tab and Enter stay the dialog's.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONUP:
            control->OnLButtonUp(wParam, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            control->OnLButtonDblClk(wParam, lParam);
            return 0;
        case WM_RBUTTONUP:
            control->OnRButtonUp(wParam, lParam);
            return 0;
        case WM_GETOBJECT:
            if (LRESULT result = control->OnGetObject(wParam, lParam)) return result;
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_SETFOCUS:
            control->OnSetFocus();
            return 0;
        case WM_KILLFOCUS:
            control->OnKillFocus();
            return 0;
        case WM_DPICHANGED:
            control->OnDpiChanged(HIWORD(wParam));
            return 0;
        case WM_DPICHANGED_AFTERPARENT:
            control->OnDpiChangedAfterParent();
            return 0;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            control->OnSettingChange();
            return DefWindowProcA(window, message, wParam, lParam);
        default:
            if (message == accessible::CallMessage()) return accessible::Serve(*control, wParam, lParam);
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// No C++ exception may unwind through the system's frames that called the
// window procedure: the handlers leave the control consistent when memory
// runs out, and whatever else a host callback throws ends here.
LRESULT CALLBACK ListMsgsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// Known from WM_CREATE on, so that the sizing during creation reaches the
// real window.
void cListMsgs::OnCreate(HWND window) {
    hwnd = window;
    OnSettingChange();
    Parts().platform.SetDpi(cDisplayScale::ValidDpi(WindowDpi()));
    if (!Parts().platform.Scale().IsIdentity()) MakeSeparatorPen();
}

void cListMsgs::OnDestroy() {
    delete internal.linkTooltip;
    internal.linkTooltip = nullptr;
    FreeBackBuffer();
    // Screen readers may hold the list's objects for longer: from now on
    // they answer that they are disconnected.
    if (cAccessibleConnection* connection = internal.accessible) {
        internal.accessible = nullptr;
        connection->Disconnect();
        connection->Release();
    }
    hwnd = nullptr;
}

void cListMsgs::PictureChanged() {
    internal.backBufferCurrent = false;
    ++internal.pictureChanges;
}

void cListMsgs::FreeBackBuffer() {
    PictureChanged();
    if (internal.backBufferDC && internal.backBufferOldBitmap) SelectObject(internal.backBufferDC, internal.backBufferOldBitmap);
    internal.backBufferOldBitmap = nullptr;
    gdi::Delete(backBuffer);
    backBuffer = nullptr;
    internal.backBufferWidth = internal.backBufferHeight = 0;
    gdi::DeleteMemoryDC(internal.backBufferDC);
    internal.backBufferDC = nullptr;
}

namespace {
// No more of the window can be on screen at once than the virtual screen
// holds; a window of 32767 x 32767 would otherwise ask for 4 GB.
int ScreenLimit(int metric) {
    int size = GetSystemMetrics(metric);
    return size > 0 ? size : 8192;
}
}  // namespace

void cListMsgs::MakeBackBuffer(int width, int height) {
    gdi::WindowDC windowDC(hwnd);
    if (!internal.backBufferDC) internal.backBufferDC = gdi::MakeMemoryDC(windowDC);
    if (internal.backBufferOldBitmap) SelectObject(internal.backBufferDC, internal.backBufferOldBitmap);
    internal.backBufferOldBitmap = nullptr;
    gdi::Delete(backBuffer);
    PictureChanged();
    int bufferWidth = std::min(width, ScreenLimit(SM_CXVIRTUALSCREEN));
    int bufferHeight = std::min(height, ScreenLimit(SM_CYVIRTUALSCREEN));
    backBuffer = internal.backBufferDC ? gdi::MakeBitmap(windowDC, bufferWidth, bufferHeight) : nullptr;
    if (backBuffer) internal.backBufferOldBitmap = SelectObject(internal.backBufferDC, backBuffer);
    internal.backBufferWidth = backBuffer ? bufferWidth : 0;
    internal.backBufferHeight = backBuffer ? bufferHeight : 0;
}

// Where the reader is: at the end of the list, or in message `index` at
// `fraction` of its height (or `gap` pixels above it, in the separator).
struct cListMsgs::ReaderPlace {
    bool atEnd = true;
    int index = 0;
    double fraction = 0;
    int gap = 0;
};

cListMsgs::ReaderPlace cListMsgs::PlaceOfView() const {
    ReaderPlace place;
    if (!hwnd || messages.empty()) return place;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(hwnd, SB_VERT, &info);
    const int p = info.nPos;
    // The range the bar holds is the list as the view last showed it.
    place.atEnd = ShowsEnd(p, static_cast<long long>(info.nMax) + 1, internal.rangeViewHeight);
    if (place.atEnd) return place;
    place.index = std::min(FirstMessageReaching(p), static_cast<int>(messages.size()) - 1);
    const cMsg& msg = messages[place.index];
    if (p < msg.top)
        place.gap = p - msg.top;
    else if (msg.height > 0)
        place.fraction = static_cast<double>(p - msg.top) / msg.height;
    return place;
}

void cListMsgs::KeepPlace(const ReaderPlace& place, int clientHeight) {
    if (!hwnd || messages.empty()) return;
    long long position = static_cast<long long>(totalHeight) - clientHeight;
    if (!place.atEnd && place.index < static_cast<int>(messages.size())) {
        const cMsg& msg = messages[place.index];
        position = place.gap < 0 ? static_cast<long long>(msg.top) + place.gap
                                 : msg.top + static_cast<long long>(place.fraction * msg.height + 0.5);
    }
    SetScrollPos(hwnd, SB_VERT, ListMsgsLimits::Clamp(position, 0, ListMsgsLimits::maxListHeight), FALSE);
}

void cListMsgs::OnSize(int width, int height) {
    const unsigned change = ++internal.sizeChanges;
    internal.sized = true;
    // Only the width and the layout's inputs decide where items stand; a
    // change of height alone (a window dragged taller) keeps every layout.
    bool sameLayout = width == internal.laidOutWidth && !internal.layoutInputsChanged && internal.layoutComplete;
    if (sameLayout) {
        UpdateScrollInfo(height);
    } else {
        // Messages above the view grow or shrink: the one at its top stays
        // there, as the end of the list stays at the end.
        ReaderPlace place = PlaceOfView();
        // Cleared first: a style changed during the pass counts for the next one.
        internal.layoutInputsChanged = false;
        bool complete = Relayout(width);
        // A size change handled inside the pass did all of this for a newer size.
        if (internal.sizeChanges != change) return;
        internal.laidOutWidth = complete && internal.layoutComplete ? width : -1;
        internal.layoutFailed = !complete;
        UpdateScrollInfo(height);
        KeepPlace(place, height);
    }
    if (!hwnd) return;
    InvalidateView(true);
    MakeBackBuffer(width, height);
    PaintBackBuffer();
}

// Every message is parsed again: its words are measured in the fonts made
// for the new scale and its emoticons take their new size; then the list is
// laid out and the reader kept where they were, as after a change of width.
void cListMsgs::OnDpiChanged(int dpi) {
    dpi = cDisplayScale::ValidDpi(dpi);
    if (dpi == Parts().platform.Dpi()) return;
    const ReaderPlace place = PlaceOfView();
    Parts().platform.SetDpi(dpi);
    PictureChanged();
    MakeSeparatorPen();
    for (cMsgStyle& style : styles) style.ScaleChanged();
    ReleaseUnusedFallbackFonts();
    Parts().text.ClearWidths();
    cMeasurer measurer = Parts().text.Measurer();
    for (size_t i = 0; i < messages.size(); ++i) {
        cMsg& msg = messages[i];
        msg.items.clear();
        msg.titleHeight = -1;
        try {
            GetStyle(static_cast<unsigned>(msg.style))->Parse(msg, measurer);
        } catch (const std::bad_alloc&) {
            // Left unparsed: the layout below parses it, or the next one.
            msg.items.clear();
        }
    }
    internal.layoutInputsChanged = true;
    if (!hwnd) return;
    RECT client;
    GetClientRect(hwnd, &client);
    const unsigned change = ++internal.sizeChanges;
    internal.layoutInputsChanged = false;
    const bool complete = Relayout(client.right - client.left);
    if (internal.sizeChanges != change) return;
    internal.laidOutWidth = complete && internal.layoutComplete ? client.right - client.left : -1;
    internal.layoutFailed = !complete;
    UpdateScrollInfo(client.bottom - client.top);
    KeepPlace(place, client.bottom - client.top);
    RedrawBackBuffer();
    InvalidateView(true);
}

void cListMsgs::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    HWND window = hwnd;
    if (!internal.sized) {
        // Nothing has told the control its size yet: there is nothing to show.
        MessageBoxA(window, "WM_PAINT zanim utworzono back buffer\nOkno zostanie zamknięte", "info",
                    MB_ICONWARNING);
        DestroyWindow(window);
        EndPaint(window, &paint);
        return;
    }
    if (internal.redrawOff) {
        // The buffer may not show the list (a size change made it anew):
        // the window keeps what it shows until redraw is on again.
        internal.repaintWhileOff = true;
        EndPaint(window, &paint);
        return;
    }
    int coveredWidth = std::min<int>(client.right, internal.backBufferWidth);
    int coveredHeight = std::min<int>(client.bottom, internal.backBufferHeight);
    if (backBuffer)
        BitBlt(dc, client.left, client.top, coveredWidth, coveredHeight, internal.backBufferDC, 0, 0, SRCCOPY);
    // What the back buffer does not cover (all of it when no bitmap could be
    // made) is drawn here, for this paint only.
    const RECT uncovered[] = {{coveredWidth, 0, client.right, client.bottom},
                              {0, coveredHeight, coveredWidth, client.bottom}};
    for (const RECT& part : uncovered) {
        RECT area;
        if (IntersectRect(&area, &part, &paint.rcPaint) && hwnd) PaintDirect(dc, area);
    }
    EndPaint(window, &paint);
}

void cListMsgs::PaintDirect(HDC dc, const RECT& area) {
    RECT client;
    GetClientRect(hwnd, &client);
    int p = ScrollPosition();
    gdi::SavedState saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    Parts().platform.FillBackground(dc, area, backgroundBrush);
    if (MayDrawOutsideBoxes()) {
        // Any message in view may draw into the area: all of them, clipped.
        PaintBand(dc, client, p, p, client.bottom - client.top);
    } else {
        // From a little higher, so that the separator of a message that ends
        // just above the area is drawn there as a whole repaint draws it;
        // never above the view, where a whole repaint draws no separator.
        int bandTop = std::max<int>(p, p + area.top - std::max(ListMsgsLimits::Distance(SeparatorPixels()), 0));
        PaintBand(dc, client, p, bandTop, p + area.bottom - bandTop);
    }
}

bool cListMsgs::PaintBackBuffer() {
    if (internal.redrawOff) {
        internal.backBufferCurrent = false;
        internal.repaintWhileOff = true;
        return false;
    }
    // A host callback that changes the list while it is painted makes the
    // paint stop; it starts again with what the list is now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!hwnd || !backBuffer) return false;
        RECT client;
        GetClientRect(hwnd, &client);
        RECT area = {0, 0, internal.backBufferWidth, internal.backBufferHeight};
        Parts().platform.FillBackground(internal.backBufferDC, area, backgroundBrush);
        int p = ScrollPosition();
        // The messages that meet the buffer's rows; all in view when one
        // below them may draw up into them (a negative margin).
        int band = MayDrawOutsideBoxes() ? client.bottom : std::min<int>(client.bottom, internal.backBufferHeight);
        if (PaintBand(internal.backBufferDC, client, p, p, band)) {
            internal.backBufferCurrent = true;
            internal.backBufferPosition = p;
            return true;
        }
    }
    return false;
}

int cListMsgs::RedrawBackBuffer() {
    PaintBackBuffer();
    return 0;
}

void cListMsgs::ShiftBackBuffer(int shift) {
    RECT client;
    GetClientRect(hwnd, &client);
    int width = client.right, height = client.bottom;
    int p = ScrollPosition();
    BitBlt(internal.backBufferDC, 0, 0, width, height - shift, internal.backBufferDC, 0, shift, SRCCOPY);
    RECT band = {0, height - shift, width, height};
    // Clipped to the new rows, the messages that reach them draw there just
    // what a whole repaint would.
    gdi::SavedState saved(internal.backBufferDC);
    IntersectClipRect(internal.backBufferDC, band.left, band.top, band.right, band.bottom);
    Parts().platform.FillBackground(internal.backBufferDC, band, backgroundBrush);
    bool painted = PaintBand(internal.backBufferDC, client, p, p + band.top, shift);
    saved.Restore();
    if (!painted) {
        RedrawBackBuffer();
        return;
    }
    // A whole repaint leaves the gap above the first message in view blank:
    // the separator there belongs to a message out of view.
    int first = FirstMessageReaching(p);
    if (first < static_cast<int>(messages.size()) && messages[first].top > p) {
        RECT gap = {0, 0, width, std::min(messages[first].top - p, height)};
        Parts().platform.FillBackground(internal.backBufferDC, gap, backgroundBrush);
    }
    internal.backBufferCurrent = true;
    internal.backBufferPosition = p;
}

// The back buffer shows the list as it stands at the current position, so
// a change to some messages' selection needs only their rows painted again,
// clipped to them: what a whole repaint would draw there. Anything else
// (an out-of-date picture, messages that may draw outside their boxes) gets
// the whole repaint.
void cListMsgs::RepaintMessages(int first, int last) {
    const int n = static_cast<int>(messages.size());
    RECT client = {0, 0, 0, 0};
    if (hwnd) GetClientRect(hwnd, &client);
    // A client larger than the buffer has parts WM_PAINT draws straight:
    // they need the whole window invalidated.
    const bool partial = hwnd && backBuffer && !internal.redrawOff && internal.backBufferCurrent &&
                         internal.layoutComplete && internal.backBufferPosition == ScrollPosition() &&
                         client.right <= internal.backBufferWidth && client.bottom <= internal.backBufferHeight &&
                         !MayDrawOutsideBoxes();
    if (!partial) {
        RedrawBackBuffer();
        InvalidateView(false);
        return;
    }
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (last < first) return;
    const int p = internal.backBufferPosition;
    const long long bandTop = messages[first].top;
    const long long bandBottom = static_cast<long long>(messages[last].top) + messages[last].height;
    RECT rows = {0, static_cast<int>(std::max<long long>(bandTop - p, 0)), internal.backBufferWidth,
                 static_cast<int>(std::min<long long>(bandBottom - p + 1, internal.backBufferHeight))};
    if (rows.top >= rows.bottom) return;
    HDC dc = internal.backBufferDC;
    gdi::SavedState saved(dc);
    IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
    Parts().platform.FillBackground(dc, rows, backgroundBrush);
    bool painted = PaintBand(dc, client, p, p + rows.top, rows.bottom - 1 - rows.top);
    saved.Restore();
    if (!painted) {
        RedrawBackBuffer();
        InvalidateView(false);
        return;
    }
    // A whole repaint leaves the gap above the first message in view blank.
    int top = FirstMessageReaching(p);
    if (top < n && messages[top].top > p && rows.top < messages[top].top - p) {
        RECT gap = {0, rows.top, rows.right, std::min<int>(messages[top].top - p, rows.bottom)};
        Parts().platform.FillBackground(dc, gap, backgroundBrush);
    }
    internal.backBufferCurrent = true;
    internal.backBufferPosition = p;
    InvalidateRect(hwnd, &rows, FALSE);
}

void cListMsgs::ScrollTo(int position) {
    if (!hwnd) return;
    int low = 0, high = 0;
    GetScrollRange(hwnd, SB_VERT, &low, &high);
    if (position < 0) position = 0;
    if (position > high) position = high;
    ScrollBarLook bar = ScrollBarPicture();
    SetScrollPos(hwnd, SB_VERT, position, FALSE);
    RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
}

namespace {

// The message carries only the low 16 bits of the thumb position; the scroll
// bar's 32-bit track position gives the rest, so long lists drag to their
// end. Of the positions the bar can take that have those low bits, the one
// nearest the track position wins; in a range that fits in 16 bits that is
// the field itself.
int ThumbPosition(HWND window, WPARAM wParam) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS | SIF_RANGE | SIF_PAGE;
    GetScrollInfo(window, SB_VERT, &info);
    const long long low16 = HIWORD(wParam);
    const long long track = info.nTrackPos;
    const long long lastPosition =
        static_cast<long long>(info.nMax) - std::max<long long>(info.nPage, 1) + 1;
    const long long base = (track & ~0xFFFFLL) | low16;
    long long best = low16;  // none can be reached: the position is clamped later
    long long bestDistance = -1;
    for (long long candidate : {base - 0x10000, base, base + 0x10000}) {
        if (candidate < info.nMin || candidate > lastPosition) continue;
        long long distance = candidate > track ? candidate - track : track - candidate;
        if (bestDistance < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return static_cast<int>(best);
}

}  // namespace

void cListMsgs::OnVScroll(WPARAM wParam) {
    int p = ScrollPosition();
    int page = ClientHeight();
    int low = 0, high = 0;
    GetScrollRange(hwnd, SB_VERT, &low, &high);
    int position = p;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: position = p - Parts().platform.Scale().Pixels(50); break;
        case SB_LINEDOWN: position = p + Parts().platform.Scale().Pixels(50); break;
        case SB_PAGEUP: position = p - page; break;
        case SB_PAGEDOWN: position = p + page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = ThumbPosition(hwnd, wParam); break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = high; break;
        default: break;
    }
    ScrollTo(position);
}

void cListMsgs::ScrollByWheel(int distance) {
    int p = ScrollPosition();
    const int step = Parts().platform.Scale().Pixels(50);
    ScrollTo(distance > 0 ? p - step : p + step);
}

void cListMsgs::TakeFocus() {
    if (hwnd && GetFocus() != hwnd) SetFocus(hwnd);
}

int cListMsgs::OnKeyDown(WPARAM virtualKey, LPARAM) {
    UINT character = MapVirtualKeyA(static_cast<UINT>(virtualKey), 2);
    char low = static_cast<char>(character & 0xFF);
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (low == 'C' || low == 'c') {
        if (control) CopySelection();
        return 0;
    }
    if (control && (low == 'A' || low == 'a')) {
        SelectAll();
        return 0;
    }
    if (control && virtualKey == VK_INSERT) {
        CopySelection();
        return 0;
    }
    int p = ScrollPosition();
    int page = ClientHeight();
    int low32 = 0, high = 0;
    if (hwnd) GetScrollRange(hwnd, SB_VERT, &low32, &high);
    int position = p;
    switch (virtualKey) {
        case VK_PRIOR: position = p - page; break;
        case VK_NEXT: position = p + page; break;
        case VK_END: position = high; break;
        case VK_HOME: position = 0; break;
        case VK_UP: position = p - Parts().platform.Scale().Pixels(50); break;
        case VK_DOWN: position = p + Parts().platform.Scale().Pixels(50); break;
        default: break;
    }
    ScrollTo(position);
    FocusAfterKey(virtualKey, p);
    return 0;
}
