// The connection between the list and its IAccessible objects: calls from
// other threads carried to the window's thread, the links of the message
// asked about last, and the count of live objects.
#include <new>

#include "access/Accessible.h"
#include "ListMsgs.h"
#include "model/Store.h"

cAccessibleConnection::cAccessibleConnection(cListMsgs* owner)
    : control(owner), window_(owner->hwnd), thread_(GetWindowThreadProcessId(owner->hwnd, nullptr)) {
    accessible::CountObject(1);
}

cAccessibleConnection::~cAccessibleConnection() { accessible::CountObject(-1); }

// A layout that cuts words differently makes a new block of elements (or
// another number of them), and every pass counts: the kept links answer
// for the elements they were found in. Whatever reads a link checks its
// elements' indices, so that even a stale link reads nothing outside.
bool cAccessibleConnection::LinksKept(int index) const {
    if (index != linksOf_ || !control) return false;
    const cMsg& msg = control->messages[index];
    return linksPass_ == StoreOf(control).LayoutPasses() && linksItems_ == msg.items.data() &&
           linksItemCount_ == msg.items.size();
}

const std::vector<accessible::Link>& cAccessibleConnection::Links(int index) {
    if (!LinksKept(index)) {
        linksOf_ = -1;
        const cMsg& msg = control->messages[index];
        std::vector<accessible::Link> found = accessible::LinksOf(msg);
        links_.swap(found);
        linksOf_ = index;
        linksPass_ = StoreOf(control).LayoutPasses();
        linksItems_ = msg.items.data();
        linksItemCount_ = msg.items.size();
    }
    return links_;
}

namespace {
volatile LONG liveObjects = 0;
}  // namespace

long accessible::LiveObjects() { return InterlockedCompareExchange(&liveObjects, 0, 0); }
void accessible::CountObject(long change) { InterlockedExchangeAdd(&liveObjects, change); }

UINT accessible::CallMessage() {
    static const UINT message = RegisterWindowMessageW(L"ListMsgs.AccessibleCall");
    return message;
}

LRESULT accessible::Serve(cListMsgs& control, WPARAM wParam, LPARAM lParam) {
    // Only the list's own objects know the connection's address.
    cAccessibleConnection* connection = control.internal.accessible;
    if (!connection || wParam != reinterpret_cast<WPARAM>(connection) || !lParam) return 0;
    auto* call = reinterpret_cast<Call*>(lParam);
    call->result = call->run(call->work);
    return 1;
}
