// The list's side of accessibility: WM_GETOBJECT, the focused message,
// and the events that tell screen readers what changed.
#include <algorithm>
#include <new>

#include <uiautomationcore.h>

#include "access/Accessible.h"
#include "access/ListAccess.h"
#include "Limits.h"
#include "Msg.h"
#include "text/TextEncoding.h"

namespace {

// UI Automation's calls, where the system has them (Windows 10 1709 on for
// the notification; Wine has none): loaded once, at the first announcement.
struct UiaCalls {
    accessible::RaiseNotificationProc raise = nullptr;
    BOOL(WINAPI* clientsAreListening)() = nullptr;
    HRESULT(WINAPI* hostProviderFromHwnd)(HWND, IRawElementProviderSimple**) = nullptr;
};

accessible::RaiseNotificationProc replacedRaiser = nullptr;

// Absent from older SDK headers.
const HRESULT elementNotAvailable = static_cast<HRESULT>(0x80040201L);

template <typename Proc>
Proc Find(HMODULE module, const char* name) {
    // Through the generic function type, which every function type converts to.
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const UiaCalls& Uia() {
    static const UiaCalls calls = [] {
        UiaCalls found;
        if (HMODULE module = LoadLibraryW(L"UIAutomationCore.dll")) {
            found.raise = Find<accessible::RaiseNotificationProc>(module, "UiaRaiseNotificationEvent");
            found.clientsAreListening = Find<BOOL(WINAPI*)()>(module, "UiaClientsAreListening");
            found.hostProviderFromHwnd =
                Find<HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**)>(module, "UiaHostProviderFromHwnd");
        }
        return found;
    }();
    return calls;
}

// The list as a UI Automation element, only as the source of the
// announcements: everything else about it comes from the window and its
// IAccessible.
class cNotificationSource final : public cComObject<IRawElementProviderSimple> {
public:
    explicit cNotificationSource(cAccessibleConnection* connection) : connection_(connection) {
        connection_->AddRef();
    }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (!options) return E_POINTER;
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
        return S_OK;
    }
    // The connection is the window thread's to read.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** provider) override {
        if (!provider) return E_POINTER;
        *provider = nullptr;
        return Connected();
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        return Connected();
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        if (!host) return E_POINTER;
        *host = nullptr;
        const HRESULT hr = connection_->OnWindowThread([&]() -> HRESULT {
            cListAccess* list = connection_->list;
            if (!list) return elementNotAvailable;
            return Uia().hostProviderFromHwnd ? Uia().hostProviderFromHwnd(list->Doors().Window(), host) : S_OK;
        });
        return hr == CO_E_OBJNOTCONNECTED ? elementNotAvailable : hr;
    }

private:
    ~cNotificationSource() override { connection_->Release(); }
    HRESULT Connected() {
        const HRESULT hr = connection_->OnWindowThread(
            [&]() -> HRESULT { return connection_->list ? S_OK : elementNotAvailable; });
        return hr == CO_E_OBJNOTCONNECTED ? elementNotAvailable : hr;
    }
    cAccessibleConnection* connection_;
};

}  // namespace

void accessible::SetNotificationRaiser(RaiseNotificationProc raiser) { replacedRaiser = raiser; }

IRawElementProviderSimple* cAccessibleConnection::Provider() {
    if (!provider_ && list) provider_ = new (std::nothrow) cNotificationSource(this);
    return provider_;
}

void cAccessibleConnection::Disconnect() {
    list = nullptr;
    // Each holds a reference to this connection: released last.
    if (IAccessible* root = root_) {
        root_ = nullptr;
        root->Release();
    }
    if (IRawElementProviderSimple* provider = provider_) {
        provider_ = nullptr;
        provider->Release();
    }
}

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

void cListAccess::AnnounceFocus() {
    HWND window = doors_.Window();
    if (!window || GetFocus() != window) return;
    const LONG child = IsMessage(focusedMessage_) ? focusedMessage_ + 1 : CHILDID_SELF;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, child);
}

void cListAccess::AnnounceSelection() {
    if (HWND window = doors_.Window()) NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, window, OBJID_CLIENT, CHILDID_SELF);
}

void cListAccess::AnnounceReorder() {
    if (HWND window = doors_.Window()) NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
}

void cListAccess::AnnounceMessage(int index) {
    if (!doors_.Window() || !IsMessage(index)) return;
    NotifyWinEvent(EVENT_OBJECT_CREATE, doors_.Window(), OBJID_CLIENT, index + 1);
    AnnounceReorder();
    // Narrator reads a notification without the user moving to the message.
    accessible::RaiseNotificationProc raise = replacedRaiser ? replacedRaiser : Uia().raise;
    if (!raise || !doors_.Window()) return;
    if (!replacedRaiser && Uia().clientsAreListening && !Uia().clientsAreListening()) return;
    cAccessibleConnection* connection = Connection();
    IRawElementProviderSimple* source = connection ? connection->Provider() : nullptr;
    if (!source) return;
    BSTR text = nullptr;
    try {
        text = SysAllocString(text::ToUtf16(accessible::Announcement(doors_.Message(index)), doors_.Utf8()).c_str());
    } catch (const std::bad_alloc&) {
        return;
    }
    // Held across the call: a host or the system may re-enter the list.
    source->AddRef();
    BSTR activity = SysAllocString(L"ListMsgs.NewMessage");
    if (text && activity) raise(source, accessible::notificationItemAdded, accessible::notificationMostRecent, text, activity);
    SysFreeString(text);
    SysFreeString(activity);
    source->Release();
}
