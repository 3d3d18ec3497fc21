// Screen readers: the list as an IAccessible list, each message a list item,
// each link of a message a link inside it. The objects read the list only
// through their connection and hold nothing of it: after the window is
// gone they answer that they are disconnected.
#include <algorithm>
#include <new>

#include "access/Accessible.h"
#include "access/ListAccess.h"
#include "Limits.h"
#include "Msg.h"
#include "text/TextEncoding.h"

namespace {

// What a child id names: the list, a message, or a link of a message.
struct Target {
    // Stays null until Resolve has found the list connected, so read it only after Resolve has
    // succeeded.
    cListAccess* list = nullptr;
    // Zero-based index, while child ids start at 1; -1 means the list itself.
    int message = -1;
    // Zero-based index among the message's links; -1 when the target is the list or a whole
    // message, so test message first to tell those two apart.
    int link = -1;
    // Filled by Resolve only when link is 0 or more.
    accessible::Link linkItems;
};

// The length is passed along, so an empty text gives an allocated empty BSTR and not null. The
// callers depend on this: they take a null result for lack of memory.
BSTR ToBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }
BSTR ToBstr(const std::string& text, bool utf8) { return ToBstr(text::ToUtf16(text, utf8)); }

// Both types keep a 32-bit integer at the same place in the VARIANT, so Resolve can read lVal for
// either one.
bool IsChildId(const VARIANT& child) { return child.vt == VT_I4 || child.vt == VT_INT; }

// GetFocus knows only the calling thread's focus, so this gives a true answer only on the window's
// thread. The null test matters too: without it a missing window would equal the null GetFocus
// returns when nothing has the focus.
bool HasFocus(const cAccessDoors& list) {
    HWND window = list.Window();
    return window && GetFocus() == window;
}

// Takes a rectangle in client coordinates. One that merely touches the client area's edge, or has
// no area, has an empty intersection and counts as out of view.
bool InView(const cAccessDoors& list, const RECT& rect) {
    RECT client, seen;
    HWND window = list.Window();
    if (!window || !IsWindowVisible(window)) return false;
    GetClientRect(window, &client);
    return IntersectRect(&seen, &client, &rect) != FALSE;
}

// The messages that hold a selection range, in order.
std::vector<int> SelectedMessages(const cAccessDoors& list) {
    std::vector<int> out;
    const int n = list.MessageCount();
    const int first = list.MarkedFirst();
    if (first < 0) return out;
    const int last = list.MarkedLast();
    // Messages inside the marked range may hold no selection themselves and are left out: with
    // marks 3 to 6 and selFirst -1 in message 5, the result is 3, 4, 6. The test against n keeps
    // the index valid if the marks reach past the last message.
    for (int e = first; e <= last && e < n; ++e)
        if (list.Message(e).selFirst >= 0) out.push_back(e);
    return out;
}

class cAccessibleObject;

// The selected messages as the objects get_accSelection hands out.
class cSelectionEnum final : public cComObject<IEnumVARIANT> {
public:
    // The indices must be current when they are passed in, because seen_ takes the insert count of
    // this moment as the one they match.
    cSelectionEnum(cAccessibleConnection* connection, std::vector<int> messages, size_t position = 0)
        : connection_(connection), messages_(std::move(messages)), position_(position), seen_(connection->Inserts()) {
        connection_->AddRef();
    }

    // Carried out on the window's thread like the objects' calls, so that
    // readers on several threads take turns.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        // Cleared before anything can fail, so a failed call reports that no items were fetched.
        if (fetched) *fetched = 0;
        return connection_->OnWindowThread([&]() -> HRESULT {
            if (!connection_->list) return CO_E_OBJNOTCONNECTED;
            // The stored indices are right for the insert count in seen_. They are moved on first
            // and seen_ is renewed after; in the other order Follow would see no inserts, and
            // without renewing, the next call would move them again.
            for (int& message : messages_) message = connection_->Follow(message, seen_);
            seen_ = connection_->Inserts();
            ULONG got = 0;
            // position_ stays where it was until the whole batch is made. With 3 messages,
            // position 2 and a count of 5, one object is handed out, fetched becomes 1, position_
            // becomes 3 and the answer is S_FALSE.
            while (got < count && position_ + got < messages_.size()) {
                IAccessible* object = connection_->MessageObject(messages_[position_ + got]);
                if (!object) {
                    // Out of memory: nothing handed out, nothing passed.
                    for (ULONG k = 0; k < got; ++k) VariantClear(&out[k]);
                    return E_OUTOFMEMORY;
                }
                VariantInit(&out[got]);
                out[got].vt = VT_DISPATCH;
                // The object goes into the variant without a further AddRef: from here on the
                // reference is the caller's, to be dropped with VariantClear.
                out[got].pdispVal = object;
                ++got;
            }
            position_ += got;
            if (fetched) *fetched = got;
            return got == count ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        return connection_->OnWindowThread([&]() -> HRESULT {
            position_ = std::min<size_t>(messages_.size(), position_ + count);
            return position_ < messages_.size() ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        return connection_->OnWindowThread([&]() -> HRESULT {
            // Only rewinds: the messages stay those that were selected when the enumerator was
            // made, even if the selection has changed since.
            position_ = 0;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return connection_->OnWindowThread([&]() -> HRESULT {
            // The indices must be brought up to date before they are copied: the clone's
            // constructor records the present insert count, so an old index would never be
            // corrected there.
            for (int& message : messages_) message = connection_->Follow(message, seen_);
            seen_ = connection_->Inserts();
            *out = new (std::nothrow) cSelectionEnum(connection_, messages_, position_);
            return *out ? S_OK : E_OUTOFMEMORY;
        });
    }

private:
    // Gives back the reference taken in the constructor. Being private, it keeps outside code from
    // deleting the object directly or placing it on the stack.
    ~cSelectionEnum() override { connection_->Release(); }
    cAccessibleConnection* connection_;
    // Message indices in list order, valid for the insert count in seen_.
    std::vector<int> messages_;
    // Index into messages_ of the next one to hand out; equal to its size at the end.
    size_t position_;
    size_t seen_;
};

// The list (message -1) or one message. A message's links are simple
// children: ids 1..n of the message's object. Each method checks its
// arguments where it is called and does the rest on the window's thread.
class cAccessibleObject final : public cComObject<IAccessible, IDispatch> {
public:
    // Pass -1 for the list or the index of a message as it stands now; seen_ ties that index to
    // the present insert count.
    cAccessibleObject(cAccessibleConnection* connection, int message)
        : connection_(connection), message_(message), seen_(connection->Inserts()) {
        connection_->AddRef();
    }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            cListAccess* list = connection_->list;
            // Asked anew in each call, since a screen reader may keep this object after the list
            // has gone.
            if (!list) return CO_E_OBJNOTCONNECTED;
            // The list's parent is the system's own object for the same window, which in turn
            // leads on to the windows around it.
            if (message_ < 0)
                return AccessibleObjectFromWindow(list->Doors().Window(), static_cast<DWORD>(OBJID_WINDOW),
                                                  __uuidof(IDispatch), reinterpret_cast<void**>(parent));
            // The connection keeps the root object for itself; QueryInterface adds the reference
            // that the caller will release.
            IAccessible* root = connection_->Root();
            return root ? root->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(parent)) : E_FAIL;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return OnWindowThread([&]() -> HRESULT {
            cListAccess* list = connection_->list;
            if (!list) return CO_E_OBJNOTCONNECTED;
            if (message_ < 0) {
                *count = static_cast<long>(list->Doors().MessageCount());
            } else {
                // The object may have outlived its message, so the index is checked before the
                // links are asked for.
                if (!Exists(list->Doors())) return E_FAIL;
                *count = static_cast<long>(connection_->Links(message_).size());
            }
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            // CHILDID_SELF is refused, as an object is not its own child: on the list it leaves
            // message at -1, on a message it leaves link at -1.
            if (target.message < 0 || (message_ >= 0 && target.link < 0)) return E_INVALIDARG;
            // Links are simple elements, asked about through their message.
            if (target.link >= 0) return S_FALSE;
            IAccessible* object = connection_->MessageObject(target.message);
            if (!object) return E_OUTOFMEMORY;
            *out = object;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            const cAccessDoors& list = target.list->Doors();
            const bool utf8 = list.Utf8();
            if (target.message < 0) {
                // The name given through the list comes first, then the window's text. When both
                // are empty the answer is S_FALSE with a null name, which means that there is no
                // name and not that the call failed.
                const std::string given = list.Name();
                if (!given.empty()) {
                    *name = ToBstr(given, utf8);
                } else {
                    HWND window = list.Window();
                    int length = GetWindowTextLengthW(window);
                    // One more than the length, for the terminating null GetWindowTextW writes.
                    // For a text of 4 characters the buffer holds 5, got is 4, and the resize
                    // below cuts the terminator off again. The size is never 0, so &text[0] is
                    // valid.
                    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
                    int got = GetWindowTextW(window, &text[0], length + 1);
                    text.resize(static_cast<size_t>(std::max(got, 0)));
                    if (text.empty()) return S_FALSE;
                    *name = ToBstr(text);
                }
            } else {
                const cMsg& msg = list.Message(target.message);
                *name = ToBstr(target.link >= 0 ? accessible::LinkName(msg, target.linkItems)
                                                : accessible::MessageName(msg),
                               utf8);
            }
            return *name ? S_OK : E_OUTOFMEMORY;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            if (target.message < 0) {
                // The list's value is its status text, a link's value is its target, and a message
                // as a whole has none.
                const std::wstring status = target.list->Doors().Status();
                if (status.empty()) return DISP_E_MEMBERNOTFOUND;
                *value = ToBstr(status);
                return *value ? S_OK : E_OUTOFMEMORY;
            }
            if (target.link < 0) return DISP_E_MEMBERNOTFOUND;
            const cAccessDoors& list = target.list->Doors();
            const cMsg& msg = list.Message(target.message);
            *value = ToBstr(accessible::LinkTarget(msg, target.linkItems), list.Utf8());
            return *value ? S_OK : E_OUTOFMEMORY;
        });
    }

    // A message holding find's current match says which it is.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            if (target.message < 0 || target.link >= 0) return DISP_E_MEMBERNOTFOUND;
            const std::wstring said = target.list->MatchDescription(target.message);
            if (said.empty()) return DISP_E_MEMBERNOTFOUND;
            *text = ToBstr(said);
            return *text ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return NoText(child, text); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return NoText(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        if (topic) *topic = 0;
        return NoText(child, file);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        VariantInit(role);
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            role->vt = VT_I4;
            // The message is tested first, because the link is -1 for the list as well as for a
            // whole message.
            role->lVal = target.message < 0  ? ROLE_SYSTEM_LIST
                         : target.link < 0 ? ROLE_SYSTEM_LISTITEM
                                           : ROLE_SYSTEM_LINK;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        VariantInit(state);
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            const cAccessDoors& list = target.list->Doors();
            long flags = 0;
            if (target.message < 0) {
                flags = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY;
                // IsWindowVisible is also false when a parent window is hidden, so the list is
                // then reported invisible too.
                if (!IsWindowVisible(list.Window())) flags |= STATE_SYSTEM_INVISIBLE;
                if (HasFocus(list)) flags |= STATE_SYSTEM_FOCUSED;
            } else {
                const cMsg& msg = list.Message(target.message);
                if (target.link < 0) {
                    flags = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE |
                            STATE_SYSTEM_EXTSELECTABLE;
                    // The rectangle is compared with the client area, so a message of which a part
                    // still shows is not off screen. In a hidden window InView is false and every
                    // message is off screen.
                    if (!InView(list, accessible::MessageRect(list, msg))) flags |= STATE_SYSTEM_OFFSCREEN;
                    if (msg.selFirst >= 0) flags |= STATE_SYSTEM_SELECTED;
                    // The list remembers a focused message even while another window has the
                    // focus, so both tests are needed before the state may say focused.
                    if (HasFocus(list) && target.list->FocusedMessage() == target.message)
                        flags |= STATE_SYSTEM_FOCUSED;
                } else {
                    flags = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_LINKED;
                    if (!InView(list, accessible::LinkRect(list, msg, target.linkItems)))
                        flags |= STATE_SYSTEM_OFFSCREEN;
                }
            }
            state->vt = VT_I4;
            state->lVal = flags;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        return OnWindowThread([&]() -> HRESULT {
            cListAccess* list = connection_->list;
            if (!list) return CO_E_OBJNOTCONNECTED;
            // S_FALSE with the variant left empty says that the focus is neither here nor in a
            // child.
            if (!HasFocus(list->Doors())) return S_FALSE;
            const int focused = list->FocusedMessage();
            const bool hasMessage = focused >= 0 && focused < list->Doors().MessageCount();
            if (message_ >= 0) {
                // A message's object answers for itself alone; the list's object is the one that
                // tells which message has the focus.
                if (focused != message_) return S_FALSE;
                focus->vt = VT_I4;
                focus->lVal = CHILDID_SELF;
                return S_OK;
            }
            // The window has the focus but no valid message does, as in an empty list: then the
            // list itself is the focused object.
            if (!hasMessage) {
                focus->vt = VT_I4;
                focus->lVal = CHILDID_SELF;
                return S_OK;
            }
            return PutMessage(focused, focus);
        });
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        return OnWindowThread([&]() -> HRESULT {
            cListAccess* list = connection_->list;
            if (!list) return CO_E_OBJNOTCONNECTED;
            const cAccessDoors& doors = list->Doors();
            // A message has no selectable children, so its object can only report itself, and only
            // while it holds part of the selection.
            if (message_ >= 0) {
                if (!Exists(doors) || doors.Message(message_).selFirst < 0) return S_FALSE;
                selection->vt = VT_I4;
                selection->lVal = CHILDID_SELF;
                return S_OK;
            }
            // The result takes three forms: empty with S_FALSE for no message, the message's
            // object for one, and an enumerator for several.
            std::vector<int> selected = SelectedMessages(doors);
            if (selected.empty()) return S_FALSE;
            if (selected.size() == 1) return PutMessage(selected[0], selection);
            // The indices were read just now on the window's thread, so they match the insert
            // count the enumerator's constructor records.
            auto* messages = new (std::nothrow) cSelectionEnum(connection_, std::move(selected));
            if (!messages) return E_OUTOFMEMORY;
            selection->vt = VT_UNKNOWN;
            selection->punkVal = messages;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            // Links alone have a default action; accDoDefaultAction refuses the list and whole
            // messages with the same code.
            if (target.link < 0) return DISP_E_MEMBERNOTFOUND;
            *action = SysAllocString(L"Przejd\u017A");
            return *action ? S_OK : E_OUTOFMEMORY;
        });
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return OnWindowThread([&]() -> HRESULT { return Select(flags, child); });
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            const cAccessDoors& list = target.list->Doors();
            RECT rect;
            if (target.message < 0) {
                GetClientRect(list.Window(), &rect);
            } else {
                const cMsg& msg = list.Message(target.message);
                rect = target.link < 0 ? accessible::MessageRect(list, msg)
                                       : accessible::LinkRect(list, msg, target.linkItems);
            }
            // All three rectangles are in client coordinates, so one shift by the screen position
            // of the client area's corner serves them all. A left of 10 with the corner at 300
            // gives 310; width and height are not affected.
            POINT origin = {0, 0};
            ClientToScreen(list.Window(), &origin);
            *left = rect.left + origin.x;
            *top = rect.top + origin.y;
            *width = rect.right - rect.left;
            *height = rect.bottom - rect.top;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        VariantInit(end);
        return OnWindowThread([&]() -> HRESULT { return Navigate(direction, start, end); });
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        return OnWindowThread([&]() -> HRESULT {
            cListAccess* list = connection_->list;
            if (!list) return CO_E_OBJNOTCONNECTED;
            const cAccessDoors& doors = list->Doors();
            POINT point = {x, y};
            ScreenToClient(doors.Window(), &point);
            RECT client;
            GetClientRect(doors.Window(), &client);
            // Also keeps out points above or below the client area, which would otherwise be
            // matched to messages scrolled out of view.
            if (!PtInRect(&client, point)) return S_FALSE;
            // Messages are looked up by their place in the whole content, not in the window: y 40
            // at scroll position 1000 is content 1040. The sum is made in 64 bits so that it can't
            // overflow, and it is narrowed to int only after the limit check below.
            const long long contentY = static_cast<long long>(point.y) + doors.ScrollPosition();
            const int m =
                contentY > ListMsgsLimits::maxListHeight ? -1 : doors.MessageAt(static_cast<int>(contentY));
            if (message_ < 0) {
                if (m < 0) {
                    hit->vt = VT_I4;
                    hit->lVal = CHILDID_SELF;
                    return S_OK;
                }
                return PutMessage(m, hit);
            }
            // A point over a neighbouring message, or over none, is outside this object even
            // though it lies in the window.
            if (m != message_) return S_FALSE;
            const cMsg& msg = doors.Message(m);
            // LinkAt wants a point relative to the message's body. With content y 1040, a message
            // top of 1000 and a body top of 12, the result is 28. There is no horizontal scroll
            // position to add to x.
            const POINT inBody = {point.x - msg.bodyRect.left,
                                  static_cast<int>(contentY) - msg.top - msg.bodyRect.top};
            const int link = accessible::LinkAt(msg, connection_->Links(m), inBody);
            hit->vt = VT_I4;
            // Link indices start at 0 and child ids at 1, so the first link is reported as 1; a
            // hit beside the links is the message itself.
            hit->lVal = link >= 0 ? static_cast<long>(link + 1) : CHILDID_SELF;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            if (FAILED(hr)) return hr;
            // The first item stands for the whole link, and the test for an empty set keeps the
            // index valid. The link test comes first, since linkItems is filled only for a link.
            if (target.link < 0 || target.linkItems.items.empty()) return DISP_E_MEMBERNOTFOUND;
            target.list->Doors().ActivateLink(target.message, target.linkItems.items[0]);
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

private:
    ~cAccessibleObject() override { connection_->Release(); }

    // False for the list's own object, and for an index past the end once messages have been
    // removed.
    bool Exists(const cAccessDoors& list) const { return message_ >= 0 && message_ < list.MessageCount(); }

    // Turns a child id, read relative to this object, into a checked target. On success list is
    // set and the message and link, where given, are in range, so the callers use them without
    // further tests. It relies on message_ being current and so has to run inside OnWindowThread.
    HRESULT Resolve(const VARIANT& child, Target& target) {
        cListAccess* list = connection_->list;
        // The window is tested as well, because the callers pass its handle on without checking
        // it.
        if (!list || !list->Doors().Window()) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(child)) return E_INVALIDARG;
        const long id = child.lVal;
        target.list = list;
        const long n = static_cast<long>(list->Doors().MessageCount());
        if (message_ < 0) {
            if (id == CHILDID_SELF) return S_OK;
            // Ids run from 1 to n: id 3 is message 2, and in an empty list every id but
            // CHILDID_SELF is refused.
            if (id < 1 || id > n) return E_INVALIDARG;
            target.message = static_cast<int>(id - 1);
            return S_OK;
        }
        if (!Exists(list->Doors())) return E_INVALIDARG;
        target.message = message_;
        if (id == CHILDID_SELF) return S_OK;
        const std::vector<accessible::Link>& links = connection_->Links(message_);
        if (id < 1 || id > static_cast<long>(links.size())) return E_INVALIDARG;
        // Copied into the target, so that later calls to Links can't change what it names.
        target.linkItems = links[static_cast<size_t>(id - 1)];
        target.link = static_cast<int>(id - 1);
        return S_OK;
    }

    HRESULT NoText(const VARIANT& child, BSTR* text) {
        if (!text) return E_POINTER;
        *text = nullptr;
        return OnWindowThread([&]() -> HRESULT {
            Target target;
            HRESULT hr = Resolve(child, target);
            // A bad child id or a lost connection is reported as such; a valid child gets the
            // answer that it has no such text.
            return FAILED(hr) ? hr : DISP_E_MEMBERNOTFOUND;
        });
    }

    HRESULT Select(long flags, const VARIANT& child) {
        Target target;
        HRESULT hr = Resolve(child, target);
        if (FAILED(hr)) return hr;
        // The list itself can't be selected. A link's id is accepted and acts on the whole
        // message, as only target.message is used below.
        if (target.message < 0) return E_INVALIDARG;
        const long known = SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION | SELFLAG_EXTENDSELECTION |
                           SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION;
        // All flags are checked before anything changes, so a refused call leaves the selection
        // and the focus as they were. Adding and removing exclude each other, and taking the
        // selection goes with none of the other selection flags; taking the focus may be combined
        // with any of them.
        if (flags & ~known) return E_INVALIDARG;
        if ((flags & SELFLAG_ADDSELECTION) && (flags & SELFLAG_REMOVESELECTION)) return E_INVALIDARG;
        if ((flags & SELFLAG_TAKESELECTION) && (flags & (SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION |
                                                         SELFLAG_EXTENDSELECTION)))
            return E_INVALIDARG;
        cAccessDoors& list = target.list->Doors();
        const int m = target.message;
        // The selection is one range of messages: adding or extending
        // reaches from the messages selected so far to this one.
        if (flags & SELFLAG_TAKESELECTION) {
            list.SelectMessages(m, m);
        } else if (flags & (SELFLAG_ADDSELECTION | SELFLAG_EXTENDSELECTION)) {
            std::vector<int> selected = SelectedMessages(list);
            int first = m, last = m;
            // With messages 2 to 4 selected, adding 7 selects 2 to 7, including 5 and 6; adding 3
            // gives 2 to 4 again. With nothing selected the range is the one message.
            if (!selected.empty()) {
                first = std::min(first, selected.front());
                last = std::max(last, selected.back());
            }
            list.SelectMessages(first, last);
        } else if (flags & SELFLAG_REMOVESELECTION) {
            // Removing a selected message drops the whole selection, not just its part in that
            // message; for a message outside the selection nothing happens.
            if (m < list.MessageCount() && list.Message(m).selFirst >= 0) list.ClearSelection();
        }
        // The selection may have run host code, and so may taking the
        // focus: look the list up again after each.
        if ((flags & SELFLAG_TAKEFOCUS) && connection_->list) {
            // The count is read again, since host code may have removed messages and left m past
            // the end.
            if (m < connection_->list->Doors().MessageCount()) {
                connection_->list->Doors().TakeFocus();
                if (cListAccess* still = connection_->list) still->FocusMessage(m, true);
            }
        }
        return S_OK;
    }

    HRESULT Navigate(long direction, const VARIANT& start, VARIANT* end) {
        Target from;
        HRESULT hr = Resolve(start, from);
        if (FAILED(hr)) return hr;
        const cAccessDoors& list = from.list->Doors();
        const bool self = start.lVal == CHILDID_SELF;
        if (message_ < 0) {
            const int n = list.MessageCount();
            int to = -1;
            if (self) {
                // The ends need no special case for an empty list: first gives 0, last gives -1,
                // and the range check below turns both into S_FALSE.
                if (direction == NAVDIR_FIRSTCHILD) to = 0;
                else if (direction == NAVDIR_LASTCHILD) to = n - 1;
                else if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) return E_INVALIDARG;
                else return S_FALSE;  // the list's siblings are its parent's to tell
            } else {
                to = Step(direction, from.message, n);
                // Must come before the range check, which would otherwise turn an unknown
                // direction into S_FALSE.
                if (to == -2) return E_INVALIDARG;
            }
            if (to < 0 || to >= n) return S_FALSE;
            return PutMessage(to, end);
        }
        if (!Exists(list)) return E_FAIL;
        const int links = static_cast<int>(connection_->Links(message_).size());
        if (self) {
            if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
                if (links == 0) return S_FALSE;
                end->vt = VT_I4;
                // Link ids start at 1, so the id of the last link equals their number.
                end->lVal = direction == NAVDIR_FIRSTCHILD ? 1 : links;
                return S_OK;
            }
            // A message's neighbours are the messages before and after it.
            const int to = Step(direction, message_, list.MessageCount());
            if (to == -2) return E_INVALIDARG;
            if (to < 0 || to >= list.MessageCount()) return S_FALSE;
            return PutMessage(to, end);
        }
        // The start is a link here, as CHILDID_SELF was dealt with above. Of two links, next from
        // index 0 gives index 1 and so id 2, while previous gives -1 and S_FALSE.
        const int to = Step(direction, from.link, links);
        if (to == -2) return E_INVALIDARG;
        if (to < 0 || to >= links) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to + 1;
        return S_OK;
    }

    // The neighbour of `from` among `count` in a direction; -2 for a
    // direction that names none.
    static int Step(long direction, int from, int count) {
        // The result may lie outside the siblings, and the callers check it against their count.
        // Previous from 0 gives -1, the same as a direction without a neighbour; as from is at
        // least 0, -2 can't arise by counting and stays free for unknown directions.
        switch (direction) {
            case NAVDIR_NEXT:
            case NAVDIR_DOWN: return from + 1;
            case NAVDIR_PREVIOUS:
            case NAVDIR_UP: return from - 1;
            case NAVDIR_LEFT:
            // Messages stand one above another, so left and right are valid directions that lead
            // nowhere, not bad arguments.
            case NAVDIR_RIGHT: return -1;
            case NAVDIR_FIRSTCHILD:
            case NAVDIR_LASTCHILD: return -1;  // simple elements have no children
            default: (void)count; return -2;
        }
    }

    // The index must already be in range, because MessageObject doesn't check it. The variant is
    // filled only on success and takes over the new object without a further AddRef, so the caller
    // has to clear it.
    HRESULT PutMessage(int index, VARIANT* out) {
        IAccessible* object = connection_->MessageObject(index);
        if (!object) return E_OUTOFMEMORY;
        out->vt = VT_DISPATCH;
        out->pdispVal = object;
        return S_OK;
    }

    // Every call first finds where the object's message stands now:
    // messages inserted above it since moved it on.
    template <class Work>
    HRESULT OnWindowThread(Work work) {
        // The work captures the caller's locals and out pointers by reference, so it must be
        // finished when this returns. Methods that use message_ have to come through here and not
        // call the connection directly, or they would work with an old index.
        return connection_->OnWindowThread([&]() -> HRESULT {
            // With message_ at 4 and two messages inserted above it since, it becomes 6. Renewing
            // seen_ afterwards keeps the next call from counting the same two again.
            message_ = connection_->Follow(message_, seen_);
            seen_ = connection_->Inserts();
            return work();
        });
    }

    // Holds one reference from the constructor to the destructor, so the connection outlives this
    // object even when its list is gone.
    cAccessibleConnection* connection_;
    // -1: the list; cAccessibleConnection::gone: a message it lost track of.
    int message_;
    // The insert count for which message_ is right; the two must be changed together.
    size_t seen_;
};

}  // namespace

IAccessible* cAccessibleConnection::Root() {
    // Made at the first request and then kept, so the list has one root object. No new one is made
    // once the list is gone, and the result may be null. The pointer is returned without an
    // AddRef: a caller that hands it out must add a reference, as get_accParent does through
    // QueryInterface.
    if (!root_ && list) root_ = new (std::nothrow) cAccessibleObject(this, -1);
    return root_;
}

IAccessible* cAccessibleConnection::MessageObject(int index) {
    if (!list) return nullptr;
    // A new object for each call, so two requests for the same message give different pointers.
    // Null means no list or no memory; the callers have checked the list just before and so report
    // lack of memory.
    return new (std::nothrow) cAccessibleObject(this, index);
}
