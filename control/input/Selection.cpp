// Hit tests, mouse selection and links.
#include <algorithm>

#include "input/LinkTooltip.h"
#include "ListMsgs.h"
#include "Parts.h"

namespace {

int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// Shared system cursors, loaded once.
HCURSOR HandCursor() {
    static const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    return hand;
}
HCURSOR IBeamCursor() {
    static const HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
    return beam;
}

}  // namespace

int cMsg::ItemAt(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (!item.IsHitTestable()) continue;
        if (item.x <= dx && dx <= item.x + item.cx && item.y <= dy && dy <= item.y + item.cy)
            return i;
    }
    return -1;
}

// Reads the elements as lines from left to right: where does a selection that
// starts at p begin?
int cMsg::FirstItemFrom(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    if (dy < 0) return 0;
    int prevRight = 0, prevBottom = 0;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (!item.IsHitTestable()) continue;
        // The element begins a new line and the point lies right of where
        // the previous line ends: the selection begins on the next line.
        if (item.x < prevRight && dx >= prevRight && dy < prevBottom) return i;
        if (dx < item.x + item.cx && dy < item.y + item.cy) return i;
        prevRight = item.x + item.cx;
        prevBottom = item.y + item.cy;
    }
    return -1;
}

int cMsg::LastItemUpTo(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    int count = ItemCount();
    if (dy > bodyRect.bottom - bodyRect.top) return count - 1;
    for (int i = count - 1; i >= 0; --i) {
        const cMsgItem& item = items[i];
        if (!item.IsHitTestable()) continue;
        if (item.x == 0 && dx < 0 && dy >= item.y) return i > 0 ? i - 1 : -1;
        if (dx >= item.x && dy >= item.y) return i;
    }
    return -1;
}

int cMsg::LinkAt(POINT p, std::string& target) const {
    int i = LinkIndexAt(p);
    if (i >= 0) target = items[i].linkTarget;
    return i;
}

int cMsg::LinkIndexAt(POINT p) const {
    int dx = p.x - bodyRect.left, dy = p.y - bodyRect.top;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (item.kind != ItemKind::Link) continue;
        if (item.x <= dx && dx <= item.x + item.cx && item.y <= dy && dy <= item.y + item.cy) return i;
    }
    return -1;
}

namespace {
// Widens [first, last] to hold message e.
void Include(int e, int& first, int& last) {
    if (first < 0 || e < first) first = e;
    if (e > last) last = e;
}
}  // namespace

// Only the marked messages can have a range: the rest need no visit.
void cListMsgs::ClearSelection() {
    int n = static_cast<int>(messages.size());
    int changedFirst = -1, changedLast = -1;
    if (internal.markedFirst >= 0) {
        for (int e = internal.markedFirst; e <= internal.markedLast && e < n; ++e) {
            cMsg& msg = messages[e];
            if (msg.selFirst == -1 && msg.selLast == -1) continue;
            msg.selFirst = msg.selLast = -1;
            Include(e, changedFirst, changedLast);
        }
    }
    internal.markedFirst = internal.markedLast = -1;
    selFirstMsg = selLastMsg = selFirstItem = selLastItem = -1;
    RepaintMessages(changedFirst, changedLast);
    if (changedFirst >= 0) Parts().access.AnnounceSelection();
}

void cListMsgs::SelectAll() {
    if (selecting) {
        selecting = 0;
        ReleaseCapture();
    }
    int n = static_cast<int>(messages.size());
    if (n == 0) return;
    selFirstMsg = dragFirstMsg = 0;
    selLastMsg = dragLastMsg = n - 1;
    selFirstItem = 0;
    selLastItem = messages[n - 1].ItemCount() - 1;
    SetDragRanges();
    RedrawBackBuffer();
    InvalidateView(false);
    Parts().access.AnnounceSelection();
}

void cListMsgs::SelectMessages(int first, int last) {
    const int n = static_cast<int>(messages.size());
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (first > last) return;
    if (selecting) {
        selecting = 0;
        ReleaseCapture();
    }
    selFirstMsg = dragFirstMsg = first;
    selLastMsg = dragLastMsg = last;
    selFirstItem = 0;
    selLastItem = messages[last].ItemCount() - 1;
    int changedFirst = -1, changedLast = -1;
    ApplyDragRanges(changedFirst, changedLast);
    RepaintMessages(changedFirst, changedLast);
    Parts().access.AnnounceSelection();
}

// Every message outside [markedFirst, markedLast] has no range, so a drag move
// touches only the messages whose ranges change, not the whole store.
void cListMsgs::MarkRange(int first, int last) {
    if (first < 0 || last < first) {
        internal.markedFirst = internal.markedLast = -1;
    } else {
        internal.markedFirst = first;
        internal.markedLast = last;
    }
}

void cListMsgs::SetDragRanges() {
    int changedFirst = -1, changedLast = -1;
    ApplyDragRanges(changedFirst, changedLast);
}

void cListMsgs::ApplyDragRanges(int& changedFirst, int& changedLast) {
    changedFirst = changedLast = -1;
    int n = static_cast<int>(messages.size());
    bool empty = dragFirstMsg < 0 || dragLastMsg < 0 || dragFirstMsg > dragLastMsg;
    int first = empty ? -1 : dragFirstMsg;
    int last = empty ? -1 : std::min(dragLastMsg, n - 1);
    auto set = [&](int e, int from, int to) {
        cMsg& msg = messages[e];
        if (msg.selFirst == from && msg.selLast == to) return;
        msg.selFirst = from;
        msg.selLast = to;
        Include(e, changedFirst, changedLast);
    };
    if (internal.markedFirst >= 0) {
        for (int e = internal.markedFirst; e <= internal.markedLast && e < n; ++e)
            if (e < first || e > last) set(e, -1, -1);
    }
    if (!empty) {
        for (int e = first; e <= last; ++e) {
            cMsg& msg = messages[e];
            int lastItem = msg.ItemCount() - 1;
            int from = e == dragFirstMsg ? selFirstItem : 0;
            int to = std::min(e == dragLastMsg ? selLastItem : lastItem, lastItem);
            if (from > to) from = to = -1;
            set(e, from, to);
        }
    }
    MarkRange(first, last);
}

void cListMsgs::OnLButtonDown(WPARAM, LPARAM lParam) {
    if (messages.empty()) return;
    SetCapture(hwnd);
    int x = PointX(lParam);
    int y = PointY(lParam) + ScrollPosition();
    int m = MessageAt(y);
    if (m >= 0) {
        cMsg& msg = messages[m];
        int link = msg.LinkIndexAt({x, y - msg.top});
        if (link >= 0) {
            // A press on a link starts no selection; the release decides.
            pressedLinkMsg = msg.index;
            pressedLinkItem = link;
            return;
        }
    }
    // A press off a link ends a drag whose release was lost; only a press in
    // a message starts a new one.
    selecting = 0;
    if (selFirstMsg != -1) ClearSelection();
    if (pressedLinkMsg != -1) return;
    anchorX = x;
    anchorY = y;
    selLastMsg = dragFirstMsg = dragLastMsg = -1;
    m = MessageAt(anchorY);
    if (m >= 0) {
        selFirstMsg = m;
        selecting = 1;
    }
}

void cListMsgs::OnMouseMove(WPARAM, LPARAM lParam) {
    if (messages.empty()) return;
    int x = PointX(lParam);
    int y = PointY(lParam) + ScrollPosition();
    UpdateLinkCursor(x, y);
    if (!selecting) return;

    int m = MessageAt(y);
    if (m >= 0)
        selLastMsg = m;
    else if (selLastMsg == -1)
        return;

    bool forward = selFirstMsg < selLastMsg ||
                   (selFirstMsg == selLastMsg && (anchorY < y || (anchorY == y && anchorX < x)));
    POINT anchor = {anchorX, anchorY};
    POINT pointer = {x, y};
    dragFirstMsg = forward ? selFirstMsg : selLastMsg;
    dragLastMsg = forward ? selLastMsg : selFirstMsg;
    POINT from = forward ? anchor : pointer;
    POINT to = forward ? pointer : anchor;
    const cMsg& firstMsg = messages[dragFirstMsg];
    const cMsg& lastMsg = messages[dragLastMsg];
    selFirstItem = firstMsg.FirstItemFrom({from.x, from.y - firstMsg.top});
    selLastItem = lastMsg.LastItemUpTo({to.x, to.y - lastMsg.top});

    int n = static_cast<int>(messages.size());
    if (selFirstItem < 0) {
        // The start lies after the end of its message: begin with the next one.
        selFirstItem = 0;
        if (++dragFirstMsg > n - 1) dragFirstMsg = dragLastMsg = -1;
    }
    if (selLastItem < 0) {
        // The end lies before the start of its message: end with the one before.
        if (--dragLastMsg < 0)
            dragLastMsg = -1;
        else
            selLastItem = messages[dragLastMsg].ItemCount() - 1;
    }
    if (dragFirstMsg == dragLastMsg && selFirstItem > selLastItem) std::swap(selFirstItem, selLastItem);

    int changedFirst = -1, changedLast = -1;
    ApplyDragRanges(changedFirst, changedLast);
    RepaintMessages(changedFirst, changedLast);
}

void cListMsgs::OnLButtonUp(WPARAM, LPARAM lParam) {
    bool wasSelecting = selecting != 0;
    selecting = 0;
    ReleaseCapture();
    if (pressedLinkMsg != -1) {
        FinishLinkPress(PointX(lParam), PointY(lParam) + ScrollPosition());
        return;
    }
    if (wasSelecting) {
        selFirstMsg = dragFirstMsg;
        selLastMsg = dragLastMsg;
        Parts().access.AnnounceSelection();
    }
}

void cListMsgs::OnLButtonDblClk(WPARAM, LPARAM lParam) {
    if (selecting) {
        selecting = 0;
        ReleaseCapture();
    }
    if (messages.empty()) return;
    if (selFirstMsg != -1) ClearSelection();
    int x = PointX(lParam);
    int y = PointY(lParam) + ScrollPosition();
    int m = MessageAt(y);
    if (m >= 0) {
        cMsg& msg = messages[m];
        int i = msg.ItemAt({x, y - msg.top});
        selFirstMsg = selLastMsg = msg.index;
        selFirstItem = selLastItem = i;
        msg.selFirst = msg.selLast = i;
        if (internal.markedFirst < 0) {
            MarkRange(m, m);
        } else {
            MarkRange(std::min(internal.markedFirst, m), std::max(internal.markedLast, m));
        }
    }
    RepaintMessages(m, m);
    Parts().access.AnnounceSelection();
}

void cListMsgs::UpdateLinkCursor(int x, int contentY) {
    int m = MessageAt(contentY);
    int link = -1;
    if (m >= 0) {
        const cMsg& msg = messages[m];
        link = msg.LinkIndexAt({x, contentY - msg.top});
    }
    SetPointerCursor(link >= 0 ? HandCursor() : IBeamCursor());
    if (showLinkTargets || internal.linkTooltip)
        PointerOverLink(*this, m, link, MAKELPARAM(x, contentY - ScrollPosition()));
}

// The cursor belongs to the window class, which every list shares; it is
// set only when it changes (a pointer move would otherwise cost a call).
void cListMsgs::SetPointerCursor(HCURSOR cursor) {
    if (!hwnd) return;
    if (reinterpret_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR)) != cursor)
        SetClassLongPtrA(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void cListMsgs::FinishLinkPress(int x, int contentY) {
    SetPointerCursor(IBeamCursor());
    int m = MessageAt(contentY);
    int link = -1;
    if (m >= 0) {
        const cMsg& msg = messages[m];
        link = msg.LinkIndexAt({x, contentY - msg.top});
    }
    bool clicked = link >= 0 && m == pressedLinkMsg && link == pressedLinkItem;
    // Reset before the callback: it may run a modal loop that delivers
    // another release to this control.
    pressedLinkMsg = pressedLinkItem = -1;
    if (!clicked) {
        ClearSelection();
        return;
    }
    ActivateLink(m, link);
}

void cListMsgs::ActivateLink(int m, int link) {
    ClearSelection();
    if (m < 0 || m >= static_cast<int>(messages.size()) || link < 0 || link >= messages[m].ItemCount()) return;
    // A word cut into pieces is a hidden element that keeps the link.
    const cMsgItem& word = messages[m].items[link];
    if (word.kind != ItemKind::Link && !(word.kind == ItemKind::Hidden && word.hiddenKind == ItemKind::Link)) return;
    // A copy the callback may keep or change; the item may go meanwhile.
    if (linkCallbackEx) {
        const std::string copy = messages[m].items[link].linkTarget;
        linkCallbackEx(linkContext, this, copy);
    } else if (linkCallback) {
        std::string copy = messages[m].items[link].linkTarget;
        linkCallback(&copy);
    }
}
