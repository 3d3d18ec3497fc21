// The control's side of accessibility: WM_GETOBJECT, the focused message,
// and the events that tell screen readers what changed.
#include <algorithm>
#include <new>

#include <uiautomationcore.h>

#include "access/Accessible.h"
#include "ListMsgs.h"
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
            cListMsgs* control = connection_->control;
            if (!control) return elementNotAvailable;
            return Uia().hostProviderFromHwnd ? Uia().hostProviderFromHwnd(control->hwnd, host) : S_OK;
        });
        return hr == CO_E_OBJNOTCONNECTED ? elementNotAvailable : hr;
    }

private:
    ~cNotificationSource() override { connection_->Release(); }
    HRESULT Connected() {
        const HRESULT hr = connection_->OnWindowThread(
            [&]() -> HRESULT { return connection_->control ? S_OK : elementNotAvailable; });
        return hr == CO_E_OBJNOTCONNECTED ? elementNotAvailable : hr;
    }
    cAccessibleConnection* connection_;
};

bool IsMessage(const cListMsgs& control, int index) {
    return index >= 0 && index < static_cast<int>(control.messages.size());
}

}  // namespace

void accessible::SetNotificationRaiser(RaiseNotificationProc raiser) { replacedRaiser = raiser; }

IRawElementProviderSimple* cAccessibleConnection::Provider() {
    if (!provider_ && control) provider_ = new (std::nothrow) cNotificationSource(this);
    return provider_;
}

void cAccessibleConnection::Disconnect() {
    control = nullptr;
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

LRESULT cListMsgs::OnGetObject(WPARAM wParam, LPARAM lParam) {
    // The id comes as a DWORD; a 64-bit lParam may carry it sign-extended or not.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || !hwnd) return 0;
    if (!internal.accessible) internal.accessible = new (std::nothrow) cAccessibleConnection(this);
    IAccessible* root = internal.accessible ? internal.accessible->Root() : nullptr;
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

void cListMsgs::OnSetFocus() {
    if (!IsMessage(*this, internal.focusedMessage)) internal.focusedMessage = MessageFollowingView();
    AnnounceFocus();
}

void cListMsgs::OnKillFocus() {}

int cListMsgs::MessageFollowingView() const {
    const int n = static_cast<int>(messages.size());
    if (n == 0) return -1;
    const int p = ScrollPosition();
    const long long bottom = static_cast<long long>(p) + ClientHeight();
    int top = std::min(FirstMessageReaching(p), n - 1);
    for (int i = top; i < n; ++i) {
        const cMsg& msg = messages[i];
        if (msg.top > bottom) break;
        if (msg.top >= p && static_cast<long long>(msg.top) + msg.height <= bottom) return i;
    }
    return top;
}

void cListMsgs::FocusMessage(int index, bool show) {
    if (!IsMessage(*this, index)) return;
    internal.focusedMessage = index;
    if (show && hwnd) {
        const cMsg& msg = messages[index];
        const int p = ScrollPosition();
        const long long bottom = static_cast<long long>(p) + ClientHeight();
        const bool whole = msg.top >= p && static_cast<long long>(msg.top) + msg.height <= bottom;
        if (!whole) {
            // Its top at the top of the view, or its end at the bottom when
            // it lies below and fits.
            long long to = msg.top;
            if (msg.top > p && msg.height <= ClientHeight()) to = static_cast<long long>(msg.top) + msg.height - ClientHeight();
            ScrollTo(ListMsgsLimits::Clamp(to, 0, ListMsgsLimits::maxListHeight));
        }
    }
    AnnounceFocus();
}

void cListMsgs::FocusAfterKey(WPARAM virtualKey, int positionBefore) {
    const int n = static_cast<int>(messages.size());
    if (n == 0) return;
    int next = internal.focusedMessage;
    if (ScrollPosition() != positionBefore) {
        next = MessageFollowingView();
    } else {
        // The view stood still: it shows an end of the list, and the focus
        // walks through the messages there.
        const int current = IsMessage(*this, next) ? next : MessageFollowingView();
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
    if (next == internal.focusedMessage) return;
    internal.focusedMessage = next;
    AnnounceFocus();
}

void cListMsgs::AnnounceFocus() {
    if (!hwnd || GetFocus() != hwnd) return;
    const LONG child = IsMessage(*this, internal.focusedMessage) ? internal.focusedMessage + 1 : CHILDID_SELF;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, child);
}

void cListMsgs::AnnounceSelection() {
    if (hwnd) NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void cListMsgs::AnnounceReorder() {
    if (hwnd) NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void cListMsgs::AnnounceMessage(int index) {
    if (!hwnd || !IsMessage(*this, index)) return;
    NotifyWinEvent(EVENT_OBJECT_CREATE, hwnd, OBJID_CLIENT, index + 1);
    AnnounceReorder();
    // Narrator reads a notification without the user moving to the message.
    accessible::RaiseNotificationProc raise = replacedRaiser ? replacedRaiser : Uia().raise;
    if (!raise || !hwnd) return;
    if (!replacedRaiser && Uia().clientsAreListening && !Uia().clientsAreListening()) return;
    if (!internal.accessible) internal.accessible = new (std::nothrow) cAccessibleConnection(this);
    IRawElementProviderSimple* source = internal.accessible ? internal.accessible->Provider() : nullptr;
    if (!source) return;
    BSTR text = nullptr;
    try {
        text = SysAllocString(text::ToUtf16(accessible::Announcement(messages[index]), internal.utf8).c_str());
    } catch (const std::bad_alloc&) {
        return;
    }
    // Held across the call: a host or the system may re-enter the control.
    source->AddRef();
    BSTR activity = SysAllocString(L"ListMsgs.NewMessage");
    if (text && activity) raise(source, accessible::notificationItemAdded, accessible::notificationMostRecent, text, activity);
    SysFreeString(text);
    SysFreeString(activity);
    source->Release();
}
