// What the records' painting and animation code reads of the list it
// belongs to, without the list's header.
#pragma once

class cListMsgs;
class cMsgStyle;

// The list's style `number`; throws std::out_of_range for an unknown one.
cMsgStyle* StyleOf(cListMsgs* owner, int number);
// The animation's tick, which picks each emoticon's frame.
unsigned AnimationTickOf(const cListMsgs* owner);
// Changes with every paint and change of the list's picture: a pass that
// called the host's pictures compares it to tell whether it was overtaken.
unsigned PictureChangesOf(const cListMsgs* owner);

struct cFindMatch;
// The matches of find in message `message`, in order: `count` of them from
// `first`, `current` the place among them of the current match (-1 when it
// is in another message or there is none). No matches while no search
// stands, and then nothing is looked up.
struct cPaintMatches {
    const cFindMatch* first = nullptr;
    int count = 0;
    int current = -1;
};
cPaintMatches FindMatchesOf(const cListMsgs* owner, int message);
