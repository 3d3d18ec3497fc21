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
