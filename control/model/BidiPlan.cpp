// Right-to-left and mixed bodies: what their analysis finds that no width
// changes, from Uniscribe's bidi levels of the whole body.
#include "model/BidiPlan.h"

// After windows.h, whose types it uses.
#include <usp10.h>

#include <algorithm>
#include <string>

#include "Msg.h"
#include "MsgStyle.h"
#include "model/Bidi.h"
#include "text/Measure.h"
#include "text/TextEncoding.h"
#include "text/Uniscribe.h"

namespace bidi {

namespace {

long long steps = 0;

// Hebrew, Arabic, Syriac, Thaana, N'Ko and the rest up to U+08FF, their
// presentation forms, the right-to-left scripts beyond the BMP, and the
// marks and controls that open right-to-left text.
bool IsRightToLeft(unsigned long c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
           c == 0x202E || c == 0x2067 || c == 0x061C;
}

// The body's text as the bidi algorithm reads it: what its elements show,
// an emoticon as an object replacement character, in pieces between its
// line breaks; for every byte of shown text the unit it starts.
struct Paragraph {
    std::wstring text;
    std::vector<int> segmentStarts;  // and one more: the text's length
    std::vector<int> unitAt;         // by body byte; -1 for bytes shown by none
    std::vector<unsigned char> levels;
    std::vector<WORD> types;
    std::vector<unsigned char> graphemeStarts;
};

void Read(const cMsg& msg, Paragraph& p) {
    const std::string& body = msg.body;
    const int bodyLength = static_cast<int>(body.size());
    p.text.clear();
    p.segmentStarts.assign(1, 0);
    p.unitAt.assign(static_cast<size_t>(bodyLength) + 1, -1);
    std::wstring wide;
    std::vector<int> offsets;
    for (size_t i = 2; i < msg.items.size(); ++i) {
        const cMsgItem& item = msg.items[i];
        const unsigned char kind = item.kind == ItemKind::Hidden ? item.hiddenKind : item.kind;
        if (kind == ItemKind::LineBreak) {
            p.segmentStarts.push_back(static_cast<int>(p.text.size()));
            continue;
        }
        if (kind == ItemKind::Emoticon) {
            if (item.sourceStart >= 0 && item.sourceStart < bodyLength)
                p.unitAt[static_cast<size_t>(item.sourceStart)] = static_cast<int>(p.text.size());
            p.text.push_back(static_cast<wchar_t>(0xFFFC));
            continue;
        }
        if (kind != ItemKind::Text && kind != ItemKind::Link) continue;
        const int start = std::max(0, std::min(item.textStart, bodyLength));
        const int length = std::max(0, std::min(item.textLength, bodyLength - start));
        text::Utf8ToUtf16(body.data() + start, length, wide, &offsets);
        steps += length;
        const int base = static_cast<int>(p.text.size());
        for (size_t u = 0; u < wide.size(); ++u) {
            int& at = p.unitAt[static_cast<size_t>(start + offsets[u])];
            if (at < 0) at = base + static_cast<int>(u);
        }
        p.text += wide;
    }
    p.segmentStarts.push_back(static_cast<int>(p.text.size()));
    // Every byte of a character leads to the character's first unit.
    int last = -1;
    for (int b = 0; b < bodyLength; ++b) {
        int& at = p.unitAt[static_cast<size_t>(b)];
        if (at >= 0)
            last = at;
        else if (b > 0 && (static_cast<unsigned char>(body[static_cast<size_t>(b)]) & 0xC0) == 0x80)
            at = last;
    }
}

// P2 and P3: the first strong character decides.
int DirectionOf(const Paragraph& p) {
    for (WORD type : p.types) {
        if (type == C2_LEFTTORIGHT) return 0;
        if (type == C2_RIGHTTOLEFT) return 1;
    }
    return 0;
}

void Analyse(Paragraph& p, int direction) {
    const int length = static_cast<int>(p.text.size());
    p.levels.assign(static_cast<size_t>(length), static_cast<unsigned char>(direction));
    p.graphemeStarts.assign(static_cast<size_t>(length), 1);
    std::vector<SCRIPT_ITEM> items;
    std::vector<unsigned char> starts;
    for (size_t s = 0; s + 1 < p.segmentStarts.size(); ++s) {
        const int from = p.segmentStarts[s];
        const int units = p.segmentStarts[s + 1] - from;
        if (units <= 0) continue;
        steps += units;
        uniscribe::GraphemeStarts(p.text.data() + from, units, starts);
        std::copy(starts.begin(), starts.end(), p.graphemeStarts.begin() + from);
        SCRIPT_CONTROL control = {};
        SCRIPT_STATE state = {};
        state.uBidiLevel = static_cast<WORD>(direction);
        items.resize(static_cast<size_t>(units) + 2);
        int count = 0;
        if (FAILED(ScriptItemize(p.text.data() + from, units, units + 1, &control, &state, items.data(), &count)))
            continue;
        for (int k = 0; k < count; ++k) {
            const int a = from + items[static_cast<size_t>(k)].iCharPos;
            const int b = from + items[static_cast<size_t>(k) + 1].iCharPos;
            const unsigned char level = static_cast<unsigned char>(items[static_cast<size_t>(k)].a.s.uBidiLevel);
            for (int u = std::max(a, from); u < b && u < from + units; ++u) p.levels[static_cast<size_t>(u)] = level;
        }
    }
}

// Whether the element reads right drawn whole, as the measuring seam draws
// a word (left to right, its right-to-left runs reversed): when it stands
// at level 0 with its right-to-left stretches apart, and its characters
// take the levels they take in the body when they stand alone.
bool ReadsRightWhole(const Paragraph& p, int uFrom, int uTo, const std::vector<Stretch>& stretches,
                     std::vector<SCRIPT_ITEM>& items) {
    for (size_t k = 0; k < stretches.size(); ++k) {
        if (stretches[k].level > 1) return false;
        if (k > 0 && (stretches[k].level & 1) && (stretches[k - 1].level & 1)) return false;
    }
    bool atZero = false;
    for (const Stretch& s : stretches) atZero = atZero || s.level == 0;
    if (!atZero) return false;
    const int units = uTo - uFrom;
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    items.resize(static_cast<size_t>(units) + 2);
    int count = 0;
    steps += units;
    if (FAILED(ScriptItemize(p.text.data() + uFrom, units, units + 1, &control, &state, items.data(), &count)))
        return false;
    for (int k = 0; k < count; ++k)
        for (int u = items[static_cast<size_t>(k)].iCharPos; u < items[static_cast<size_t>(k) + 1].iCharPos; ++u)
            if (p.levels[static_cast<size_t>(uFrom + u)] != items[static_cast<size_t>(k)].a.s.uBidiLevel) return false;
    return true;
}

const unsigned short rtlBit = 0x100, graphemeBit = 0x200, shownBit = 0x400;

unsigned char KindOf(const cMsgItem& item) {
    return item.kind == ItemKind::Hidden ? item.hiddenKind : item.kind;
}

void ByteInfo(const cMsg& msg, const Paragraph& p, Plan& plan) {
    const size_t n = msg.body.size();
    plan.bytes.assign(n, 0);
    steps += static_cast<long long>(n);
    for (size_t b = 0; b < n; ++b) {
        const int u = p.unitAt[b];
        if (u < 0 || static_cast<size_t>(u) >= p.levels.size()) continue;
        unsigned short info = static_cast<unsigned short>(p.levels[static_cast<size_t>(u)] | shownBit);
        if (p.types[static_cast<size_t>(u)] == C2_RIGHTTOLEFT) info |= rtlBit;
        const bool firstByte = b == 0 || p.unitAt[b - 1] != u;
        if (firstByte && p.graphemeStarts[static_cast<size_t>(u)]) info |= graphemeBit;
        plan.bytes[b] = info;
    }
}



unsigned char LowestLevel(const Plan& plan, int from, int to) {
    unsigned char lowest = 0xFF;
    for (int b = from; b < to; ++b) {
        const unsigned short info = plan.bytes[static_cast<size_t>(b)];
        if (info & shownBit) lowest = std::min(lowest, static_cast<unsigned char>(info & 0xFF));
    }
    return lowest == 0xFF ? plan.direction : lowest;
}

bool IsSource(unsigned char kind) {
    return kind == ItemKind::Text || kind == ItemKind::Link || kind == ItemKind::Emoticon;
}

// Which of the parser's elements are cut where, and the level of each
// (links stay whole, for their target and their look).
void PlanCuts(const cMsg& msg, const Paragraph& p, const cMsgStyle& style, cMeasurer& measurer, Plan& plan) {
    std::vector<SCRIPT_ITEM> alone;
    std::vector<Stretch> stretches;
    plan.levels.clear();
    plan.cuts.clear();
    plan.levels.assign(2, plan.direction);
    for (size_t i = 2; i < msg.items.size(); ++i) {
        const cMsgItem& item = msg.items[i];
        if (item.kind == ItemKind::Piece) continue;
        ++steps;
        const int index = static_cast<int>(plan.levels.size());
        int from = 0, to = 0;
        const unsigned char kind = KindOf(item);
        if (!IsSource(kind) || !BytesOf(msg, item, from, to)) {
            plan.levels.push_back(plan.direction);
            continue;
        }
        plan.levels.push_back(LowestLevel(plan, from, to));
        if (kind != ItemKind::Text) continue;
        StretchesOf(plan, from, to, stretches);
        if (stretches.size() <= 1) continue;
        const int uFrom = p.unitAt[static_cast<size_t>(from)];
        const int uTo = to < static_cast<int>(p.unitAt.size()) - 1 && p.unitAt[static_cast<size_t>(to)] >= 0
                            ? p.unitAt[static_cast<size_t>(to)]
                            : uFrom + static_cast<int>(to - from);
        if (uFrom >= 0 && uTo > uFrom && uTo <= static_cast<int>(p.text.size()) &&
            ReadsRightWhole(p, uFrom, uTo, stretches, alone))
            continue;
        measurer.Select(style.BodyFont(item.bold, item.italic, item.underline));
        for (const Stretch& st : stretches) {
            const SIZE size = measurer.Measure(msg.body.data() + st.fromByte, st.toByte - st.fromByte);
            plan.cuts.push_back({index, st.fromByte, st.toByte, st.level, static_cast<int>(size.cx)});
        }
    }
}

}  // namespace

long long& StepCounter() { return steps; }

long long Steps() { return steps; }

// The elements as the parser made them: kinds and spans. Pieces of cut
// words come and go with the width and count for nothing.
unsigned long long SignatureOf(const cMsg& msg) {
    unsigned long long h = 1469598103934665603ULL;
    for (size_t i = 2; i < msg.items.size(); ++i) {
        const cMsgItem& item = msg.items[i];
        if (item.kind == ItemKind::Piece) continue;
        h = (h ^ KindOf(item)) * 1099511628211ULL;
        h = (h ^ static_cast<unsigned>(item.textStart)) * 1099511628211ULL;
        h = (h ^ static_cast<unsigned>(item.textLength)) * 1099511628211ULL;
    }
    ++steps;
    return h;
}

// The stretches of bytes [from, to) that are each drawn as one run: at one
// level, and in right-to-left levels a run of right-to-left letters or one
// grapheme of anything else (punctuation there reads from the right too).
void StretchesOf(const Plan& plan, int from, int to, std::vector<Stretch>& out) {
    out.clear();
    bool lastRtl = false;
    for (int a = from; a < to;) {
        int b = a + 1;
        while (b < to && !(plan.bytes[static_cast<size_t>(b)] & graphemeBit)) ++b;
        const unsigned short info = plan.bytes[static_cast<size_t>(a)];
        const unsigned char level = static_cast<unsigned char>(info & 0xFF);
        const bool rtl = (info & rtlBit) != 0;
        const bool joins = !out.empty() && out.back().level == level && ((level & 1) == 0 || (rtl && lastRtl));
        if (joins)
            out.back().toByte = b;
        else
            out.push_back({a, b, level});
        lastRtl = rtl;
        a = b;
    }
    steps += to - from;
}

// The element's bytes: its text, or an emoticon's first.
bool BytesOf(const cMsg& msg, const cMsgItem& item, int& from, int& to) {
    const int length = static_cast<int>(msg.body.size());
    from = std::max(0, std::min(item.sourceStart, length));
    to = KindOf(item) == ItemKind::Emoticon ? std::min(from + 1, length)
                                           : std::max(from, std::min(item.textStart + item.textLength, length));
    return from < to;
}

std::shared_ptr<const Plan> MakePlan(const cMsg& msg, const cMsgStyle& style, cMeasurer& measurer,
                                     unsigned long long signature) {
    Paragraph p;
    Read(msg, p);
    p.types.assign(p.text.size(), 0);
    if (!p.text.empty() &&
        !GetStringTypeW(CT_CTYPE2, p.text.data(), static_cast<int>(p.text.size()), p.types.data()))
        std::fill(p.types.begin(), p.types.end(), static_cast<WORD>(0));
    const int direction = DirectionOf(p);
    Analyse(p, direction);
    bool odd = false;
    for (unsigned char level : p.levels) odd = odd || (level & 1) != 0;
    auto made = std::make_shared<Plan>();
    made->signature = signature;
    made->direction = static_cast<unsigned char>(direction);
    if (odd || direction != 0) {
        ByteInfo(msg, p, *made);
        PlanCuts(msg, p, style, measurer, *made);
    }
    return made;
}

bool MayHoldRightToLeft(const std::string& body) {
    const size_t n = body.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        // Every right-to-left character's sequence starts at 0xD6 or above.
        if (c < 0xD6) continue;
        unsigned long code = 0;
        size_t more = 0;
        if (c < 0xE0) {
            code = c & 0x1F;
            more = 1;
        } else if (c < 0xF0) {
            code = c & 0x0F;
            more = 2;
        } else {
            code = c & 0x07;
            more = 3;
        }
        if (i + more >= n) return false;
        for (size_t k = 1; k <= more; ++k) code = code << 6 | (static_cast<unsigned char>(body[i + k]) & 0x3F);
        if (IsRightToLeft(code)) return true;
    }
    return false;
}

}  // namespace bidi
