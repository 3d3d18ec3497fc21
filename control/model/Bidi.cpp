// Right-to-left and mixed bodies: levels from Uniscribe's bidi analysis of
// the whole body, lines reordered one by one with ScriptLayout.
#include "model/Bidi.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <usp10.h>

#include <algorithm>
#include <climits>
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

// What a line of the body holds for reordering: its elements (indices into
// the message's items) in logical order.
struct LineItems {
    std::vector<int> indices;
};

bool IsPlaced(const cMsgItem& item) {
    return item.kind == ItemKind::Text || item.kind == ItemKind::Link || item.kind == ItemKind::Piece ||
           item.kind == ItemKind::Emoticon;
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

// The units [from, to) of an element's bytes.
void UnitsOf(const Paragraph& p, const cMsg& msg, const cMsgItem& item, int& from, int& to) {
    from = to = -1;
    const int bodyLength = static_cast<int>(msg.body.size());
    const int start = std::max(0, std::min(item.sourceStart, bodyLength));
    if (item.kind == ItemKind::Emoticon) {
        from = p.unitAt[static_cast<size_t>(start)];
        to = from < 0 ? -1 : from + 1;
        return;
    }
    const int end = std::max(start, std::min(item.textStart + item.textLength, bodyLength));
    if (start >= end) return;
    from = p.unitAt[static_cast<size_t>(start)];
    to = end < bodyLength && p.unitAt[static_cast<size_t>(end)] >= 0 ? p.unitAt[static_cast<size_t>(end)] : -1;
    if (to < 0) {
        // Up to the unit after the element's last character.
        to = from;
        for (int b = start; b < end; ++b) to = std::max(to, p.unitAt[static_cast<size_t>(b)] + 1);
    }
}

// A stretch of an element's bytes that stands at one level and is drawn as
// one run: in right-to-left levels a run of right-to-left letters, or one
// grapheme of anything else (punctuation there reads from the right too).
struct Stretch {
    int fromByte;
    int toByte;
    unsigned char level;
};

void StretchesOf(const Paragraph& p, const cMsgItem& item, int uFrom, int uTo,
                 std::vector<Stretch>& out, std::vector<int>& byteOfUnit) {
    out.clear();
    const int start = item.textStart;
    const int end = item.textStart + item.textLength;
    // The byte each unit starts at, within the element.
    byteOfUnit.assign(static_cast<size_t>(uTo - uFrom) + 1, end);
    for (int b = end - 1; b >= start; --b) {
        const int u = p.unitAt[static_cast<size_t>(b)];
        if (u >= uFrom && u < uTo) byteOfUnit[static_cast<size_t>(u - uFrom)] = b;
    }
    auto rtlLetter = [&](int u) { return p.types[static_cast<size_t>(u)] == C2_RIGHTTOLEFT; };
    bool lastRtl = false;
    for (int u = uFrom; u < uTo;) {
        int v = u + 1;
        while (v < uTo && !p.graphemeStarts[static_cast<size_t>(v)]) ++v;
        const unsigned char level = p.levels[static_cast<size_t>(u)];
        const bool rtl = rtlLetter(u);
        const int a = byteOfUnit[static_cast<size_t>(u - uFrom)];
        const int b = byteOfUnit[static_cast<size_t>(v - uFrom)];
        const bool joins = !out.empty() && out.back().level == level && out.back().toByte == a &&
                           ((level & 1) == 0 || (rtl && lastRtl));
        if (joins)
            out.back().toByte = b;
        else
            out.push_back({a, b, level});
        lastRtl = rtl;
        u = v;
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

unsigned char LowestLevel(const Paragraph& p, int uFrom, int uTo, unsigned char none) {
    if (uFrom < 0 || uTo <= uFrom) return none;
    unsigned char lowest = 0xFF;
    for (int u = uFrom; u < uTo && u < static_cast<int>(p.levels.size()); ++u)
        lowest = std::min(lowest, p.levels[static_cast<size_t>(u)]);
    return lowest == 0xFF ? none : lowest;
}

// Cuts the elements whose stretches are several into pieces of one each
// (links stay whole, for their target and their look), and gives every
// element its level. The new list is built of copies: the old one stays
// whole until it is swapped in.
void CutAtLevels(cMsg& msg, const Paragraph& p, const cMsgStyle& style, cMeasurer& measurer, int direction,
                 std::vector<size_t>& firstOut) {
    std::vector<cMsgItem> cut;
    std::vector<SCRIPT_ITEM> alone;
    firstOut.resize(msg.items.size() + 1);
    std::vector<unsigned char> levels;
    std::vector<Stretch> stretches;
    std::vector<int> byteOfUnit;
    bool cutAny = false;
    const unsigned char paragraphLevel = static_cast<unsigned char>(direction);
    levels.reserve(msg.items.size());
    for (size_t i = 0; i < msg.items.size(); ++i) {
        const cMsgItem& item = msg.items[i];
        ++steps;
        firstOut[i] = levels.size();
        int uFrom = -1, uTo = -1;
        const bool placed = i >= 2 && IsPlaced(item);
        if (placed) UnitsOf(p, msg, item, uFrom, uTo);
        const bool text = item.kind == ItemKind::Text || item.kind == ItemKind::Piece;
        if (placed && text && uFrom >= 0 && uTo - uFrom > 1) {
            StretchesOf(p, item, uFrom, uTo, stretches, byteOfUnit);
            if (stretches.size() > 1 && !ReadsRightWhole(p, uFrom, uTo, stretches, alone)) {
                if (!cutAny) {
                    cut.reserve(msg.items.size() + 16);
                    cut.assign(msg.items.begin(), msg.items.begin() + static_cast<std::ptrdiff_t>(i));
                    cutAny = true;
                }
                measurer.Select(style.BodyFont(item.bold, item.italic, item.underline));
                long long width = 0;
                for (const Stretch& s : stretches) {
                    SIZE size = measurer.Measure(msg.body.data() + s.fromByte, s.toByte - s.fromByte);
                    cut.push_back(MakePiece(item, size, s.fromByte, s.toByte - s.fromByte));
                    levels.push_back(s.level);
                    width += size.cx;
                }
                // The pieces take the room line breaking gave the whole: a
                // word shaped in parts may measure a pixel or two apart.
                const size_t first = cut.size() - stretches.size();
                if (width < item.cx) cut.back().cx += static_cast<int>(item.cx - width);
                for (size_t k = cut.size(); k-- > first && width > item.cx;) {
                    const long long take = std::min<long long>(width - item.cx, cut[k].cx);
                    cut[k].cx -= static_cast<int>(take);
                    width -= take;
                }
                if (item.kind == ItemKind::Text) {
                    // The pieces stand before the run they cut, which is hidden.
                    cut.push_back(item);
                    cut.back().hiddenKind = ItemKind::Text;
                    cut.back().kind = ItemKind::Hidden;
                    levels.push_back(paragraphLevel);
                }
                continue;
            }
        }
        if (cutAny) cut.push_back(item);
        levels.push_back(placed ? LowestLevel(p, uFrom, uTo, paragraphLevel) : paragraphLevel);
    }
    firstOut[msg.items.size()] = levels.size();
    if (cutAny) msg.items.swap(cut);
    msg.itemLevels.swap(levels);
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
    if (FAILED(ScriptLayout(n, levels.data(), visualToLogical.data(), nullptr)))
        for (int k = 0; k < n; ++k) visualToLogical[static_cast<size_t>(k)] = k;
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
    if (!odd && direction == 0) return;
    std::vector<size_t> firstOut;
    CutAtLevels(msg, p, style, measurer, direction, firstOut);
    msg.direction = static_cast<unsigned char>(direction);

    // Each line from where it starts to where the next one does.
    std::vector<size_t> starts;
    starts.reserve(lineStarts.size() + 2);
    for (size_t at : lineStarts) starts.push_back(firstOut[std::min(at, firstOut.size() - 1)]);
    starts.push_back(msg.items.size());
    std::sort(starts.begin(), starts.end());
    std::vector<int> line;
    std::vector<BYTE> levels;
    std::vector<int> visualToLogical;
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
