// The keys of a selection there is: Shift with the arrows, Home and End move
// its active end (the anchor stays) by a character, a word, a line, to a
// line's ends or to the log's; Enter on a selection that lies within one
// link follows the link as a click does. The moves read the messages, their
// styles' fonts and the view through cKeyDoors and select through the
// selection. Without a selection no key is taken here.
#pragma once

#include <windows.h>

#include <deque>

#include "Msg.h"
#include "MsgStyle.h"
#include "input/PointerInput.h"
#include "input/Selection.h"
#include "text/Measure.h"

// What the keys need from outside the input.
struct cKeyDoors {
    // The store. Read it again after anything that may re-enter the list.
    virtual std::deque<cMsg>& Messages() = 0;
    // The style message `msg` is drawn in; null when it has none.
    virtual const cMsgStyle* StyleOf(const cMsg& msg) = 0;
    // Measures in the DC and encoding the list lays its text out with.
    virtual cMeasurer Measurer() = 0;
    // Whether the list selects by characters (else by words).
    virtual bool ByCharacters() const = 0;
    // Whether a drag is making the selection: the keys leave it be.
    virtual bool Dragging() const = 0;
    // The view: where it stands in the list, how tall it is, and a scroll
    // kept to the list that repaints.
    virtual int ScrollPosition() const = 0;
    virtual int ViewHeight() const = 0;
    virtual void ScrollViewTo(int position) = 0;
    // Tells screen readers the selection changed.
    virtual void AnnounceSelection() = 0;

protected:
    ~cKeyDoors() = default;
};

class cSelectionKeys {
public:
    cSelectionKeys(cKeyDoors& doors, cListSelection& selection, cPointerInput& pointer)
        : doors_(doors), selection_(selection), pointer_(pointer) {}
    cSelectionKeys(const cSelectionKeys&) = delete;
    cSelectionKeys& operator=(const cSelectionKeys&) = delete;

    // A key pressed with Shift and Ctrl as given. True when it is one of a
    // selection's keys and there is a selection for it (none is while a
    // drag makes one), whether or not the active end could move; false
    // leaves the key to scroll the list.
    bool OnKey(WPARAM virtualKey, bool shift, bool control);

    enum class Move { CharLeft, CharRight, WordLeft, WordRight, LineUp, LineDown, LineStart, LineEnd, LogStart, LogEnd };

private:
    cKeyDoors& doors_;
    cListSelection& selection_;
    cPointerInput& pointer_;

    // What the last move made, to go on from while the selection is still
    // the one it made: the x a run of Up and Down keys keeps, and the side
    // of its place the active end stands on (where a line wraps, a place
    // ends one line and begins the next).
    struct Made {
        ListMsgsPosition anchor;
        ListMsgsPosition active;
        bool vertical = false;
        int goalX = 0;
        bool afterEnd = false;
    };
    Made made_;

    // Moves the active end, selects, tells and shows it.
    void MoveActive(Move move, ListMsgsPosition anchor, ListMsgsPosition active);
    // Where `move` takes the active end, and what the move leaves to go on
    // from; false when the end stands on no line to move from. Measures
    // only: nothing is painted.
    bool Destination(Move move, ListMsgsPosition anchor, ListMsgsPosition active, Made& next);
    // Scrolls the view to the active end's line when it is out of view.
    void Show(ListMsgsPosition active, bool afterEnd);
    bool FollowSelectedLink();
};
