// The selection of the list: which messages may carry a selection range
// (owned here: the marks), and the ranges a drag or a whole-message choice
// gives them. It reads the messages, the view's repaint and the accessibility
// announcement through cInputDoors; the drag's public members (selFirstMsg
// and the rest, which hosts and tests read under their names) stay the
// list's and are handed in by reference.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "Msg.h"
#include "MsgStyle.h"
#include "text/Measure.h"

// What the selection and the pointer need from outside the input.
struct cInputDoors {
    // The store. Read it again after anything that may re-enter the list:
    // the messages may have changed meanwhile.
    virtual std::deque<cMsg>& Messages() = 0;
    // Index of the message that spans content y, or -1.
    virtual int MessageAt(int contentY) const = 0;
    // The view.
    virtual HWND Window() const = 0;
    virtual int ScrollPosition() const = 0;
    // Paints messages first..last again (their selection changed).
    virtual void RepaintMessages(int first, int last) = 0;
    virtual void RedrawBackBuffer() = 0;
    virtual void InvalidateView(bool scrollBarChanged) = 0;
    // The text's encoding (true: UTF-8) and the window's DPI, for the tooltip.
    virtual bool Utf8() const = 0;
    virtual int Dpi() const = 0;
    // Whether the host asked for link targets in a tooltip.
    virtual bool ShowsLinkTargets() const = 0;
    // Tells screen readers the selection changed.
    virtual void AnnounceSelection() = 0;
    // Hands a copy of `target` to the host's link callback, if it set one.
    // The callback may run a modal loop: nothing of the messages may be held
    // across this call.
    virtual void FollowLink(const std::string& target) = 0;
    // A drag held outside the view scrolls it when the host asked for it:
    // the view's and the list's heights, and a scroll clamped to the list
    // that repaints. A list that never asks needs none of them.
    virtual bool ScrollsWhileDragging() const { return false; }
    virtual int ViewHeight() const { return 0; }
    virtual int ListHeight() const { return 0; }
    virtual void ScrollViewTo(int) {}
    // Whether the pointer selects by characters, and what finding the
    // place under it needs: the style a message is drawn in (null when it
    // has none) and a measurer in the list's own text engine.
    virtual bool SelectsCharacters() const { return false; }
    virtual const cMsgStyle* StyleOf(const cMsg&) { return nullptr; }
    virtual cMeasurer Measurer() { return cMeasurer(); }

protected:
    ~cInputDoors() = default;
};

// The drag and the selection as the list's public members hold them.
struct cSelectionState {
    int& selecting;
    int& dragFirstMsg;
    int& dragLastMsg;
    int& selFirstMsg;
    int& selLastMsg;
    int& selFirstItem;
    int& selLastItem;
    int& anchorX;
    int& anchorY;
    int& pressedLinkMsg;
    int& pressedLinkItem;
};

class cListSelection {
public:
    cListSelection(cInputDoors& doors, const cSelectionState& state) : doors_(doors), s_(state) {}
    cListSelection(const cListSelection&) = delete;
    cListSelection& operator=(const cListSelection&) = delete;

    void Clear();
    // Selects from the first element of the first message to the last
    // element of the last.
    void SelectAll();
    // Selects messages first..last whole, as a drag over them would.
    void SelectMessages(int first, int last);
    void SetDragRanges();
    // Sets the ranges of the drag's messages; [changedFirst, changedLast]
    // spans the messages whose range changed (-1 when none did).
    void ApplyDragRanges(int& changedFirst, int& changedLast);
    // Messages from MarkedFirst() to MarkedLast() may carry a selection
    // range; every other message has none. -1 for both when none may.
    void MarkRange(int first, int last);
    // `count` messages came in before message `at`, the ones from there on
    // `height` pixels lower (they stood from content y `fromY` down): the
    // marks, the drag, the selection, the link press and the anchor follow
    // the messages they were on.
    void MessagesInserted(int at, int count, int fromY, int height);
    int MarkedFirst() const { return markedFirst_; }
    int MarkedLast() const { return markedLast_; }
    // Which end of the selection it was made from: a drag that went back
    // from where it was pressed has its anchor at its last element, and a
    // Shift+click extends from there. Every other way of selecting anchors
    // at the first element.
    void SetAnchorAtLast(bool last) { anchorAtLast_ = last; }
    bool AnchorAtLast() const { return anchorAtLast_; }

    // A selection kept as places (input/PlaceSelection.cpp): from `anchor`
    // to `active`, either first, by characters exactly or by words out to
    // the whole elements the places lie in. The places are kept (an empty
    // stretch too: the keys go on from it) until the selection is cleared
    // or made otherwise. Messages and places out of range are kept to the
    // store and their message. [changedFirst, changedLast] spans the
    // messages whose range changed (-1 when none did); nothing is painted.
    void SelectPlaces(ListMsgsPosition anchor, ListMsgsPosition active, bool characters, int& changedFirst,
                      int& changedLast);
    // The same, painting what changed and telling screen readers.
    void SelectPlaces(ListMsgsPosition anchor, ListMsgsPosition active, bool characters);
    bool HasPlaces() const { return placeAnchor_.message >= 0; }
    bool PlacesByCharacters() const { return placesByCharacters_; }
    // The selection's anchor and active end as places, whichever way it was
    // made (a drag or a double click by elements counts from the edges of
    // its first and last elements); false with no selection.
    bool Ends(ListMsgsPosition& anchor, ListMsgsPosition& active) const;

private:
    cInputDoors& doors_;
    cSelectionState s_;
    int markedFirst_ = -1;
    int markedLast_ = -1;
    bool anchorAtLast_ = false;
    ListMsgsPosition placeAnchor_;
    ListMsgsPosition placeActive_;
    bool placesByCharacters_ = false;

    void ForgetPlaces() {
        placeAnchor_ = placeActive_ = ListMsgsPosition();
        placesByCharacters_ = false;
    }
    // ApplyDragRanges without forgetting the places.
    void ApplyElementRanges(int& changedFirst, int& changedLast);
};
