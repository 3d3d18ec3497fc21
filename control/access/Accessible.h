// What screen readers get of the list: the text they speak for a message and
// its links (built as data from the message's elements), the connection the
// IAccessible objects reach the list through, and the UI
// Automation notification of a new message. Internal; not installed.
#pragma once

#include <windows.h>

#include <cstring>

#include <oleacc.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

class cListMsgs;
class cMsg;
class cListAccess;
struct cAccessDoors;
struct IRawElementProviderSimple;

namespace accessible {

// A message's body as plain text: the words and spaces without the markup,
// an emoticon as its name, a line break as a space.
std::string PlainBody(const cMsg& msg);
// What a screen reader says for a message: title, time, then the body.
std::string MessageName(const cMsg& msg);
// The announcement of a new message: "title: text".
std::string Announcement(const cMsg& msg);

// One link of a message: the elements of one <a> tag's words (kind Link,
// or Hidden where a word of it is cut into pieces), whatever the width.
struct Link {
    std::vector<int> items;
};
std::vector<Link> LinksOf(const cMsg& msg);
// Whether element `item` is a word of a link.
bool IsLinkWord(const cMsg& msg, int item);
// The words of a link as they stand in the body, and its target.
std::string LinkName(const cMsg& msg, const Link& link);
std::string LinkTarget(const cMsg& msg, const Link& link);
// The link (an index into `links`) whose words are drawn at `point` (body
// coordinates), or -1.
int LinkAt(const cMsg& msg, const std::vector<Link>& links, POINT point);
// The elements the spoken text and the places of links read, so far (tests
// count the work with it).
long long ItemsRead();

// Where a message, an element and a link stand in the client area.
RECT MessageRect(const cAccessDoors& list, const cMsg& msg);
RECT ItemRect(const cAccessDoors& list, const cMsg& msg, int item);
RECT LinkRect(const cAccessDoors& list, const cMsg& msg, const Link& link);

// The UI Automation call that announces a new message; absent (null) where
// the system has none (old Windows, Wine). Tests put their own in its place.
typedef HRESULT(WINAPI* RaiseNotificationProc)(IRawElementProviderSimple* provider, int kind,
                                               int processing, BSTR displayString, BSTR activityId);
void SetNotificationRaiser(RaiseNotificationProc raiser);
// The values of UI Automation's NotificationKind and NotificationProcessing
// the control uses (older SDK headers lack the enums).
const int notificationItemAdded = 0;
const int notificationActionCompleted = 2;
const int notificationMostRecent = 3;

// The IAccessible objects alive, and the connections (tests count them).
long LiveObjects();
void CountObject(long change);

// What a COM method does when it is called: `work` runs here, and every
// exception stays inside (E_OUTOFMEMORY for bad_alloc, E_FAIL for anything
// else), as the window procedure keeps them.
template <class Work>
HRESULT Contained(Work& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// A call carried to the window's thread from another (see
// cAccessibleConnection::OnWindowThread).
struct Call {
    HRESULT (*run)(void* work);
    void* work;
    HRESULT result;
};
// The window message that carries it (registered once).
UINT CallMessage();
// The window procedure's part: runs the call it carries, if it belongs to
// this list's objects (the list hands it to its accessibility).
LRESULT Serve(cListMsgs& control, WPARAM wParam, LPARAM lParam);

}  // namespace accessible

// What every COM object of the list does alike: reference counting, and
// answering for IUnknown, its interface and the ones it also stands for.
// Wine's marshalling hands QueryInterface IIDs that stand in its format
// strings at addresses two bytes off the alignment of a GUID (x86 reads
// them all the same): the interface asked for is read bytewise, and the
// build that stops on undefined behaviour does not stop there.
#if defined(__GNUC__)
#define LISTMSGS_READS_UNALIGNED __attribute__((no_sanitize("alignment")))
#else
#define LISTMSGS_READS_UNALIGNED
#endif

template <class Interface, class... Also>
class cComObject : public Interface {
public:
    LISTMSGS_READS_UNALIGNED HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        IID wanted;
        std::memcpy(&wanted, &riid, sizeof wanted);
        if (wanted == __uuidof(IUnknown) || wanted == __uuidof(Interface) ||
            (... || (wanted == __uuidof(Also)))) {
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
    cComObject() { accessible::CountObject(1); }
    virtual ~cComObject() { accessible::CountObject(-1); }

private:
    LONG refs_ = 1;
};

// Shared by the list and every IAccessible object it handed out: the
// objects reach the list only through it, and once the window is gone
// (list null) every call answers that the object is disconnected.
// The objects may be called on any thread (a reader in the multithreaded
// apartment gets them directly); what they do with the list is carried
// out on the window's thread, which alone touches `list` and the rest.
class cAccessibleConnection {
public:
    cAccessibleConnection(cListAccess* owner, HWND window);
    cAccessibleConnection(const cAccessibleConnection&) = delete;
    cAccessibleConnection& operator=(const cAccessibleConnection&) = delete;

    cListAccess* list;
    void AddRef() { InterlockedIncrement(&refs_); }
    void Release() {
        if (InterlockedDecrement(&refs_) == 0) delete this;
    }
    // Runs `work` (returning an HRESULT) on the window's thread: here when
    // this is that thread, else through a message sent to the window, which
    // waits until the thread takes it. Once the window is gone the answer
    // is CO_E_OBJNOTCONNECTED.
    template <class Work>
    HRESULT OnWindowThread(Work work) {
        if (GetCurrentThreadId() == thread_) return accessible::Contained(work);
        accessible::Call call = {&Run<Work>, &work, CO_E_OBJNOTCONNECTED};
        SendMessageW(window_, accessible::CallMessage(), reinterpret_cast<WPARAM>(this),
                     reinterpret_cast<LPARAM>(&call));
        return call.result;
    }
    // The list's object, made at the first WM_GETOBJECT and kept while the
    // window lives (a reference of its own).
    IAccessible* Root();
    // The object of message `index` (a new reference).
    IAccessible* MessageObject(int index);
    // The UI Automation element the announcements come from.
    IRawElementProviderSimple* Provider();
    // The links of message `index`, found once per layout of it. Valid
    // until the list runs anything that may dispatch a message.
    const std::vector<accessible::Link>& Links(int index);
    // Cuts the objects off: the window is going.
    void Disconnect();
    // `count` messages came in before message `at`: the links kept answer
    // for another message now, and the objects made before follow theirs.
    void MessagesInserted(int at, int count);
    // How many times messages were inserted so far.
    size_t Inserts() const { return insertCount_; }
    // Where the message that stood at `index` after `seen` inserts stands
    // now; `gone` when that can no longer be told.
    int Follow(int index, size_t seen) const;
    static const int gone = 0x7fffffff;

private:
    ~cAccessibleConnection();
    template <class Work>
    static HRESULT Run(void* work) {
        return accessible::Contained(*static_cast<Work*>(work));
    }
    // Whether the kept links are still those of message `index`.
    bool LinksKept(int index) const;

    const HWND window_;
    const DWORD thread_;
    LONG refs_ = 1;
    IAccessible* root_ = nullptr;
    IRawElementProviderSimple* provider_ = nullptr;
    // The message whose links were found last, and what its elements were
    // then: the layout pass, their block and their number.
    int linksOf_ = -1;
    unsigned linksPass_ = 0;
    const void* linksItems_ = nullptr;
    size_t linksItemCount_ = 0;
    std::vector<accessible::Link> links_;
    // The inserts from the `logStart_`th on, each (at, count); those before
    // were lost when memory ran out.
    std::vector<std::pair<int, int>> inserts_;
    size_t insertCount_ = 0;
    size_t logStart_ = 0;
};
