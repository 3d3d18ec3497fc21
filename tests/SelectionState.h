// The drag's and the selection's members as the list holds them, for tests
// that make the input's parts without a list.
#pragma once

#include "input/Selection.h"

struct TestSelectionState {
    int selecting = 0, dragFirstMsg = -1, dragLastMsg = -1, selFirstMsg = -1, selLastMsg = -1;
    int selFirstItem = -1, selLastItem = -1, anchorX = -1, anchorY = -1;
    int pressedLinkMsg = -1, pressedLinkItem = -1;
    cSelectionState Refs() {
        return {selecting,   dragFirstMsg, dragLastMsg, selFirstMsg,    selLastMsg,     selFirstItem,
                selLastItem, anchorX,      anchorY,     pressedLinkMsg, pressedLinkItem};
    }
};
