// What the bidi layout of a body keeps between layouts, and the reading of
// it that both its making and its use share. Internal; not installed.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class cMsg;
class cMsgItem;
class cMsgStyle;
class cMeasurer;

namespace bidi {

// A stretch of an element's bytes that stands at one level and is drawn as
// one run.
struct Stretch {
    int fromByte;
    int toByte;
    unsigned char level;
};

// What analysing a body finds, whatever the width: the level of each
// element, and the pieces of the elements that must be drawn in parts.
// Kept with the message while its elements stay the same.
struct Plan {
    unsigned long long signature = 0;
    unsigned char direction = 0;
    // By body byte: the level of the character it belongs to, whether that
    // is a right-to-left letter and whether a grapheme starts at the byte.
    std::vector<unsigned short> bytes;
    // By element as the parser made it (pieces of cut words left out).
    std::vector<unsigned char> levels;
    struct Cut {
        int item;
        int fromByte, toByte;
        unsigned char level;
        int cx;
    };
    std::vector<Cut> cuts;  // by element
};

// The elements as the parser made them: kinds and spans. Pieces of cut
// words come and go with the width and count for nothing.
unsigned long long SignatureOf(const cMsg& msg);

// Analyses the body (Uniscribe's bidi levels over its shown text, in the
// direction of its first strong letter) and measures the pieces its words
// are drawn in. A body with no right-to-left level gets a plan with no
// levels.
std::shared_ptr<const Plan> MakePlan(const cMsg& msg, const cMsgStyle& style, cMeasurer& measurer,
                                     unsigned long long signature);

// The stretches of bytes [from, to) that are each drawn as one run: at one
// level, and in right-to-left levels a run of right-to-left letters or one
// grapheme of anything else (punctuation there reads from the right too).
void StretchesOf(const Plan& plan, int from, int to, std::vector<Stretch>& out);

// The element's bytes: its text, or an emoticon's first.
bool BytesOf(const cMsg& msg, const cMsgItem& item, int& from, int& to);

// The work counter Steps() reads.
long long& StepCounter();

}  // namespace bidi
