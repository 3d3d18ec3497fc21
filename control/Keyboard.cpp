// The keyboard: the focus a press takes, and the keys that copy, select,
// move a selection's end (input/SelectionKeys.cpp) and scroll.
#include "ListMsgs.h"
#include "Parts.h"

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
    // A selection there is takes its own keys; every other key scrolls.
    if (Parts().keys.OnKey(virtualKey, GetKeyState(VK_SHIFT) < 0, control)) return 0;
    cListView& view = Parts().view;
    int p = view.ScrollPosition();
    int page = view.ClientHeight();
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
    view.ScrollTo(position);
    Parts().access.FocusAfterKey(virtualKey, p);
    return 0;
}
