// The list's side of what its records' painting code reads of it.
#include "ListMsgs.h"
#include "view/PaintDoors.h"

cMsgStyle* StyleOf(cListMsgs* owner, int number) { return owner->GetStyle(static_cast<unsigned>(number)); }

unsigned AnimationTickOf(const cListMsgs* owner) { return owner->animationTick; }

