// Places of a message under the pointer and on its lines.
#include "input/Places.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace places {

namespace {

int Left(const cMsg& msg, const cMsgItem& item) { return msg.bodyRect.left + item.x; }
int Right(const cMsg& msg, const cMsgItem& item) { return msg.bodyRect.left + item.x + item.cx; }
// Where element i's text starts and ends as it stands: a right-to-left
// one's start is on its right.
int StartX(const cMsg& msg, int i) {
    return (msg.ItemLevel(i) & 1) ? Right(msg, msg.items[i]) : Left(msg, msg.items[i]);
}
int EndX(const cMsg& msg, int i) {
    return (msg.ItemLevel(i) & 1) ? Left(msg, msg.items[i]) : Right(msg, msg.items[i]);
}

bool OnLines(const cMsgItem& item) {
    return item.IsHitTestable();
}

// The stop nearest x; the earlier one where two are as near.
int Nearest(const std::vector<int>& stopPlaces, const std::vector<int>& stopXs, int x) {
    size_t best = 0;
    for (size_t k = 1; k < stopXs.size(); ++k)
        if (std::abs(stopXs[k] - x) < std::abs(stopXs[best] - x)) best = k;
    return stopPlaces[best];
}

}  // namespace

int Clamp(const cMsg& msg, int place) { return msg.ClampPlace(place); }

HFONT FontOf(const cMsgStyle& style, const cMsgItem& item) {
    switch (item.kind) {
        case ItemKind::Title: return style.titleFont;
        case ItemKind::Time: return style.timeFont;
        default: break;
    }
    // Links are always underlined, whatever their own underline count.
    const bool link = item.kind == ItemKind::Link;
    return style.BodyFont(item.bold, item.italic, link ? 1 : item.underline);
}

void Stops(const cMsg& msg, int i, const cMsgStyle& style, cMeasurer& measurer, std::vector<int>& stopPlaces,
           std::vector<int>& stopXs) {
    stopPlaces.clear();
    stopXs.clear();
    int from = 0, to = 0;
    if (!msg.ItemSpan(i, from, to)) return;
    const cMsgItem& item = msg.items[i];
    const int left = Left(msg, item);
    const bool text = item.kind == ItemKind::Text || item.kind == ItemKind::Piece || item.kind == ItemKind::Link;
    if (!text || to - from <= 1) {
        // The header's parts and emoticons select as wholes.
        stopPlaces = {from, to};
        stopXs = {left, left + item.cx};
        if ((msg.ItemLevel(i) & 1) != 0) std::swap(stopXs[0], stopXs[1]);
        return;
    }
    measurer.Select(FontOf(style, item));
    measurer.CaretStops(msg.body.data() + from, to - from, stopPlaces, stopXs);
    for (size_t k = 0; k < stopPlaces.size(); ++k) {
        stopPlaces[k] += from;
        stopXs[k] = left + std::min(stopXs[k], item.cx);
    }
    // A neutral piece drawn at a right-to-left level reads from the right
    // like the letters around it.
    if ((msg.ItemLevel(i) & 1) != 0 && stopXs.size() >= 2 && stopXs.front() < stopXs.back())
        for (int& x : stopXs) x = 2 * left + item.cx - x;
}

void Lines(const cMsg& msg, std::vector<Line>& lines) {
    lines.clear();
    const int count = msg.ItemCount();
    if (count >= 2) {
        const cMsgItem& title = msg.items[0];
        const cMsgItem& time = msg.items[1];
        lines.push_back({msg.bodyRect.top + std::min(title.y, time.y),
                         msg.bodyRect.top + std::max(title.y + title.cy, time.y + time.cy), 0, 1});
    }
    int prevRight = INT_MIN;
    for (int i = 2; i < count; ++i) {
        const cMsgItem& item = msg.items[i];
        if (!OnLines(item)) continue;
        const int top = msg.bodyRect.top + item.y;
        const int bottom = top + item.cy;
        // A line is read from left to right: an element left of the one
        // before begins the next. Bidi text goes back and forth in a line,
        // whose lines stand one below the other, their elements centred.
        const bool below = !lines.empty() && top >= lines.back().bottom && top > lines.back().top;
        if (lines.size() < 2 || (msg.ItemLevels().empty() ? item.x < prevRight : below)) {
            lines.push_back({top, bottom, i, i});
        } else {
            Line& line = lines.back();
            line.top = std::min(line.top, top);
            line.bottom = std::max(line.bottom, bottom);
            line.last = i;
        }
        prevRight = item.x + item.cx;
    }
}

namespace {
// The place at the edge of element i nearest x: its stops say which of its
// ends stands there.
int EdgePlace(const cMsg& msg, int i, int x, const cMsgStyle& style, cMeasurer& measurer,
              std::vector<int>& stopPlaces, std::vector<int>& stopXs) {
    Stops(msg, i, style, measurer, stopPlaces, stopXs);
    if (stopPlaces.empty()) return End(msg);
    return Nearest(stopPlaces, stopXs, x);
}
}  // namespace

int PlaceOnLine(const cMsg& msg, const std::vector<Line>& lines, int line, int x, const cMsgStyle& style,
                cMeasurer& measurer) {
    if (line < 0 || line >= static_cast<int>(lines.size())) return End(msg);
    const Line& l = lines[static_cast<size_t>(line)];
    std::vector<int> stopPlaces, stopXs;
    if (!msg.ItemLevels().empty() && line > 0) {
        // The line as it stands, from the left: bidi text is not in
        // logical order there.
        std::vector<int> visual;
        for (int i = l.first; i <= l.last; ++i)
            if (OnLines(msg.items[i])) visual.push_back(i);
        if (visual.empty()) return End(msg);
        std::stable_sort(visual.begin(), visual.end(),
                         [&](int a, int b) { return msg.items[a].x < msg.items[b].x; });
        for (size_t k = 0; k < visual.size(); ++k) {
            const cMsgItem& item = msg.items[visual[k]];
            if (x < Left(msg, item)) {
                if (k == 0) return EdgePlace(msg, visual[k], x, style, measurer, stopPlaces, stopXs);
                const cMsgItem& before = msg.items[visual[k - 1]];
                const int nearer = x - Right(msg, before) < Left(msg, item) - x ? visual[k - 1] : visual[k];
                return EdgePlace(msg, nearer, x, style, measurer, stopPlaces, stopXs);
            }
            if (x <= Right(msg, item)) return EdgePlace(msg, visual[k], x, style, measurer, stopPlaces, stopXs);
        }
        return EdgePlace(msg, visual.back(), x, style, measurer, stopPlaces, stopXs);
    }
    int prevEnd = MsgPlace::None;
    int prevRight = 0;
    for (int i = l.first; i <= l.last; ++i) {
        const cMsgItem& item = msg.items[i];
        if (!OnLines(item)) continue;
        int from = 0, to = 0;
        msg.ItemSpan(i, from, to);
        if (x < Left(msg, item)) {
            if (prevEnd == MsgPlace::None) return from;
            // Between two elements: the nearer edge.
            return x - prevRight < Left(msg, item) - x ? prevEnd : from;
        }
        if (x <= Right(msg, item)) {
            Stops(msg, i, style, measurer, stopPlaces, stopXs);
            return Nearest(stopPlaces, stopXs, x);
        }
        prevEnd = to;
        prevRight = Right(msg, item);
    }
    return prevEnd == MsgPlace::None ? End(msg) : prevEnd;
}

int PlaceAt(const cMsg& msg, POINT p, const cMsgStyle& style, cMeasurer& measurer) {
    if (p.y < 0) return MsgPlace::Title;
    if (p.y - msg.bodyRect.top > msg.bodyRect.bottom - msg.bodyRect.top) return End(msg);
    std::vector<Line> lines;
    Lines(msg, lines);
    if (lines.empty()) return End(msg);
    int line = static_cast<int>(lines.size()) - 1;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (p.y <= lines[k].bottom) {
            // In the gap between two lines (the header's and the body's):
            // the nearer one.
            const bool nearerAbove = k > 0 && p.y < lines[k].top && p.y - lines[k - 1].bottom < lines[k].top - p.y;
            line = static_cast<int>(nearerAbove ? k - 1 : k);
            break;
        }
    }
    return PlaceOnLine(msg, lines, line, p.x, style, measurer);
}

int LineOf(const cMsg& msg, const std::vector<Line>& lines, int place, const cMsgStyle& style, cMeasurer& measurer,
           int& x, bool afterEnd) {
    x = msg.bodyRect.left;
    if (lines.empty()) return -1;
    std::vector<int> stopPlaces, stopXs;
    // The element that ends at the place, and the one that holds it.
    int endLine = -1, endX = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& l = lines[k];
        for (int i = l.first; i <= l.last; ++i) {
            const cMsgItem& item = msg.items[i];
            if (!OnLines(item)) continue;
            int from = 0, to = 0;
            msg.ItemSpan(i, from, to);
            if (place == to && from < to) {
                endLine = static_cast<int>(k);
                endX = EndX(msg, i);
                if (afterEnd) {
                    x = endX;
                    return endLine;
                }
                continue;
            }
            if (place < from) {
                // In a tag or a line break before this element.
                if (endLine >= 0) {
                    x = endX;
                    return endLine;
                }
                x = StartX(msg, i);
                return static_cast<int>(k);
            }
            if (place < to) {
                Stops(msg, i, style, measurer, stopPlaces, stopXs);
                x = StartX(msg, i);
                for (size_t s = 0; s < stopPlaces.size(); ++s) {
                    if (stopPlaces[s] > place) break;
                    x = stopXs[s];
                }
                return static_cast<int>(k);
            }
        }
    }
    if (endLine >= 0) {
        x = endX;
        return endLine;
    }
    // After every element: the end of the last line.
    const Line& last = lines.back();
    x = EndX(msg, last.last);
    return static_cast<int>(lines.size()) - 1;
}

}  // namespace places
