// The control's window: class, window procedure, creation and end.
#include <windowsx.h>

#include "access/Accessible.h"
#include "ListMsgs.h"
#include "Parts.h"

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

// A host callback run by a handler may have destroyed the control.
bool StillThere(HWND window, const cListMsgs* control) {
    return IsWindow(window) && GetWindowLongPtrA(window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control);
}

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
            if (wParam == cPointerInput::kDragScrollTimer && control->Parts().pointer.OnDragScrollTimer()) return 0;
            control->OnTimer();
            return 0;
        case WM_CAPTURECHANGED:
            control->Parts().pointer.StopDragScroll();
            return 0;
        case WM_VSCROLL:
            control->OnVScroll(wParam);
            return 0;
        case WM_MOUSEMOVE:
            control->OnMouseMove(wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
            control->TakeFocus();
            if (control->Parts().follow.Click(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) return 0;
            control->OnLButtonDown(wParam, lParam);
            if (StillThere(window, control)) control->Parts().follow.Refresh();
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
            if (StillThere(window, control)) control->Parts().follow.Refresh();
            return 0;
        case WM_LBUTTONDBLCLK:
            // The second press of a double click on the badge is a press on it.
            if (control->Parts().follow.Click(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) return 0;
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
            if (message == cNewBelow::PostedMessage()) {
                control->Parts().follow.OnPosted();
                return 0;
            }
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
    Parts().pointer.StopDragScroll();
    Parts().pointer.DestroyLinkTooltip();
    Parts().view.FreeBackBuffer();
    // Screen readers may hold the list's objects for longer: from now on
    // they answer that they are disconnected.
    Parts().access.Disconnect();
    hwnd = nullptr;
}
