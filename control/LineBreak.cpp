// Line breaking: places a parsed message's items in lines of the width its
// style leaves free, cuts words wider than a line, and gives the geometry.
#include <algorithm>
#include <vector>

#include "ListMsgs.h"
#include "Measure.h"

int cMsgStyle::LineWidth(int width) const {
    return width - margins.left - margins.right - 2 * frameWidth - 2 * gap - 16;
}

int cMsgStyle::HeaderLineHeight(cMeasurer& measurer) {
    if (headerLineHeight < 0) {
        measurer.Select(titleFont);
        headerLineHeight = measurer.Measure("ABC", 3).cy;
    }
    return headerLineHeight;
}

int cMsgStyle::TitleHeight(cMsg& msg, cMeasurer& measurer) {
    if (msg.titleHeight < 0 || msg.titleFontGeneration != titleFontGeneration) {
        measurer.Select(titleFont);
        msg.titleHeight = measurer.Measure(msg.title.data(), static_cast<int>(msg.title.size())).cy;
        msg.titleFontGeneration = titleFontGeneration;
    }
    return msg.titleHeight;
}

void cMsgStyle::ComputeBodyRect(HDC dc, const cMsg& msg, RECT& rect) {
    HGDIOBJ old = SelectObject(dc, titleFont);
    SIZE title = {0, 0};
    GetTextExtentPoint32A(dc, msg.title.data(), static_cast<int>(msg.title.size()), &title);
    SelectObject(dc, old);
    rect.left += margins.left + 2 * gap + 16 + frameWidth;
    rect.top += frameWidth + margins.top + title.cy + gap;
    rect.right -= frameWidth + margins.right;
    rect.bottom -= margins.bottom + frameWidth;
}

void cMsgStyle::ComputeBodyRect(cMeasurer& measurer, cMsg& msg, RECT& rect) {
    int titleHeight = TitleHeight(msg, measurer);
    rect.left += margins.left + 2 * gap + 16 + frameWidth;
    rect.top += frameWidth + margins.top + titleHeight + gap;
    rect.right -= frameWidth + margins.right;
    rect.bottom -= margins.bottom + frameWidth;
}

int cMsgStyle::BreakLines(cMsg& msg, int width) {
    cMeasurer measurer(owner->measureDC);
    return BreakLines(msg, width, measurer);
}

namespace {

// The line being filled: its items are the placed ones from index `start` on
// (hidden items and line breaks in between take no part), its pen position,
// fit sum and height.
struct Line {
    size_t start = 0;
    int x = 0;
    int sum = 0;
    int height = 0;
};

bool IsPlaced(const cMsgItem& item) {
    return item.kind == ItemKind::Text || item.kind == ItemKind::Emoticon ||
           item.kind == ItemKind::Link || item.kind == ItemKind::Piece;
}

// Centres the line's items vertically and starts the next line at `next`.
void FinishLine(std::vector<cMsgItem>& items, Line& line, size_t next, int& y) {
    for (size_t i = line.start; i < next && i < items.size(); ++i)
        if (IsPlaced(items[i])) items[i].y += (line.height - items[i].cy) / 2;
    y += line.height;
    line = Line();
    line.start = next;
}

void Place(cMsgItem& item, int x, int y) {
    item.x = x;
    item.y = y;
}

}  // namespace

// Works in place: a layout allocates nothing unless it cuts a word.
int cMsgStyle::BreakLines(cMsg& msg, int width, cMeasurer& measurer) {
    const int lineWidth = LineWidth(width);
    const std::string& body = msg.body;
    const int bodyLength = static_cast<int>(body.size());
    std::vector<cMsgItem>& items = msg.items;

    // Every layout starts from the unbroken items: pieces go, hidden items
    // get their kind back.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const cMsgItem& item) { return item.kind == ItemKind::Piece; }),
                items.end());
    for (cMsgItem& item : items)
        if (item.kind == ItemKind::Hidden) item.kind = item.hiddenKind;

    Line line;
    int y = 0;
    for (size_t at = 0; at < items.size(); ++at) {
        cMsgItem& item = items[at];
        if (item.kind == ItemKind::LineBreak) {
            FinishLine(items, line, at + 1, y);
            continue;
        }
        if (item.kind != ItemKind::Text && item.kind != ItemKind::Emoticon &&
            item.kind != ItemKind::Link)
            continue;

        line.sum += item.cx;
        if (line.sum <= lineWidth) {
            Place(item, line.x, y);
            line.x += item.cx;
            line.height = std::max(line.height, item.cy);
            continue;
        }

        FinishLine(items, line, at, y);
        bool startsWithSpace = item.kind != ItemKind::Emoticon && item.textStart >= 0 &&
                               item.textStart < bodyLength && body[item.textStart] == ' ';
        if (startsWithSpace) {
            // A run of spaces never begins a line at a wrap.
            item.hiddenKind = item.kind;
            item.kind = ItemKind::Hidden;
            line.start = at + 1;
            continue;
        }
        if (item.cx <= lineWidth || item.kind == ItemKind::Emoticon) {
            Place(item, 0, y);
            line.x = line.sum = item.cx;
            line.height = item.cy;
            // An emoticon wider than a line has nothing to cut: it stands
            // whole on a line of its own.
            if (item.cx > lineWidth) FinishLine(items, line, at + 1, y);
            continue;
        }

        // Cut a run wider than a line into pieces measured in its own font;
        // every piece takes at least one character, however narrow the line.
        measurer.Select(BodyFont(item.bold, item.italic, item.underline));
        int start = std::max(0, std::min(item.textStart, bodyLength));
        int length = std::max(0, std::min(item.textLength, bodyLength - start));
        const char* text = body.data() + start;
        std::vector<cMsgItem> pieces;
        SIZE last = {0, 0};
        for (int p = 0; p < length;) {
            int n = measurer.Fit(text + p, length - p, lineWidth);
            if (n < 1) n = 1;
            last = measurer.Measure(text + p, n);
            cMsgItem piece;
            piece.kind = ItemKind::Piece;
            piece.x = 0;
            piece.y = y;
            piece.cx = last.cx;
            piece.cy = last.cy;
            piece.textStart = start + p;
            piece.textLength = n;
            piece.sourceStart = piece.textStart;
            piece.sourceLength = n;
            piece.color = item.color;
            piece.colorDepth = item.colorDepth;
            piece.bold = item.bold;
            piece.italic = item.italic;
            piece.underline = item.underline;
            pieces.push_back(std::move(piece));
            y += last.cy;
            p += n;
        }
        item.hiddenKind = item.kind;
        item.kind = ItemKind::Hidden;
        size_t count = pieces.size();
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                     std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
        if (count > 0) {
            // The last piece stays on the line, which goes on after it.
            y -= last.cy;
            line.start = at + count - 1;
            line.x = line.sum = last.cx;
            line.height = last.cy;
        } else {
            line.start = at + 1;
        }
        at += count;  // now at the hidden item
    }
    FinishLine(items, line, items.size(), y);

    int bodyHeight = std::max(y, 16);
    return margins.top + margins.bottom + 2 * frameWidth + gap + HeaderLineHeight(measurer) +
           bodyHeight;
}
