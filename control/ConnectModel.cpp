// The list's store: its doors, and the list's calls that add messages, lay
// them out and find them, handed to the store (and, for adding, to the view).
#include "ConnectModel.h"
#include "model/RecordDoors.h"


#include "ConnectFollow.h"
#include "Parts.h"

int cStoreDoorsFromList::SeparatorPixels() const { return list_.SeparatorPixels(); }

HWND cStoreDoorsFromList::Window() const { return list_.hwnd; }

void cStoreDoorsFromList::PassBegins() { list_.Parts().view.CountPictureChange(); }

bool cStoreDoorsFromList::ViewPlace(int& position, bool& atEnd) const {
    if (!list_.hwnd) return false;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(list_.hwnd, SB_VERT, &info);
    position = info.nPos;
    // The range the bar holds is the list as the view last showed it.
    atEnd = cListView::ShowsEnd(info.nPos, static_cast<long long>(info.nMax) + 1, list_.Parts().view.RangeViewHeight());
    return true;
}

void cStoreDoorsFromList::SetViewPosition(int position) {
    if (list_.hwnd) SetScrollPos(list_.hwnd, SB_VERT, position, FALSE);
}

cListStore& StoreOf(const cListMsgs* owner) { return owner->Parts().store; }

std::vector<cMsgItem>& ParseRoomOf(const cListMsgs* owner) { return owner->Parts().store.ParseRoom(); }

void StyleLookChanged(cListMsgs* owner) {
    owner->PictureChanged();
    owner->Parts().store.InputsChanged();
}

void StyleFontsReplaced(cListMsgs* owner) { owner->ReleaseUnusedFallbackFonts(); }

SIZE EmoticonPixelsOf(const cListMsgs* owner, const cEmoticon& emoticon) { return owner->EmoticonPixels(emoticon); }

namespace {
RECT ClientRect(HWND window) {
    RECT client = {0, 0, 0, 0};
    if (window) GetClientRect(window, &client);
    return client;
}
}  // namespace

int cListMsgs::NextTop(const cMsg& previous) const { return Parts().store.NextTop(previous); }

bool cListMsgs::MayDrawOutsideBoxes() { return Parts().store.MayDrawOutsideBoxes(); }

// Everything that can fail happens while the store builds the message: what
// follows the append allocates nothing (but for the screen readers'
// announcement, which is left out when memory runs out), so an added message
// is always stored, counted in the scroll range and painted.
int cListMsgs::AddMessage(const char* title, const char* body, int styleNumber) {
    cListStore& store = Parts().store;
    RECT client = ClientRect(hwnd);
    int width = client.right - client.left;
    int clientHeight = client.bottom - client.top;
    bool wasEmpty = messages.empty();
    int top = wasEmpty ? 0 : store.NextTop(messages.back());
    cListView& view = Parts().view;
    if (!view.RedrawEnabled()) {
        // Parsed and laid out only: the scroll range, the position and the
        // picture follow once redraw is on again.
        const bool stays = StaysWhileOff(*this);
        if (!store.Append(title, body, styleNumber, width, top)) return -1;
        if (stays) {
            Parts().follow.AddedBelow(1);
            InvalidateView(false);
        } else {
            view.AddedWhileOff();
        }
        return 0;
    }
    if (follow == ListMsgsFollow::AtEnd && (!Parts().follow.AtEnd() || selecting))
        return AddBelowView(*this, title, body, styleNumber);
    int oldPosition = ScrollPosition();
    // The picture can be shifted when it shows the end of the list as it stands.
    bool shiftable = !wasEmpty && hwnd && view.ShowsListAt(oldPosition, width, clientHeight) &&
                     store.LayoutComplete() && SeparatorPixels() >= 0 && oldPosition == totalHeight - clientHeight &&
                     oldPosition >= 0 && !store.MayDrawOutsideBoxes();

    if (!store.Append(title, body, styleNumber, width, top)) return -1;

    ScrollBarLook bar = ScrollBarPicture();
    UpdateScrollInfo(clientHeight);
    if (hwnd) SetScrollPos(hwnd, SB_VERT, totalHeight - clientHeight, FALSE);
    int shift = ScrollPosition() - oldPosition;
    if (shiftable && store.LayoutComplete() && shift > 0 && shift < clientHeight &&
        ScrollPosition() == totalHeight - clientHeight)
        view.ShiftBackBuffer(shift);
    else
        RedrawBackBuffer();
    InvalidateView(ScrollBarPicture() != bar);
    Parts().access.AnnounceMessage(static_cast<int>(messages.size()) - 1);
    return 0;
}

int cListMsgs::AddMessages(const ListMsgsMessage* batch, size_t count) {
    if (!batch || count == 0) return 0;
    const bool wasOff = !RedrawEnabled();
    OnSetRedraw(false);
    int added = 0;
    try {
        for (size_t i = 0; i < count; ++i) {
            Parts().store.StampNext(batch[i].time);
            if (AddMessage(batch[i].title, batch[i].body, batch[i].style) != 0) break;
            ++added;
        }
    } catch (...) {
        // What was added before the unknown style is shown, as it would be
        // after as many single calls.
        if (!wasOff) OnSetRedraw(true);
        throw;
    }
    if (!wasOff) OnSetRedraw(true);
    return added;
}

bool cListMsgs::Relayout(int width) { return Parts().store.Relayout(width); }

int cListMsgs::FirstMessageReaching(int y) const { return Parts().store.FirstMessageReaching(y); }

int cListMsgs::MessageAt(int y) const { return Parts().store.MessageAt(y); }
