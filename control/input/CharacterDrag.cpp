// The pointer selecting by characters: a drag from the place nearest the
// press to the place nearest the pointer, a double click's word as places,
// a triple click's whole message, and a Shift+press that goes on from the
// selection's anchor.
#include <cstdlib>

#include "input/Places.h"
#include "input/PointerInput.h"

int cPointerInput::PlaceUnder(int m, int x, int contentY) {
    const cMsg& msg = doors_.Messages()[static_cast<size_t>(m)];
    const cMsgStyle* style = doors_.StyleOf(msg);
    if (!style) return contentY < msg.top ? static_cast<int>(MsgPlace::Title) : places::End(msg);
    cMeasurer measurer = doors_.Measurer();
    return places::PlaceAt(msg, {x, contentY - msg.top}, *style, measurer);
}

void cPointerInput::PressByCharacters(int x, int contentY, int m) {
    dragAnchor_ = {m, PlaceUnder(m, x, contentY)};
    pointerMsg_ = m;
    byCharacters_ = true;
}

// Over no message the pointer is measured against the last one it was
// over: above it is before its title, below it after its end.
void cPointerInput::MoveByCharacters(int x, int contentY) {
    const int n = static_cast<int>(doors_.Messages().size());
    const int m = doors_.MessageAt(contentY);
    if (m >= 0) pointerMsg_ = m;
    if (pointerMsg_ < 0 || pointerMsg_ >= n) return;
    const ListMsgsPosition active = {pointerMsg_, PlaceUnder(pointerMsg_, x, contentY)};
    int changedFirst = -1, changedLast = -1;
    selection_.SelectPlaces(dragAnchor_, active, true, changedFirst, changedLast);
    doors_.RepaintMessages(changedFirst, changedLast);
}

// A press and release in one place (or a drag back to it) selects nothing.
void cPointerInput::EndByCharacters() {
    byCharacters_ = false;
    ListMsgsPosition anchor, active;
    if (selection_.HasPlaces() && selection_.Ends(anchor, active) && anchor == active) selection_.Clear();
}

bool cPointerInput::ExtendByCharacters(int x, int contentY) {
    if (s_.selecting || s_.pressedLinkMsg != -1) return false;
    const int n = static_cast<int>(doors_.Messages().size());
    ListMsgsPosition anchor, active;
    if (!selection_.Ends(anchor, active) || anchor.message < 0 || anchor.message >= n) return false;
    if (doors_.MessageAt(contentY) < 0) return false;
    dragAnchor_ = anchor;
    pointerMsg_ = anchor.message;
    byCharacters_ = true;
    extending_ = false;
    s_.selecting = 1;
    MoveByCharacters(x, contentY);
    return true;
}

void cPointerInput::WordSpan(const cMsg& msg, int i, int& from, int& to) {
    msg.ItemSpan(i, from, to);
    if (msg.items[static_cast<size_t>(i)].kind != ItemKind::Piece) return;
    // The pieces of a cut word stand right before the hidden run they cut.
    for (int k = i + 1; k < msg.ItemCount(); ++k) {
        const cMsgItem& item = msg.items[static_cast<size_t>(k)];
        if (item.kind == ItemKind::Piece) continue;
        int wordFrom = 0, wordTo = 0;
        if (item.kind == ItemKind::Hidden && msg.ItemSpan(k, wordFrom, wordTo) && wordFrom <= from && to <= wordTo) {
            from = wordFrom;
            to = wordTo;
        }
        return;
    }
}

// The old selection goes and the new one comes in one pass: a message in
// both is painted once, and readers are told once.
void cPointerInput::DoubleClickByCharacters(int x, int clientY) {
    const std::deque<cMsg>& messages = doors_.Messages();
    const int contentY = clientY + doors_.ScrollPosition();
    const int m = doors_.MessageAt(contentY);
    int i = -1;
    if (m >= 0) {
        const cMsg& msg = messages[static_cast<size_t>(m)];
        i = msg.ItemAt({x, contentY - msg.top});
    }
    int changedFirst = -1, changedLast = -1;
    if (i >= 0) {
        int from = 0, to = 0;
        WordSpan(messages[static_cast<size_t>(m)], i, from, to);
        selection_.SelectPlaces({m, from}, {m, to}, true, changedFirst, changedLast);
        doubleClicked_ = true;
        doubleClickPoint_ = {x, clientY};
        doubleClickTime_ = static_cast<DWORD>(GetMessageTime());
    } else {
        selection_.SelectPlaces({0, MsgPlace::Title}, {0, MsgPlace::Title}, true, changedFirst, changedLast);
        selection_.Clear();
        doubleClicked_ = false;
    }
    doors_.RepaintMessages(changedFirst, changedLast);
    doors_.AnnounceSelection();
}

bool cPointerInput::TripleClick(int x, int clientY) {
    if (!doubleClicked_) return false;
    doubleClicked_ = false;
    const DWORD elapsed = static_cast<DWORD>(GetMessageTime()) - doubleClickTime_;
    if (elapsed > GetDoubleClickTime()) return false;
    if (std::abs(x - doubleClickPoint_.x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2 ||
        std::abs(clientY - doubleClickPoint_.y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2)
        return false;
    const int m = doors_.MessageAt(clientY + doors_.ScrollPosition());
    if (m < 0) return false;
    s_.selecting = 0;
    extending_ = false;
    byCharacters_ = false;
    const cMsg& msg = doors_.Messages()[static_cast<size_t>(m)];
    int changedFirst = -1, changedLast = -1;
    selection_.SelectPlaces({m, MsgPlace::Title}, {m, places::End(msg)}, true, changedFirst, changedLast);
    doors_.RepaintMessages(changedFirst, changedLast);
    doors_.AnnounceSelection();
    return true;
}
