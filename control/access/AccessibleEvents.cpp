// The events that tell screen readers what changed in the list, and the UI
// Automation element the announcement of a new message comes from.
#include <new>

#include <uiautomationcore.h>

#include "access/Accessible.h"
#include "access/ListAccess.h"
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
    if (!NotificationsHeard()) return;
    std::wstring text;
    try {
        text = text::ToUtf16(accessible::Announcement(doors_.Message(index)), doors_.Utf8());
    } catch (const std::bad_alloc&) {
        return;
    }
    Notify(text, accessible::notificationItemAdded, L"ListMsgs.NewMessage");
}

bool cListAccess::NotificationsHeard() const {
    if (!(replacedRaiser ? replacedRaiser : Uia().raise) || !doors_.Window()) return false;
    return replacedRaiser || !Uia().clientsAreListening || Uia().clientsAreListening();
}

void cListAccess::Notify(const std::wstring& said, int kind, const wchar_t* activityId) {
    accessible::RaiseNotificationProc raise = replacedRaiser ? replacedRaiser : Uia().raise;
    if (!NotificationsHeard()) return;
    cAccessibleConnection* connection = Connection();
    IRawElementProviderSimple* source = connection ? connection->Provider() : nullptr;
    if (!source) return;
    BSTR text = SysAllocString(said.c_str());
    // Held across the call: a host or the system may re-enter the list.
    source->AddRef();
    BSTR activity = SysAllocString(activityId);
    if (text && activity) raise(source, kind, accessible::notificationMostRecent, text, activity);
    SysFreeString(text);
    SysFreeString(activity);
    source->Release();
}
