// The parts of one list, owned by the list and connected by it. Each part
// keeps its own state behind its own header; a part reaches another only
// through what is handed to it here (a reference in its constructor, or the
// facade's own implementation of the doors the part declares).
// Facade code only: the parts' headers never include this one.
#pragma once

#include "ListMsgs.h"

// platform
#include "platform/Display.h"

// text
#include "text/TextEngine.h"

// model
#include "ConnectModel.h"
#include "model/Find.h"

// view
#include "ConnectView.h"
#include "view/ListView.h"

// input
#include "ConnectInput.h"

// clipboard
#include "ConnectClipboard.h"

// access
#include "ConnectAccess.h"

// following new messages
#include "ConnectFollow.h"

class cListParts {
public:
    explicit cListParts(cListMsgs& owner) : list(owner) {}
    cListParts(const cListParts&) = delete;
    cListParts& operator=(const cListParts&) = delete;

    // The list the parts belong to; made first, so that every part below
    // may be handed it (or a door to it) in its member initializer.
    cListMsgs& list;

    // The parts, in the order they are made: one may be handed only those
    // above it.

    // platform
    cDisplay platform;

    // text
    cTextEngine text;

    // model
    cStoreDoorsFromList storeDoors{list};
    cListStore store{storeDoors, text, list.messages, list.totalHeight, list.styles, &list};
    cListFind find{list.messages, text};

    // view
    cViewDoorsFromList viewDoors{list};
    cListView view{viewDoors, list.hwnd, list.backBuffer, list.separatorPen, list.animationTick, list.messages};

    // input
    cInputDoorsFromList inputDoors{list};
    cListSelection selection{inputDoors, SelectionStateOf(list)};
    cPointerInput pointer{inputDoors, SelectionStateOf(list), selection};

    // clipboard
    cClipboardDoorsFromList clipboardDoors{list};
    cListClipboard clipboard{clipboardDoors, SelectionStateOf(list)};

    // access
    cAccessDoorsFromList accessDoors{list};
    cListAccess access{accessDoors};

    // following new messages
    cNewBelowDoorsFromList followDoors{list};
    cNewBelow follow{followDoors};

    // the keys of a selection
    cKeyDoorsFromList keyDoors{list};
    cSelectionKeys keys{keyDoors, selection, pointer};
};
