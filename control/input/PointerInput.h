// The pointer over the list: presses, drags and double clicks that select,
// presses and releases on links that follow them, the cursor, and the
// tooltip that tells a link's target (owned here: made at the first link the
// pointer rests on while the host asks for it, gone with the window). It
// reads the messages and the view through cInputDoors and sets ranges
// through the selection.
#pragma once

#include <windows.h>

#include <memory>

#include "input/LinkTooltip.h"
#include "input/Selection.h"

class cPointerInput {
public:
    cPointerInput(cInputDoors& doors, const cSelectionState& state, cListSelection& selection)
        : doors_(doors), s_(state), selection_(selection) {}
    cPointerInput(const cPointerInput&) = delete;
    cPointerInput& operator=(const cPointerInput&) = delete;

    // The mouse messages' point, in the client's coordinates.
    void OnLButtonDown(LPARAM point);
    void OnMouseMove(LPARAM point);
    void OnLButtonUp(LPARAM point);
    void OnLButtonDblClk(LPARAM point);
    // What a click on element `item` (a link) of message `m` does: the
    // selection goes and the host's link callback is called.
    void ActivateLink(int m, int item);

    // The link tooltip; null until the pointer first rested on a link.
    const cLinkTooltip* LinkTooltip() const { return tooltip_.get(); }
    // `count` messages came in before message `at`.
    void MessagesInserted(int at, int count) {
        if (tooltip_) tooltip_->MessagesInserted(at, count);
    }
    // The window goes: so does the tooltip it owns.
    void DestroyLinkTooltip() { tooltip_.reset(); }

private:
    cInputDoors& doors_;
    cSelectionState s_;
    cListSelection& selection_;
    std::unique_ptr<cLinkTooltip> tooltip_;

    void UpdateLinkCursor(int x, int contentY);
    void SetPointerCursor(HCURSOR cursor);
    void FinishLinkPress(int x, int contentY);
    // Called at each pointer move with the link under the pointer (element
    // `link` of message `m`; -1 for none): shows its target while the host
    // asks for link targets.
    void PointerOverLink(int m, int link, LPARAM pointer);
};
