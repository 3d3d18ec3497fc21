// The list's side of what its records' painting code reads of it.
#include "ListMsgs.h"
#include "Parts.h"
#include "view/PaintDoors.h"

cMsgStyle* StyleOf(cListMsgs* owner, int number) { return owner->GetStyle(static_cast<unsigned>(number)); }

unsigned AnimationTickOf(const cListMsgs* owner) { return owner->animationTick; }

cPaintMatches FindMatchesOf(const cListMsgs* owner, int message) {
    cPaintMatches found;
    cListFind& find = owner->Parts().find;
    if (!find.Active()) return found;
    size_t first = 0, last = 0;
    find.MatchesOf(message, first, last);
    if (first >= last) return found;
    const int current = find.Current();
    found.first = find.Matches().data() + first;
    found.count = static_cast<int>(last - first);
    if (current >= 0 && static_cast<size_t>(current) >= first && static_cast<size_t>(current) < last)
        found.current = current - static_cast<int>(first);
    return found;
}
