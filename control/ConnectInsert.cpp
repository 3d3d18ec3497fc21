// Inserting messages above others (older history): built whole first, then
// moved into the store, with everything that points at messages following
// them and the view kept where the reader is.
#include <new>
#include <vector>

#include "Parts.h"

namespace {
int ClientWidth(HWND window) {
    RECT client = {0, 0, 0, 0};
    if (window) GetClientRect(window, &client);
    return client.right - client.left;
}
}  // namespace

// Nothing of the list changes until every message is built: an unknown style
// throws first, and when memory runs out the messages built so far go in
// (none half made). Past the end of the list is the end.
int cListMsgs::InsertMessages(size_t at, const ListMsgsMessage* batch, size_t count) {
    if (!batch || count == 0) return 0;
    for (size_t i = 0; i < count; ++i) GetStyle(static_cast<unsigned>(batch[i].style));
    if (at >= messages.size()) return AddMessages(batch, count);

    cListStore& store = Parts().store;
    const int width = ClientWidth(hwnd);
    std::vector<cMsg> built;
    try {
        for (size_t i = 0; i < count; ++i)
            built.push_back(store.Build(batch[i].title, batch[i].body, batch[i].style, batch[i].time, width));
    } catch (const std::bad_alloc&) {
    }
    if (built.empty()) return 0;
    const int inserted = static_cast<int>(built.size());
    const int first = static_cast<int>(at);

    cListView& view = Parts().view;
    const int oldPosition = ScrollPosition();
    // The reader's top message stays at its pixel when the messages go in
    // above it, or before it.
    const bool above = first <= FirstMessageReaching(oldPosition);
    const int fromY = messages[at].top;
    if (!store.Insert(at, built)) return 0;
    const int height = messages[at + static_cast<size_t>(inserted)].top - fromY;

    Parts().selection.MessagesInserted(first, inserted, fromY, height);
    Parts().find.MessagesInserted(first, inserted);
    Parts().pointer.MessagesInserted(first, inserted);
    Parts().access.MessagesInserted(first, inserted);
    view.ShiftReadMark(first, inserted);

    ScrollBarLook bar = ScrollBarPicture();
    if (hwnd) {
        const int clientHeight = ClientHeight();
        UpdateScrollInfo(clientHeight);
        const long long position = above ? static_cast<long long>(oldPosition) + height : oldPosition;
        SetScrollPos(hwnd, SB_VERT, ListMsgsLimits::Clamp(position, 0, ListMsgsLimits::maxListHeight), FALSE);
    }
    if (view.RedrawEnabled()) {
        RedrawBackBuffer();
    } else {
        PictureChanged();
    }
    InvalidateView(ScrollBarPicture() != bar);
    Parts().access.AnnounceReorder();
    return inserted;
}
