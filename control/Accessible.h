// What screen readers get of the list: the text they speak for a message and
// its links (built as data from the message's elements), the connection the
// list's IAccessible objects reach the control through, and the UI
// Automation notification of a new message. Internal; not installed.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

class cListMsgs;
class cMsg;
struct IRawElementProviderSimple;

namespace accessible {

// A message's body as plain text: the words and spaces without the markup,
// an emoticon as its name, a line break as a space.
std::string PlainBody(const cMsg& msg);
// What a screen reader says for a message: title, time, then the body.
std::string MessageName(const cMsg& msg);
// The announcement of a new message: "title: text".
std::string Announcement(const cMsg& msg);

// One link of a message: its elements (kind Link, one <a> tag's words).
struct Link {
    std::vector<int> items;
};
std::vector<Link> LinksOf(const cMsg& msg);
// The words of a link as they stand in the body, and its target.
std::string LinkName(const cMsg& msg, const Link& link);
std::string LinkTarget(const cMsg& msg, const Link& link);

// Where a message, an element and a link stand in the client area.
RECT MessageRect(const cListMsgs& control, const cMsg& msg);
RECT ItemRect(const cListMsgs& control, const cMsg& msg, int item);
RECT LinkRect(const cListMsgs& control, const cMsg& msg, const Link& link);

// The UI Automation call that announces a new message; absent (null) where
// the system has none (old Windows, Wine). Tests put their own in its place.
typedef HRESULT(WINAPI* RaiseNotificationProc)(IRawElementProviderSimple* provider, int kind,
                                               int processing, BSTR displayString, BSTR activityId);
void SetNotificationRaiser(RaiseNotificationProc raiser);
// The values of UI Automation's NotificationKind and NotificationProcessing
// the control uses (older SDK headers lack the enums).
const int notificationItemAdded = 0;
const int notificationMostRecent = 3;

}  // namespace accessible

// What every COM object of the list does alike: reference counting, and
// answering for IUnknown, its interface and the ones it also stands for.
template <class Interface, class... Also>
class cComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface) || (... || (riid == __uuidof(Also)))) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    cComObject() = default;
    virtual ~cComObject() = default;

private:
    LONG refs_ = 1;
};

// Shared by the control and every IAccessible object it handed out: the
// objects reach the control only through it, and once the window is gone
// (control null) every call answers that the object is disconnected.
class cAccessibleConnection {
public:
    explicit cAccessibleConnection(cListMsgs* owner) : control(owner) {}
    cAccessibleConnection(const cAccessibleConnection&) = delete;
    cAccessibleConnection& operator=(const cAccessibleConnection&) = delete;

    cListMsgs* control;
    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ == 0) delete this;
    }
    // The list's object, made at the first WM_GETOBJECT and kept while the
    // window lives (a reference of its own).
    IAccessible* Root();
    // The object of message `index` (a new reference).
    IAccessible* MessageObject(int index);
    // The UI Automation element the announcements come from.
    IRawElementProviderSimple* Provider();
    // Cuts the objects off: the window is going.
    void Disconnect();

private:
    ~cAccessibleConnection() = default;
    long refs_ = 1;
    IAccessible* root_ = nullptr;
    IRawElementProviderSimple* provider_ = nullptr;
};
