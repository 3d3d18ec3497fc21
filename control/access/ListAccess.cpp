// The list's side of accessibility: WM_GETOBJECT, the connection the
// readers' objects reach the list through, and the message they are on.
#include <algorithm>
#include <new>

#include "access/Accessible.h"
#include "access/ListAccess.h"
#include "Limits.h"
#include "Msg.h"

cListAccess::~cListAccess() { Disconnect(); }

cAccessibleConnection* cListAccess::Connection() {
    if (!connection_) connection_ = new (std::nothrow) cAccessibleConnection(this, doors_.Window());
    return connection_;
}

void cListAccess::Disconnect() {
    if (cAccessibleConnection* connection = connection_) {
        connection_ = nullptr;
        connection->Disconnect();
        connection->Release();
    }
}

LRESULT cListAccess::Serve(WPARAM wParam, LPARAM lParam) {
    // Only the list's own objects know the connection's address.
    cAccessibleConnection* connection = connection_;
    if (!connection || wParam != reinterpret_cast<WPARAM>(connection) || !lParam) return 0;
    auto* call = reinterpret_cast<accessible::Call*>(lParam);
    call->result = call->run(call->work);
    return 1;
}

LRESULT cListAccess::OnGetObject(WPARAM wParam, LPARAM lParam) {
    // The id comes as a DWORD; a 64-bit lParam may carry it sign-extended or not.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || !doors_.Window()) return 0;
    cAccessibleConnection* connection = Connection();
    IAccessible* root = connection ? connection->Root() : nullptr;
    if (!root) return 0;
    LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, root);
    if (static_cast<HRESULT>(result) == CO_E_NOTINITIALIZED) {
        // A host that never uses COM itself: the object is handed over
        // through it all the same, so the list's thread joins a
        // single-threaded apartment, and stays in it to the thread's end:
        // leaving it when the window goes would strand the calls a reader
        // has under way (the window may go inside one of them).
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
            result = LresultFromObject(__uuidof(IAccessible), wParam, root);
    }
    return result > 0 ? result : 0;
}

void cListAccess::OnSetFocus() {
    if (!IsMessage(focusedMessage_)) focusedMessage_ = MessageFollowingView();
    AnnounceFocus();
}

void cListAccess::OnKillFocus() {}

int cListAccess::MessageFollowingView() const {
    const int n = doors_.MessageCount();
    if (n == 0) return -1;
    const int p = doors_.ScrollPosition();
    const long long bottom = static_cast<long long>(p) + doors_.ClientHeight();
    int top = std::min(doors_.FirstMessageReaching(p), n - 1);
    for (int i = top; i < n; ++i) {
        const cMsg& msg = doors_.Message(i);
        if (msg.top > bottom) break;
        if (msg.top >= p && static_cast<long long>(msg.top) + msg.height <= bottom) return i;
    }
    return top;
}

void cListAccess::FocusMessage(int index, bool show) {
    if (!IsMessage(index)) return;
    focusedMessage_ = index;
    if (show && doors_.Window()) {
        const cMsg& msg = doors_.Message(index);
        const int top = msg.top, height = msg.height;
        const int p = doors_.ScrollPosition();
        const int clientHeight = doors_.ClientHeight();
        const long long bottom = static_cast<long long>(p) + clientHeight;
        const bool whole = top >= p && static_cast<long long>(top) + height <= bottom;
        if (!whole) {
            // Its top at the top of the view, or its end at the bottom when
            // it lies below and fits.
            long long to = top;
            if (top > p && height <= clientHeight) to = static_cast<long long>(top) + height - clientHeight;
            doors_.ScrollTo(ListMsgsLimits::Clamp(to, 0, ListMsgsLimits::maxListHeight));
        }
    }
    AnnounceFocus();
}

void cListAccess::FocusAfterKey(WPARAM virtualKey, int positionBefore) {
    const int n = doors_.MessageCount();
    if (n == 0) return;
    int next = focusedMessage_;
    if (doors_.ScrollPosition() != positionBefore) {
        next = MessageFollowingView();
    } else {
        // The view stood still: it shows an end of the list, and the focus
        // walks through the messages there.
        const int current = IsMessage(next) ? next : MessageFollowingView();
        switch (virtualKey) {
            case VK_DOWN:
            case VK_NEXT: next = std::min(current + 1, n - 1); break;
            case VK_UP:
            case VK_PRIOR: next = std::max(current - 1, 0); break;
            case VK_END: next = n - 1; break;
            case VK_HOME: next = 0; break;
            default: return;
        }
    }
    if (next == focusedMessage_) return;
    focusedMessage_ = next;
    AnnounceFocus();
}

void cListAccess::MessagesInserted(int at, int count) {
    if (focusedMessage_ >= at) focusedMessage_ += count;
    if (connection_) connection_->MessagesInserted(at, count);
}
