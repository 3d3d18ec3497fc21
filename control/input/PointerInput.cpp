// Presses, drags, double clicks and links under the pointer.
#include "input/PointerInput.h"

#include <algorithm>
#include <new>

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

void cPointerInput::OnLButtonDown(LPARAM lParam, WPARAM keys) {
    std::deque<cMsg>& messages = doors_.Messages();
    if (messages.empty()) return;
    SetCapture(doors_.Window());
    int x = PointX(lParam);
    int y = PointY(lParam) + doors_.ScrollPosition();
    const bool characters = doors_.SelectsCharacters();
    if (characters && TripleClick(x, PointY(lParam))) return;
    if ((keys & MK_SHIFT) && (characters ? ExtendByCharacters(x, y) : ExtendSelection(x, y))) return;
    int m = doors_.MessageAt(y);
    if (m >= 0) {
        cMsg& msg = messages[m];
        int link = msg.LinkIndexAt({x, y - msg.top});
        if (link >= 0) {
            // A press on a link starts no selection; the release decides.
            s_.pressedLinkMsg = msg.index;
            s_.pressedLinkItem = link;
            return;
        }
    }
    // A press off a link ends a drag whose release was lost; only a press in
    // a message starts a new one.
    s_.selecting = 0;
    extending_ = false;
    byCharacters_ = false;
    if (s_.selFirstMsg != -1 || selection_.HasPlaces()) selection_.Clear();
    if (s_.pressedLinkMsg != -1) return;
    s_.anchorX = x;
    s_.anchorY = y;
    s_.selLastMsg = s_.dragFirstMsg = s_.dragLastMsg = -1;
    m = doors_.MessageAt(s_.anchorY);
    if (m >= 0) {
        s_.selFirstMsg = m;
        s_.selecting = 1;
        if (characters) PressByCharacters(x, y, m);
    }
}

void cPointerInput::OnMouseMove(LPARAM lParam) {
    std::deque<cMsg>& messages = doors_.Messages();
    if (messages.empty()) return;
    int x = PointX(lParam);
    int y = PointY(lParam) + doors_.ScrollPosition();
    UpdateLinkCursor(x, y);
    if (!s_.selecting) return;
    KeepDragPointer(x, PointY(lParam));
    if (byCharacters_) {
        MoveByCharacters(x, y);
        return;
    }
    if (extending_) {
        ExtendTo(x, y);
        return;
    }

    int m = doors_.MessageAt(y);
    if (m >= 0)
        s_.selLastMsg = m;
    else if (s_.selLastMsg == -1)
        return;

    bool forward = s_.selFirstMsg < s_.selLastMsg ||
                   (s_.selFirstMsg == s_.selLastMsg && (s_.anchorY < y || (s_.anchorY == y && s_.anchorX < x)));
    POINT anchor = {s_.anchorX, s_.anchorY};
    POINT pointer = {x, y};
    s_.dragFirstMsg = forward ? s_.selFirstMsg : s_.selLastMsg;
    s_.dragLastMsg = forward ? s_.selLastMsg : s_.selFirstMsg;
    POINT from = forward ? anchor : pointer;
    POINT to = forward ? pointer : anchor;
    const cMsg& firstMsg = messages[s_.dragFirstMsg];
    const cMsg& lastMsg = messages[s_.dragLastMsg];
    s_.selFirstItem = firstMsg.FirstItemFrom({from.x, from.y - firstMsg.top});
    s_.selLastItem = lastMsg.LastItemUpTo({to.x, to.y - lastMsg.top});

    int n = static_cast<int>(messages.size());
    if (s_.selFirstItem < 0) {
        // The start lies after the end of its message: begin with the next one.
        s_.selFirstItem = 0;
        if (++s_.dragFirstMsg > n - 1) s_.dragFirstMsg = s_.dragLastMsg = -1;
    }
    if (s_.selLastItem < 0) {
        // The end lies before the start of its message: end with the one before.
        if (--s_.dragLastMsg < 0)
            s_.dragLastMsg = -1;
        else
            s_.selLastItem = messages[s_.dragLastMsg].ItemCount() - 1;
    }
    if (s_.dragFirstMsg == s_.dragLastMsg && s_.selFirstItem > s_.selLastItem) std::swap(s_.selFirstItem, s_.selLastItem);

    selection_.SetAnchorAtLast(!forward);
    int changedFirst = -1, changedLast = -1;
    selection_.ApplyDragRanges(changedFirst, changedLast);
    doors_.RepaintMessages(changedFirst, changedLast);
}

// As in every text view, the selection's anchor stays and its other end
// moves to the pointer's word; without a selection the press is a plain one.
bool cPointerInput::ExtendSelection(int x, int contentY) {
    const std::deque<cMsg>& messages = doors_.Messages();
    const int n = static_cast<int>(messages.size());
    if (s_.selecting || s_.pressedLinkMsg != -1 || selection_.MarkedFirst() < 0) return false;
    if (s_.selFirstMsg < 0 || s_.selLastMsg < 0 || s_.selFirstItem < 0 || s_.selLastItem < 0) return false;
    const bool atLast = selection_.AnchorAtLast();
    const int m = atLast ? s_.selLastMsg : s_.selFirstMsg;
    const int item = atLast ? s_.selLastItem : s_.selFirstItem;
    if (m >= n || item >= messages[m].ItemCount() || doors_.MessageAt(contentY) < 0) return false;
    s_.selFirstMsg = m;
    s_.selLastMsg = -1;
    anchorItem_ = item;
    extending_ = true;
    s_.selecting = 1;
    ExtendTo(x, contentY);
    return true;
}

void cPointerInput::ExtendTo(int x, int contentY) {
    const std::deque<cMsg>& messages = doors_.Messages();
    const int n = static_cast<int>(messages.size());
    const int m = doors_.MessageAt(contentY);
    if (m >= 0) s_.selLastMsg = m;
    if (s_.selFirstMsg < 0 || s_.selFirstMsg >= n || s_.selLastMsg < 0 || s_.selLastMsg >= n) return;
    const cMsg& pointerMsg = messages[s_.selLastMsg];
    const POINT pointer = {x, contentY - pointerMsg.top};
    const int upTo = pointerMsg.LastItemUpTo(pointer);
    const bool forward = s_.selFirstMsg < s_.selLastMsg || (s_.selFirstMsg == s_.selLastMsg && upTo >= anchorItem_);
    if (forward) {
        s_.dragFirstMsg = s_.selFirstMsg;
        s_.dragLastMsg = s_.selLastMsg;
        s_.selFirstItem = anchorItem_;
        s_.selLastItem = upTo;
        if (s_.selLastItem < 0) {
            // The pointer lies before its message's first element: end with the one before.
            if (--s_.dragLastMsg < 0)
                s_.dragLastMsg = -1;
            else
                s_.selLastItem = messages[s_.dragLastMsg].ItemCount() - 1;
        }
    } else {
        s_.dragFirstMsg = s_.selLastMsg;
        s_.dragLastMsg = s_.selFirstMsg;
        s_.selFirstItem = pointerMsg.FirstItemFrom(pointer);
        s_.selLastItem = anchorItem_;
        if (s_.selFirstItem < 0) {
            // The pointer lies after its message's last element: begin with the next one.
            s_.selFirstItem = 0;
            if (++s_.dragFirstMsg > n - 1) s_.dragFirstMsg = s_.dragLastMsg = -1;
        }
    }
    if (s_.dragFirstMsg == s_.dragLastMsg && s_.selFirstItem > s_.selLastItem) std::swap(s_.selFirstItem, s_.selLastItem);

    selection_.SetAnchorAtLast(!forward);
    int changedFirst = -1, changedLast = -1;
    selection_.ApplyDragRanges(changedFirst, changedLast);
    doors_.RepaintMessages(changedFirst, changedLast);
}

void cPointerInput::OnLButtonUp(LPARAM lParam) {
    bool wasSelecting = s_.selecting != 0;
    s_.selecting = 0;
    extending_ = false;
    StopDragScroll();
    ReleaseCapture();
    if (s_.pressedLinkMsg != -1) {
        FinishLinkPress(PointX(lParam), PointY(lParam) + doors_.ScrollPosition());
        return;
    }
    if (wasSelecting) {
        if (byCharacters_) EndByCharacters();
        s_.selFirstMsg = s_.dragFirstMsg;
        s_.selLastMsg = s_.dragLastMsg;
        doors_.AnnounceSelection();
    }
}

void cPointerInput::OnLButtonDblClk(LPARAM lParam) {
    std::deque<cMsg>& messages = doors_.Messages();
    extending_ = false;
    byCharacters_ = false;
    StopDragScroll();
    if (s_.selecting) {
        s_.selecting = 0;
        ReleaseCapture();
    }
    if (messages.empty()) return;
    int x = PointX(lParam);
    if (doors_.SelectsCharacters()) {
        DoubleClickByCharacters(x, PointY(lParam));
        return;
    }
    int y = PointY(lParam) + doors_.ScrollPosition();
    int m = doors_.MessageAt(y);
    int i = -1;
    if (m >= 0) {
        const cMsg& msg = messages[m];
        i = msg.ItemAt({x, y - msg.top});
    }
    // The old selection goes and the element comes in one pass, so that a
    // message in both is painted once and readers are told once. The
    // drag's own fields keep what the press left in them.
    const int dragFirst = s_.dragFirstMsg, dragLast = s_.dragLastMsg;
    s_.dragFirstMsg = s_.dragLastMsg = m;
    s_.selFirstItem = s_.selLastItem = m >= 0 ? i : -1;
    selection_.SetAnchorAtLast(false);
    int changedFirst = -1, changedLast = -1;
    selection_.ApplyDragRanges(changedFirst, changedLast);
    s_.dragFirstMsg = dragFirst;
    s_.dragLastMsg = dragLast;
    s_.selFirstMsg = s_.selLastMsg = m >= 0 ? messages[m].index : -1;
    doors_.RepaintMessages(changedFirst, changedLast);
    doors_.AnnounceSelection();
}

void cPointerInput::MessagesInserted(int at, int count) {
    if (tooltip_) tooltip_->MessagesInserted(at, count);
    if (dragAnchor_.message >= at) dragAnchor_.message += count;
    if (pointerMsg_ >= at) pointerMsg_ += count;
}

void cPointerInput::UpdateLinkCursor(int x, int contentY) {
    const std::deque<cMsg>& messages = doors_.Messages();
    int m = doors_.MessageAt(contentY);
    int link = -1;
    if (m >= 0) {
        const cMsg& msg = messages[m];
        link = msg.LinkIndexAt({x, contentY - msg.top});
    }
    SetPointerCursor(link >= 0 ? HandCursor() : IBeamCursor());
    if (doors_.ShowsLinkTargets() || tooltip_)
        PointerOverLink(m, link, MAKELPARAM(x, contentY - doors_.ScrollPosition()));
}

// The cursor belongs to the window class, which every list shares; it is
// set only when it changes (a pointer move would otherwise cost a call).
void cPointerInput::SetPointerCursor(HCURSOR cursor) {
    const HWND hwnd = doors_.Window();
    if (!hwnd) return;
    if (reinterpret_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR)) != cursor)
        SetClassLongPtrA(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void cPointerInput::FinishLinkPress(int x, int contentY) {
    const std::deque<cMsg>& messages = doors_.Messages();
    SetPointerCursor(IBeamCursor());
    int m = doors_.MessageAt(contentY);
    int link = -1;
    if (m >= 0) {
        const cMsg& msg = messages[m];
        link = msg.LinkIndexAt({x, contentY - msg.top});
    }
    bool clicked = link >= 0 && m == s_.pressedLinkMsg && link == s_.pressedLinkItem;
    // Reset before the callback: it may run a modal loop that delivers
    // another release to this control.
    s_.pressedLinkMsg = s_.pressedLinkItem = -1;
    if (!clicked) {
        selection_.Clear();
        return;
    }
    ActivateLink(m, link);
}

void cPointerInput::ActivateLink(int m, int link) {
    selection_.Clear();
    const std::deque<cMsg>& messages = doors_.Messages();
    if (m < 0 || m >= static_cast<int>(messages.size()) || link < 0 || link >= messages[m].ItemCount()) return;
    // A word cut into pieces is a hidden element that keeps the link.
    const cMsgItem& word = messages[m].items[link];
    if (word.kind != ItemKind::Link && !(word.kind == ItemKind::Hidden && word.hiddenKind == ItemKind::Link)) return;
    // The list copies the target before the callback: the item may go meanwhile.
    doors_.FollowLink(messages[m].items[link].linkTarget);
}

void cPointerInput::PointerOverLink(int m, int link, LPARAM pointer) {
    const std::deque<cMsg>& messages = doors_.Messages();
    const HWND hwnd = doors_.Window();
    const bool over = doors_.ShowsLinkTargets() && hwnd && !s_.selecting && m >= 0 &&
                      m < static_cast<int>(messages.size()) && link >= 0 && link < messages[m].ItemCount();
    if (!over) {
        if (tooltip_) tooltip_->Hide();
        return;
    }
    try {
        if (!tooltip_) tooltip_.reset(new cLinkTooltip(hwnd));
        const cMsg& msg = messages[m];
        const cMsgItem& item = msg.items[link];
        // The element's box as the hit test takes it, edges included.
        const int top = msg.top - doors_.ScrollPosition() + msg.bodyRect.top + item.y;
        const int left = msg.bodyRect.left + item.x;
        const RECT area = {left, top, left + item.cx + 1, top + item.cy + 1};
        if (tooltip_->Holds(m, link, area)) return;
        tooltip_->Show(m, link, area, LinkTargetTip(item.linkTarget.str(), doors_.Utf8()), doors_.Dpi(), pointer);
    } catch (const std::bad_alloc&) {
        if (tooltip_) tooltip_->Hide();
    }
}
