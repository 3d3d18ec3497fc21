// The connection between the list and its IAccessible objects: calls from
// other threads carried to the window's thread, the links of the message
// asked about last, and the count of live objects.
#include <new>

#include "access/Accessible.h"
#include "access/ListAccess.h"
#include "Msg.h"

cAccessibleConnection::cAccessibleConnection(cListAccess* owner, HWND window)
    : list(owner), window_(window), thread_(GetWindowThreadProcessId(window, nullptr)) {
    accessible::CountObject(1);
}

cAccessibleConnection::~cAccessibleConnection() { accessible::CountObject(-1); }

// A layout that cuts words differently makes a new block of elements (or
// another number of them), and every pass counts: the kept links answer
// for the elements they were found in. Whatever reads a link checks its
// elements' indices, so that even a stale link reads nothing outside.
bool cAccessibleConnection::LinksKept(int index) const {
    if (index != linksOf_ || !list) return false;
    const cAccessDoors& doors = list->Doors();
    const cMsg& msg = doors.Message(index);
    return linksPass_ == doors.LayoutPasses() && linksItems_ == msg.items.data() &&
           linksItemCount_ == msg.items.size();
}

const std::vector<accessible::Link>& cAccessibleConnection::Links(int index) {
    if (!LinksKept(index)) {
        linksOf_ = -1;
        const cAccessDoors& doors = list->Doors();
        const cMsg& msg = doors.Message(index);
        std::vector<accessible::Link> found = accessible::LinksOf(msg);
        links_.swap(found);
        linksOf_ = index;
        linksPass_ = doors.LayoutPasses();
        linksItems_ = msg.items.data();
        linksItemCount_ = msg.items.size();
    }
    return links_;
}

void cAccessibleConnection::MessagesInserted(int at, int count) {
    linksOf_ = -1;
    links_.clear();
    ++insertCount_;
    try {
        inserts_.emplace_back(at, count);
    } catch (const std::bad_alloc&) {
        // The objects made before can no longer tell their message: they
        // answer as gone rather than read another one.
        inserts_.clear();
        logStart_ = insertCount_;
    }
}

int cAccessibleConnection::Follow(int index, size_t seen) const {
    if (index < 0 || index == gone) return index;
    if (seen < logStart_) return gone;
    for (size_t k = seen; k < insertCount_; ++k) {
        const std::pair<int, int>& insert = inserts_[k - logStart_];
        if (index >= insert.first) index += insert.second;
    }
    return index;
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
