// The message markup: turns a body into measured items (words, runs of
// spaces, links, emoticons, line breaks) with their bold, italic, underline
// and colour state, after the two header items.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ListMsgs.h"
#include "Measure.h"

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// "RRGGBB" as a COLORREF; black unless all six are hex digits.
COLORREF ParseColor(const std::string& digits) {
    if (digits.size() < 6) return 0;
    for (int i = 0; i < 6; ++i)
        if (!IsHexDigit(digits[i])) return 0;
    auto pair = [&](int i) { return HexValue(digits[i]) * 16 + HexValue(digits[i + 1]); };
    return RGB(pair(0), pair(2), pair(4));
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Everything that one parse carries from tag to tag.
struct ParseState {
    int bold = 0;
    int italic = 0;
    int underline = 0;
    // Unbounded, so that any depth of colour tags pops back in order.
    std::vector<COLORREF> colors;
    int linkDepth = 0;
    std::string linkTarget;

    COLORREF Color() const { return colors.empty() ? 0 : colors.back(); }
    int ColorDepth() const { return static_cast<int>(colors.size()); }
};

enum class TagEffect { Consumed, Emoticon, StaysText };

}  // namespace

void cMsgStyle::Parse(cMsg& msg) {
    cMeasurer measurer(owner->internal.measureDC, owner->internal.utf8, owner->internal.fallback);
    Parse(msg, measurer);
}

void cMsgStyle::Parse(cMsg& msg, cMeasurer& measurer) {
    // Header: the body origin lies 16 + 2 * gap right of the title's left
    // edge (the icon column) and gap below it.
    const int headerX = -(16 + 2 * gap);
    measurer.Select(titleFont);
    SIZE title = measurer.Measure(msg.title.data(), static_cast<int>(msg.title.size()));
    msg.titleHeight = title.cy;
    msg.titleFontGeneration = titleFontGeneration;
    const int headerY = -(title.cy + gap);
    msg.AddTitle(headerX, headerY, title.cx, title.cy);
    measurer.Select(timeFont);
    SIZE time = measurer.Measure(msg.time.data(), static_cast<int>(msg.time.size()));
    msg.AddTime(headerX + title.cx + gap, headerY, time.cx, title.cy);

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
    auto applyTag = [&](const std::string& name, cEmoticon*& emoticon) {
        if (StartsWith(name, "a ")) {
            if (++state.linkDepth == 1) state.linkTarget = name.substr(2);
        } else if (name == "/a") {
            state.linkDepth = std::max(0, state.linkDepth - 1);
        } else if (name == "b") {
            ++state.bold;
        } else if (name == "/b") {
            state.bold = std::max(0, state.bold - 1);
        } else if (name == "i") {
            ++state.italic;
        } else if (name == "/i") {
            state.italic = std::max(0, state.italic - 1);
        } else if (name == "u") {
            ++state.underline;
        } else if (name == "/u") {
            state.underline = std::max(0, state.underline - 1);
        } else if (StartsWith(name, "col ")) {
            state.colors.push_back(ParseColor(name.substr(4, 6)));
        } else if (name == "/col") {
            if (!state.colors.empty()) state.colors.pop_back();
        } else if ((emoticon = owner->FindEmoticon(name)) != nullptr) {
            return TagEffect::Emoticon;
        } else {
            return TagEffect::StaysText;
        }
        selectBodyFont();
        return TagEffect::Consumed;
    };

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
            const char* close =
                static_cast<const char*>(std::memchr(text + pos + 1, '>', length - pos - 1));
            // A '<' with no '>' after it is text, like any tag that names nothing.
            if (close) {
                int closeAt = static_cast<int>(close - text);
                std::string name(text + pos + 1, closeAt - pos - 1);
                cEmoticon* emoticon = nullptr;
                TagEffect effect = applyTag(name, emoticon);
                if (effect == TagEffect::Emoticon) {
                    msg.AddEmoticon(0, 0, emoticon->width + 1, emoticon->height, emoticon);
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
    // Parsed once, kept for the message's life: no room to spare.
    msg.items.shrink_to_fit();
}
