// The pointer over the list: presses, drags and double clicks that select,
// presses and releases on links that follow them, the cursor, and the
// tooltip that tells a link's target (owned here: made at the first link the
// pointer rests on while the host asks for it, gone with the window). It
// reads the messages and the view through cInputDoors and sets ranges
// through the selection. A drag held above or below the view scrolls it on
// a timer of its own, when the host asks for it (input/DragScroll.cpp).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "input/LinkTooltip.h"
#include "input/Selection.h"

class cPointerInput {
public:
    cPointerInput(cInputDoors& doors, const cSelectionState& state, cListSelection& selection)
        : doors_(doors), s_(state), selection_(selection) {}
    cPointerInput(const cPointerInput&) = delete;
    cPointerInput& operator=(const cPointerInput&) = delete;

    // The drag's scrolling timer and its period (the list's own timer,
    // the animation's, is 0).
    static constexpr UINT_PTR kDragScrollTimer = 0x4C44;
    static constexpr UINT kDragScrollPeriod = 40;
    // How far outside the view (96-DPI pixels) the pointer is when the drag
    // scrolls at its fastest: a page a second.
    static constexpr int kDragScrollFullSpeedDistance = 100;

    // The mouse messages' point, in the client's coordinates; `keys` the
    // press's MK_ flags (Shift extends a selection there is).
    void OnLButtonDown(LPARAM point, WPARAM keys = 0);
    void OnMouseMove(LPARAM point);
    void OnLButtonUp(LPARAM point);
    void OnLButtonDblClk(LPARAM point);
    // What a click on element `item` (a link) of message `m` does: the
    // selection goes and the host's link callback is called.
    void ActivateLink(int m, int item);

    // The link tooltip; null until the pointer first rested on a link.
    const cLinkTooltip* LinkTooltip() const { return tooltip_.get(); }
    // `count` messages came in before message `at`.
    void MessagesInserted(int at, int count);
    // The window goes: so does the tooltip it owns.
    void DestroyLinkTooltip() { tooltip_.reset(); }

    // The drag's own timer ticked: scrolls toward the pointer held outside
    // the view and extends the selection there. False when no drag is
    // scrolling (the tick is then the list's).
    bool OnDragScrollTimer();
    // The capture went elsewhere, or the window goes: no more scrolling.
    void StopDragScroll();
    bool DragScrolling() const { return dragScrolling_; }
    // Pixels a tick scrolls with the pointer `distance` pixels outside a
    // view `viewHeight` tall at `dpi`: at least one, at most a page a second.
    static int DragScrollStep(int distance, int viewHeight, int dpi);

private:
    cInputDoors& doors_;
    cSelectionState s_;
    cListSelection& selection_;
    std::unique_ptr<cLinkTooltip> tooltip_;
    // A Shift+click's drag: it runs from element anchorItem_ of message
    // selFirstMsg (the old selection's anchor) to the pointer.
    bool extending_ = false;
    int anchorItem_ = -1;
    // The drag's pointer as last seen (client coordinates), and whether
    // the timer scrolls toward it.
    int dragPointerX_ = 0;
    int dragPointerY_ = 0;
    bool dragScrolling_ = false;

    // A drag by characters (input/CharacterDrag.cpp) runs from the place
    // dragAnchor_ to the place under the pointer, in the message the
    // pointer was last over (pointerMsg_).
    bool byCharacters_ = false;
    ListMsgsPosition dragAnchor_;
    int pointerMsg_ = -1;
    // The last double click by characters (client point, message time): a
    // press close to it in time and place is a triple click.
    bool doubleClicked_ = false;
    POINT doubleClickPoint_ = {0, 0};
    DWORD doubleClickTime_ = 0;

    // Shift+press at content (x, y): the selection there is extends from
    // its anchor, and a drag goes on from there; false when there is none.
    bool ExtendSelection(int x, int contentY);
    void ExtendTo(int x, int contentY);
    // The drag's pointer moved (client coordinates): the timer runs while it
    // is above or below the view.
    void KeepDragPointer(int x, int y);

    // The drag by characters: a press at content (x, y) in message m, a
    // Shift+press that extends the selection there is (false when there is
    // none), the pointer's move, a double and a triple click.
    void PressByCharacters(int x, int contentY, int m);
    bool ExtendByCharacters(int x, int contentY);
    void MoveByCharacters(int x, int contentY);
    void DoubleClickByCharacters(int x, int clientY);
    bool TripleClick(int x, int clientY);
    void EndByCharacters();
    // The place nearest content (x, y) in message m.
    int PlaceUnder(int m, int x, int contentY);
    // The double click's element i of msg as places: a piece of a cut
    // word stands for the whole word.
    static void WordSpan(const cMsg& msg, int i, int& from, int& to);

    void UpdateLinkCursor(int x, int contentY);
    void SetPointerCursor(HCURSOR cursor);
    void FinishLinkPress(int x, int contentY);
    // Called at each pointer move with the link under the pointer (element
    // `link` of message `m`; -1 for none): shows its target while the host
    // asks for link targets.
    void PointerOverLink(int m, int link, LPARAM pointer);
};
