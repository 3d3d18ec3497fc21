// The message markup: turns a body into measured items (words, runs of
// spaces, links, emoticons, line breaks) with their bold, italic, underline
// and colour state, after the two header items.
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "ListMsgs.h"
#include "model/RecordDoors.h"
#include "model/Store.h"
#include "text/Measure.h"
#include "text/TextEngine.h"

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// "RRGGBB" as a COLORREF from the first `count` of `digits`; black unless
// they are six hex digits.
COLORREF ParseColor(const char* digits, int count) {
    if (count < 6) return 0;
    for (int i = 0; i < 6; ++i)
        if (!IsHexDigit(digits[i])) return 0;
    auto pair = [&](int i) { return HexValue(digits[i]) * 16 + HexValue(digits[i + 1]); };
    return RGB(pair(0), pair(2), pair(4));
}

long long bytesParsed = 0;

// A tag's name: the bytes between its '<' and '>', read in place.
struct TagName {
    const char* text;
    int length;

    bool Is(const char* name) const {
        const size_t n = std::strlen(name);
        return static_cast<size_t>(length) == n && std::memcmp(text, name, n) == 0;
    }
    bool StartsWith(const char* prefix) const {
        const size_t n = std::strlen(prefix);
        return static_cast<size_t>(length) >= n && std::memcmp(text, prefix, n) == 0;
    }
};

// Where the first '>' at or after a place stands. The places asked about
// only move on as the parse goes, so one search serves every '<' up to the
// '>' it found, and no byte is searched twice.
class CloseFinder {
public:
    CloseFinder(const char* text, int length) : text_(text), length_(length) {}
    // The first '>' at or after `from`, or -1 when there is none.
    int From(int from) {
        if (next_ < from) {
            const char* close =
                static_cast<const char*>(std::memchr(text_ + from, '>', static_cast<size_t>(length_ - from)));
            next_ = close ? static_cast<int>(close - text_) : length_;
            bytesParsed += (close ? next_ + 1 : length_) - from;
        }
        return next_ < length_ ? next_ : -1;
    }

private:
    const char* text_;
    int length_;
    int next_ = -1;
};

int ClampInt(long long value) { return ListMsgsLimits::Clamp(value, INT_MIN, INT_MAX); }

// Everything that one parse carries from tag to tag.
struct ParseState {
    int bold = 0;
    int italic = 0;
    int underline = 0;
    // Unbounded, so that any depth of colour tags pops back in order.
    std::vector<COLORREF> colors;
    int linkDepth = 0;
    // One copy for the whole link, which every word of it shares.
    cLinkTarget linkTarget;

    COLORREF Color() const { return colors.empty() ? 0 : colors.back(); }
    int ColorDepth() const { return static_cast<int>(colors.size()); }
};

enum class TagEffect { Consumed, Emoticon, StaysText };

}  // namespace

void cMsgStyle::Parse(cMsg& msg) {
    const cTextEngine& text = TextOf(owner);
    cMeasurer measurer(text.MeasureDC(), text.Utf8(), text.Fallback());
    Parse(msg, measurer);
}

void cMsgStyle::Parse(cMsg& msg, cMeasurer& measurer) {
    // A new message's items are parsed in the room the last one left, then
    // moved into one block of their exact size. Grown from nothing and cut
    // back, each message's list would leave the heap the blocks it grew
    // through and the ends cut off them: under Wine, whose free lists are
    // walked block by block, a long history then loads slower with every
    // message (five times slower at 100,000 with 32-byte elements).
    std::vector<cMsgItem> room;
    const bool inRoom = msg.items.capacity() == 0;
    if (inRoom) {
        room.swap(ParseRoomOf(owner));
        msg.items.swap(room);
    }
    // Header: the body origin lies the icon column (16 + 2 * gap) right of
    // the title's left edge and gap below it. A gap set beyond its range
    // counts as its end.
    const int headerGap = GapPixels();
    const int headerX = -(IconPixels() + 2 * headerGap);
    measurer.Select(titleFont);
    SIZE title = measurer.Measure(msg.title.data(), static_cast<int>(msg.title.size()));
    msg.titleHeight = title.cy;
    msg.titleFontGeneration = titleFontGeneration;
    const int headerY = ClampInt(-(static_cast<long long>(title.cy) + headerGap));
    msg.AddTitle(headerX, headerY, title.cx, title.cy);
    measurer.Select(timeFont);
    SIZE time = measurer.Measure(msg.time.data(), static_cast<int>(msg.time.size()));
    msg.AddTime(ClampInt(static_cast<long long>(headerX) + title.cx + headerGap), headerY, time.cx, title.cy);

    const std::string& body = msg.body;
    const int length = static_cast<int>(body.size());
    const char* text = body.data();
    ParseState state;
    measurer.Select(fontRegular);

    auto selectBodyFont = [&]() { measurer.Select(BodyFont(state.bold, state.italic, state.underline)); };
    auto addRun = [&](int start, int count, bool asLink) {
        SIZE size = measurer.Measure(text + start, count);
        if (asLink)
            msg.AddLink(0, 0, size.cx, size.cy, state.linkTarget, start, count, state.Color(),
                        state.ColorDepth(), state.bold, state.italic, state.underline);
        else
            msg.AddText(0, 0, size.cx, size.cy, start, count, state.Color(), state.ColorDepth(),
                        state.bold, state.italic, state.underline);
    };
    // Only a name no longer than the longest emoticon's can name one: a
    // longer one is not copied to be looked up, or every '<' before a far
    // '>' would copy the rest of the body. The longest is found at the
    // first long name.
    long long longestEmoticon = -1;
    auto findEmoticon = [&](const TagName& name) -> cEmoticon* {
        const int shortName = 15;
        if (name.length > shortName) {
            if (longestEmoticon < 0) {
                longestEmoticon = 0;
                for (const auto& entry : owner->emoticons)
                    longestEmoticon = std::max<long long>(longestEmoticon, static_cast<long long>(entry.first.size()));
            }
            if (name.length > longestEmoticon) return nullptr;
        }
        bytesParsed += name.length;
        return owner->FindEmoticon(std::string(name.text, static_cast<size_t>(name.length)));
    };
    auto applyTag = [&](const TagName& name, cEmoticon*& emoticon) {
        if (name.StartsWith("a ")) {
            if (++state.linkDepth == 1) {
                state.linkTarget = cLinkTarget(std::string(name.text + 2, static_cast<size_t>(name.length - 2)));
                bytesParsed += name.length - 2;
            }
        } else if (name.Is("/a")) {
            state.linkDepth = std::max(0, state.linkDepth - 1);
        } else if (name.Is("b")) {
            ++state.bold;
        } else if (name.Is("/b")) {
            state.bold = std::max(0, state.bold - 1);
        } else if (name.Is("i")) {
            ++state.italic;
        } else if (name.Is("/i")) {
            state.italic = std::max(0, state.italic - 1);
        } else if (name.Is("u")) {
            ++state.underline;
        } else if (name.Is("/u")) {
            state.underline = std::max(0, state.underline - 1);
        } else if (name.StartsWith("col ")) {
            state.colors.push_back(ParseColor(name.text + 4, std::min(6, name.length - 4)));
        } else if (name.Is("/col")) {
            if (!state.colors.empty()) state.colors.pop_back();
        } else if ((emoticon = findEmoticon(name)) != nullptr) {
            return TagEffect::Emoticon;
        } else {
            return TagEffect::StaysText;
        }
        selectBodyFont();
        return TagEffect::Consumed;
    };

    CloseFinder closes(text, length);
    int pos = 0;
    while (pos < length && text[pos] == ' ') ++pos;
    while (pos < length) {
        char c = text[pos];
        if (c == '\n') {
            msg.AddLineBreak();
            msg.items.back().sourceStart = pos;
            msg.items.back().sourceLength = 1;
            ++pos;
            continue;
        }
        if (c == '<') {
            const int closeAt = closes.From(pos + 1);
            // A '<' with no '>' after it is text, like any tag that names nothing.
            if (closeAt >= 0) {
                const TagName name = {text + pos + 1, closeAt - pos - 1};
                cEmoticon* emoticon = nullptr;
                TagEffect effect = applyTag(name, emoticon);
                if (effect == TagEffect::Emoticon) {
                    // Sizes a host wrote beyond their range count as its ends.
                    const SIZE size = EmoticonPixelsOf(owner, *emoticon);
                    msg.AddEmoticon(0, 0, size.cx + Scale().Size(1), size.cy, emoticon);
                    msg.items.back().sourceStart = pos;
                    msg.items.back().sourceLength = closeAt + 1 - pos;
                }
                if (effect != TagEffect::StaysText) {
                    pos = closeAt + 1;
                    continue;
                }
            }
        }
        if (c == ' ') {
            int start = pos;
            while (pos < length && text[pos] == ' ') ++pos;
            addRun(start, pos - start, false);
            continue;
        }
        // A word; a '<' at its start belongs to it.
        int start = pos++;
        while (pos < length && text[pos] != ' ' && text[pos] != '\n' && text[pos] != '<') ++pos;
        addRun(start, pos - start, state.linkDepth > 0);
    }
    // The walk above passes every byte once.
    bytesParsed += length;
    // Parsed once, kept for the message's life: no room to spare.
    if (!inRoom) {
        msg.items.shrink_to_fit();
        return;
    }
    try {
        room.assign(std::make_move_iterator(msg.items.begin()), std::make_move_iterator(msg.items.end()));
    } catch (const std::bad_alloc&) {
        return;  // the items stay in the room, as they stay when a shrink fails
    }
    msg.items.swap(room);
    room.clear();
    // The room a rare long message grew is not held on to.
    const size_t keptRoom = 1024;
    if (room.capacity() <= keptRoom) ParseRoomOf(owner).swap(room);
}

long long cMsgStyle::BytesParsed() { return bytesParsed; }
