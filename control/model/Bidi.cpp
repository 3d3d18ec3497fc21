// Right-to-left and mixed bodies: levels from Uniscribe's bidi analysis of
// the whole body, lines reordered one by one with ScriptLayout.
#include "model/Bidi.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <usp10.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>
#include <cstddef>
#include <vector>

#include "Msg.h"
#include "MsgStyle.h"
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

bool IsSpaces(const std::string& body, const cMsgItem& item) {
    if (item.kind == ItemKind::Emoticon || item.textLength <= 0) return false;
    const int length = static_cast<int>(body.size());
    if (item.textStart < 0 || item.textStart + item.textLength > length) return false;
    for (int k = item.textStart; k < item.textStart + item.textLength; ++k)
        if (body[static_cast<size_t>(k)] != ' ') return false;
    return true;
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

// A stretch of an element's bytes that stands at one level and is drawn as
// one run.
struct Stretch {
    int fromByte;
    int toByte;
    unsigned char level;
};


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

cMsgItem MakePiece(const cMsgItem& source, SIZE size, int textStart, int length) {
    cMsgItem piece;
    piece.kind = ItemKind::Piece;
    piece.x = source.x;
    // Drawn from the same top as the whole, its letters stand on the
    // whole's baseline.
    piece.y = source.y;
    piece.cx = size.cx;
    piece.cy = source.cy;
    piece.textStart = textStart;
    piece.textLength = length;
    piece.sourceStart = textStart;
    piece.sourceLength = length;
    piece.color = source.color;
    piece.colorDepth = source.colorDepth;
    piece.bold = source.bold;
    piece.italic = source.italic;
    piece.underline = source.underline;
    return piece;
}

}  // namespace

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

namespace {

const unsigned short rtlBit = 0x100, graphemeBit = 0x200, shownBit = 0x400;

unsigned char KindOf(const cMsgItem& item) {
    return item.kind == ItemKind::Hidden ? item.hiddenKind : item.kind;
}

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

// Room a layout pass reuses from one message to the next (layout runs on
// one thread at a time per control, but controls may live on several).
struct Scratch {
    std::vector<size_t> starts, firstOut;
    std::vector<int> line, visualToLogical;
    std::vector<BYTE> levels;
    std::vector<unsigned> cutStart, cutCount;
    std::vector<unsigned char> level;
    std::vector<Stretch> stretches;
    std::vector<Plan::Cut> cuts;
    std::vector<BYTE> runLevels;
    std::vector<int> runStarts, runOrder;
};
thread_local Scratch scratch;

// Gives the pieces of `source` their widths from `cuts`, together the room
// line breaking gave the whole: a word shaped in parts may measure a pixel
// or two apart.
void FitPieces(cMsgItem* pieces, const Plan::Cut* cuts, size_t count, const cMsgItem& source) {
    long long width = 0;
    for (size_t k = 0; k < count; ++k) {
        pieces[k] = MakePiece(source, SIZE{cuts[k].cx, source.cy}, cuts[k].fromByte, cuts[k].toByte - cuts[k].fromByte);
        width += cuts[k].cx;
    }
    if (width < source.cx) pieces[count - 1].cx += static_cast<int>(source.cx - width);
    for (size_t k = count; k-- > 0 && width > source.cx;) {
        const long long take = std::min<long long>(width - source.cx, pieces[k].cx);
        pieces[k].cx -= static_cast<int>(take);
        width -= take;
    }
}

// Cuts the elements as the plan says (and the pieces of cut words where
// they stand at several levels), and gives every element its level; in
// place, from the end, so that a later layout reuses the room an earlier
// one made. `firstOut[i]`: where element i's first output stands.
void ApplyCuts(cMsg& msg, const Plan& plan, const cMsgStyle& style, cMeasurer& measurer,
               std::vector<size_t>& firstOut) {
    std::vector<cMsgItem>& items = msg.items;
    const size_t n = items.size();
    firstOut.resize(n + 1);
    // What element i becomes: cutCount[i] pieces from all[cutStart[i]]
    // (the plan's cuts, then those of cut words' pieces measured now),
    // else itself at level[i]. A parser's element cut stays, hidden.
    std::vector<Plan::Cut>& all = scratch.cuts;
    std::vector<unsigned>& cutStart = scratch.cutStart;
    std::vector<unsigned>& cutCount = scratch.cutCount;
    std::vector<unsigned char>& level = scratch.level;
    all.assign(plan.cuts.begin(), plan.cuts.end());
    cutStart.assign(n, 0);
    cutCount.assign(n, 0);
    level.assign(n, plan.direction);
    std::vector<Stretch>& stretches = scratch.stretches;
    size_t next = 0, source = 0, total = 0;
    for (size_t i = 0; i < n; ++i) {
        const cMsgItem& item = items[i];
        ++steps;
        if (i >= 2 && item.kind == ItemKind::Piece) {
            int from = 0, to = 0;
            BytesOf(msg, item, from, to);
            StretchesOf(plan, from, to, stretches);
            if (stretches.size() > 1) {
                // A cut word's piece at several levels: measured now, its
                // span being the width's.
                measurer.Select(style.BodyFont(item.bold, item.italic, item.underline));
                cutStart[i] = static_cast<unsigned>(all.size());
                for (const Stretch& st : stretches) {
                    const SIZE size = measurer.Measure(msg.body.data() + st.fromByte, st.toByte - st.fromByte);
                    all.push_back({0, st.fromByte, st.toByte, st.level, static_cast<int>(size.cx)});
                }
                cutCount[i] = static_cast<unsigned>(stretches.size());
                total += stretches.size();
            } else {
                if (!stretches.empty()) level[i] = stretches[0].level;
                ++total;
            }
            continue;
        }
        while (next < plan.cuts.size() && plan.cuts[next].item < static_cast<int>(source)) ++next;
        size_t count = 0;
        while (next + count < plan.cuts.size() && plan.cuts[next + count].item == static_cast<int>(source)) ++count;
        if (source < plan.levels.size()) level[i] = plan.levels[source];
        if (count > 0 && item.kind == ItemKind::Text) {
            cutStart[i] = static_cast<unsigned>(next);
            cutCount[i] = static_cast<unsigned>(count);
            total += count + 1;
        } else {
            ++total;
        }
        ++source;
    }
    // Room for all first: past it nothing allocates, and the elements move.
    items.resize(total);
    msg.itemLevels.resize(total);
    size_t write = total;
    for (size_t i = n; i-- > 0;) {
        cMsgItem& item = items[i];
        const unsigned count = cutCount[i];
        if (count == 0) {
            msg.itemLevels[--write] = level[i];
            if (write != i) items[write] = std::move(item);
            firstOut[i] = write;
            continue;
        }
        const bool piece = i >= 2 && item.kind == ItemKind::Piece;
        cMsgItem whole = std::move(item);
        const size_t hidden = piece ? write : write - 1;
        write = hidden - count;
        FitPieces(items.data() + write, all.data() + cutStart[i], count, whole);
        for (unsigned k = 0; k < count; ++k) msg.itemLevels[write + k] = all[cutStart[i] + k].level;
        if (!piece) {
            // The pieces stand before the run they cut, which is hidden.
            whole.hiddenKind = ItemKind::Text;
            whole.kind = ItemKind::Hidden;
            items[hidden] = std::move(whole);
            msg.itemLevels[hidden] = plan.direction;
        }
        firstOut[i] = write;
    }
    firstOut[n] = total;
}

// ScriptLayout's order of a line's levels. Lines of chat repeat a few
// patterns of levels over and over: each is asked once, and its answer kept
// (a few thousand at most, on each thread).
struct KnownOrder {
    std::vector<BYTE> levels;
    std::vector<int> order;
};
thread_local std::unordered_map<unsigned long long, KnownOrder> knownOrders;

void RunOrder(const std::vector<BYTE>& levels, std::vector<int>& visualToLogical) {
    const int n = static_cast<int>(levels.size());
    unsigned long long h = 1469598103934665603ULL;
    for (BYTE level : levels) h = (h ^ level) * 1099511628211ULL;
    steps += n;
    auto known = knownOrders.find(h);
    if (known != knownOrders.end() && known->second.levels == levels) {
        std::copy(known->second.order.begin(), known->second.order.end(), visualToLogical.begin());
        return;
    }
    if (FAILED(ScriptLayout(n, levels.data(), visualToLogical.data(), nullptr)))
        for (int k = 0; k < n; ++k) visualToLogical[static_cast<size_t>(k)] = k;
    if (knownOrders.size() >= 4096) knownOrders.clear();
    KnownOrder& kept = knownOrders[h];
    kept.levels = levels;
    kept.order.assign(visualToLogical.begin(), visualToLogical.begin() + n);
}

// The same for the elements of a line: its runs of one level are ordered
// as ScriptLayout orders their levels, and a run at an odd level reads
// backwards (reversed an odd number of times), at an even one forwards.
void VisualOrder(const std::vector<BYTE>& levels, std::vector<int>& visualToLogical) {
    std::vector<BYTE>& runLevels = scratch.runLevels;
    std::vector<int>& runStarts = scratch.runStarts;
    std::vector<int>& runOrder = scratch.runOrder;
    runLevels.clear();
    runStarts.clear();
    const int n = static_cast<int>(levels.size());
    for (int k = 0; k < n; ++k) {
        if (k == 0 || levels[static_cast<size_t>(k)] != levels[static_cast<size_t>(k) - 1]) {
            runLevels.push_back(levels[static_cast<size_t>(k)]);
            runStarts.push_back(k);
        }
    }
    runStarts.push_back(n);
    runOrder.resize(runLevels.size());
    RunOrder(runLevels, runOrder);
    size_t v = 0;
    for (int r : runOrder) {
        const int from = runStarts[static_cast<size_t>(r)], to = runStarts[static_cast<size_t>(r) + 1];
        if (runLevels[static_cast<size_t>(r)] & 1)
            for (int k = to; k-- > from;) visualToLogical[v++] = k;
        else
            for (int k = from; k < to; ++k) visualToLogical[v++] = k;
    }
}

// Places the line's elements in visual order, from the left in a left to
// right body, from the right edge in a right-to-left one.
void OrderLine(cMsg& msg, const std::vector<int>& line, int direction, int lineWidth, std::vector<BYTE>& levels,
               std::vector<int>& visualToLogical) {
    const int n = static_cast<int>(line.size());
    if (n == 0) return;
    levels.resize(static_cast<size_t>(n));
    bool mixed = direction != 0;
    for (int k = 0; k < n; ++k) {
        levels[static_cast<size_t>(k)] = msg.itemLevels[static_cast<size_t>(line[static_cast<size_t>(k)])];
        mixed = mixed || levels[static_cast<size_t>(k)] != 0;
    }
    if (!mixed) return;
    // L1: spaces that end a line stand at the paragraph's level.
    for (int k = n - 1; k >= 0 && IsSpaces(msg.body, msg.items[static_cast<size_t>(line[static_cast<size_t>(k)])]); --k)
        levels[static_cast<size_t>(k)] = static_cast<BYTE>(direction);
    visualToLogical.resize(static_cast<size_t>(n));
    bool even = true;
    for (int k = 1; k < n && even; ++k) even = levels[static_cast<size_t>(k)] == levels[0];
    if (even) {
        // One level: the line reads one way, as ScriptLayout would say.
        for (int k = 0; k < n; ++k) visualToLogical[static_cast<size_t>(k)] = (levels[0] & 1) ? n - 1 - k : k;
    } else {
        VisualOrder(levels, visualToLogical);
    }
    long long total = 0;
    for (int k = 0; k < n; ++k) total += msg.items[static_cast<size_t>(line[static_cast<size_t>(k)])].cx;
    long long x = direction ? std::max<long long>(0, lineWidth - total) : 0;
    for (int v = 0; v < n; ++v) {
        ++steps;
        cMsgItem& item = msg.items[static_cast<size_t>(line[static_cast<size_t>(visualToLogical[static_cast<size_t>(v)])])];
        item.x = static_cast<int>(std::min<long long>(x, INT_MAX));
        x += item.cx;
    }
}

}  // namespace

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

void OrderLines(cMsg& msg, const cMsgStyle& style, int lineWidth, cMeasurer& measurer,
                const std::vector<size_t>& lineStarts) {
    msg.direction = 0;
    msg.itemLevels.clear();
    if (!measurer.Utf8()) return;
    // What the last layout found holds while the elements are the same: a
    // new width costs no analysis and no measuring.
    const unsigned long long signature = SignatureOf(msg);
    std::shared_ptr<const Plan> plan = msg.bidiPlan;
    if (!plan || plan->signature != signature) {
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
        plan = made;
        msg.bidiPlan = plan;
    }
    if (plan->levels.empty()) return;
    const int direction = plan->direction;
    std::vector<size_t>& firstOut = scratch.firstOut;
    ApplyCuts(msg, *plan, style, measurer, firstOut);
    msg.direction = static_cast<unsigned char>(direction);

    // Each line from where it starts to where the next one does.
    std::vector<size_t>& starts = scratch.starts;
    starts.clear();
    for (size_t at : lineStarts) starts.push_back(firstOut[std::min(at, firstOut.size() - 1)]);
    starts.push_back(msg.items.size());
    std::sort(starts.begin(), starts.end());
    std::vector<int>& line = scratch.line;
    std::vector<BYTE>& levels = scratch.levels;
    std::vector<int>& visualToLogical = scratch.visualToLogical;
    size_t from = 2;
    for (size_t to : starts) {
        if (to <= from) continue;
        line.clear();
        for (size_t i = from; i < to && i < msg.items.size(); ++i)
            if (msg.items[i].Draws()) line.push_back(static_cast<int>(i));
        OrderLine(msg, line, direction, lineWidth, levels, visualToLogical);
        from = to;
    }
}

long long Steps() { return steps; }

}  // namespace bidi
