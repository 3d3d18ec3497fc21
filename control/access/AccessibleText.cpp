// The text screen readers speak for a message and its links, and where they
// stand on screen, built from the message's elements.
#include <algorithm>
#include <climits>

#include "access/Accessible.h"
#include "access/ListAccess.h"
#include "Limits.h"
#include "Msg.h"

namespace accessible {

namespace {

long long itemsRead = 0;

std::string SpanOf(const cMsg& msg, const cMsgItem& item) {
    const long long size = static_cast<long long>(msg.body.size());
    const long long start = std::max(0, item.textStart);
    const long long end = std::min<long long>(size, start + std::max(0, item.textLength));
    return start < end ? msg.body.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) : std::string();
}

// An emoticon's source is its tag, "<name>".
std::string EmoticonName(const cMsg& msg, const cMsgItem& item) {
    std::string tag = SpanOf(msg, item);
    if (tag.size() >= 2 && tag.front() == '<' && tag.back() == '>') return tag.substr(1, tag.size() - 2);
    return tag;
}

bool CoveredByPieces(const cMsg& msg, int hidden) {
    if (hidden == 0) return false;
    const cMsgItem& run = msg.items[hidden];
    const cMsgItem& before = msg.items[hidden - 1];
    return before.kind == ItemKind::Piece && before.textStart >= run.textStart &&
           static_cast<long long>(before.textStart) + before.textLength <=
               static_cast<long long>(run.textStart) + run.textLength;
}

// Runs of spaces (a line break next to a space, spaces at a line's end)
// read as one.
void AppendSpoken(std::string& out, const std::string& part) {
    for (char c : part) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out.push_back(space ? ' ' : c);
    }
}

void TrimEnd(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// "Ola:" reads as "Ola"; the colon belongs to the display.
std::string SpokenTitle(const std::string& title) {
    std::string out;
    AppendSpoken(out, title);
    TrimEnd(out);
    while (!out.empty() && out.back() == ':') out.pop_back();
    TrimEnd(out);
    return out;
}

std::string SpokenTime(const std::string& time) {
    std::string out = time;
    if (out.size() >= 2 && out.front() == '[' && out.back() == ']') out = out.substr(1, out.size() - 2);
    return out;
}

// The spoken text of elements first..last.
std::string PlainText(const cMsg& msg, int first, int last) {
    std::string out;
    for (int i = std::max(first, 0); i <= last && i < msg.ItemCount(); ++i) {
        ++itemsRead;
        const cMsgItem& item = msg.items[i];
        switch (item.kind) {
            case ItemKind::Text:
            case ItemKind::Link:
            case ItemKind::Piece:
                AppendSpoken(out, SpanOf(msg, item));
                break;
            case ItemKind::Hidden:
                // A word cut into pieces (they stand right before it and
                // say the same), or spaces hidden at the end of a line.
                if (!CoveredByPieces(msg, i)) AppendSpoken(out, SpanOf(msg, item));
                break;
            case ItemKind::Emoticon:
                if (!out.empty() && out.back() != ' ') out.push_back(' ');
                AppendSpoken(out, EmoticonName(msg, item));
                out.push_back(' ');
                break;
            case ItemKind::LineBreak:
                AppendSpoken(out, " ");
                break;
            default:
                break;
        }
    }
    TrimEnd(out);
    return out;
}

}  // namespace

std::string PlainBody(const cMsg& msg) { return PlainText(msg, 0, msg.ItemCount() - 1); }

std::string MessageName(const cMsg& msg) {
    std::string out;
    for (const std::string& part : {SpokenTitle(msg.title), SpokenTime(msg.time), PlainBody(msg)}) {
        if (part.empty()) continue;
        if (!out.empty()) out += ", ";
        out += part;
    }
    return out;
}

std::string Announcement(const cMsg& msg) {
    std::string title = SpokenTitle(msg.title);
    std::string body = PlainBody(msg);
    if (title.empty()) return body;
    return body.empty() ? title : title + ": " + body;
}

long long ItemsRead() { return itemsRead; }

bool IsLinkWord(const cMsg& msg, int item) {
    if (item < 0 || item >= msg.ItemCount()) return false;
    const cMsgItem& it = msg.items[item];
    return it.kind == ItemKind::Link || (it.kind == ItemKind::Hidden && it.hiddenKind == ItemKind::Link);
}

// A word cut into pieces keeps its element, hidden, with the link's target:
// the link stays one, whatever the width cuts.
std::vector<Link> LinksOf(const cMsg& msg) {
    std::vector<Link> links;
    const cMsgItem* last = nullptr;
    for (int i = 0; i < msg.ItemCount(); ++i) {
        ++itemsRead;
        if (!IsLinkWord(msg, i)) continue;
        const cMsgItem& item = msg.items[i];
        // The words of one <a> tag share one target object; a second tag
        // with the same target is a link of its own.
        if (!last || !last->linkTarget.SharesTextWith(item.linkTarget)) links.emplace_back();
        links.back().items.push_back(i);
        last = &item;
    }
    return links;
}

namespace {

// The pieces a cut word is drawn as stand right before its hidden element:
// the first of them, or `item` itself.
int FirstDrawnFor(const cMsg& msg, int item) {
    int first = item;
    if (msg.items[item].kind != ItemKind::Hidden) return first;
    const cMsgItem& run = msg.items[item];
    while (first > 0) {
        const cMsgItem& before = msg.items[first - 1];
        if (before.kind != ItemKind::Piece || before.textStart < run.textStart ||
            static_cast<long long>(before.textStart) + before.textLength >
                static_cast<long long>(run.textStart) + run.textLength)
            break;
        ++itemsRead;
        --first;
    }
    return first;
}

// Calls `drawn(index)` for each element that draws a word of the link.
template <class Drawn>
void ForEachDrawn(const cMsg& msg, const Link& link, Drawn drawn) {
    for (int i : link.items) {
        ++itemsRead;
        if (i < 0 || i >= msg.ItemCount()) continue;
        if (msg.items[i].kind != ItemKind::Hidden) {
            drawn(i);
            continue;
        }
        for (int p = FirstDrawnFor(msg, i); p < i; ++p) drawn(p);
    }
}

}  // namespace

// The spaces between a link's words are elements of their own, outside it.
std::string LinkName(const cMsg& msg, const Link& link) {
    if (link.items.empty() || link.items.front() >= msg.ItemCount()) return std::string();
    std::string out = PlainText(msg, FirstDrawnFor(msg, link.items.front()), link.items.back());
    size_t start = out.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : out.substr(start);
}

std::string LinkTarget(const cMsg& msg, const Link& link) {
    if (link.items.empty() || !IsLinkWord(msg, link.items[0])) return std::string();
    return static_cast<const std::string&>(msg.items[link.items[0]].linkTarget);
}

int LinkAt(const cMsg& msg, const std::vector<Link>& links, POINT point) {
    for (size_t k = 0; k < links.size(); ++k) {
        bool hit = false;
        ForEachDrawn(msg, links[k], [&](int i) {
            const cMsgItem& item = msg.items[i];
            if (item.x <= point.x && point.x <= item.x + item.cx && item.y <= point.y && point.y <= item.y + item.cy)
                hit = true;
        });
        if (hit) return static_cast<int>(k);
    }
    return -1;
}

namespace {
int Clamped(long long value) { return ListMsgsLimits::Clamp(value, INT_MIN / 2, INT_MAX / 2); }
}  // namespace

RECT MessageRect(const cAccessDoors& list, const cMsg& msg) {
    RECT client = {0, 0, 0, 0};
    if (HWND window = list.Window()) GetClientRect(window, &client);
    const long long top = static_cast<long long>(msg.top) - list.ScrollPosition();
    return {client.left, Clamped(top), client.right, Clamped(top + msg.height)};
}

RECT ItemRect(const cAccessDoors& list, const cMsg& msg, int index) {
    const cMsgItem& item = msg.items[index];
    const long long left = static_cast<long long>(msg.bodyRect.left) + item.x;
    const long long top = static_cast<long long>(msg.top) - list.ScrollPosition() + msg.bodyRect.top + item.y;
    return {Clamped(left), Clamped(top), Clamped(left + item.cx), Clamped(top + item.cy)};
}

RECT LinkRect(const cAccessDoors& list, const cMsg& msg, const Link& link) {
    RECT out = {0, 0, 0, 0};
    bool first = true;
    ForEachDrawn(msg, link, [&](int i) {
        RECT r = ItemRect(list, msg, i);
        if (first) {
            out = r;
            first = false;
        } else {
            UnionRect(&out, &out, &r);
        }
    });
    return out;
}

}  // namespace accessible
