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

// The line being filled: the items on it, its pen position, fit sum and height.
struct Line {
    std::vector<size_t> members;
    int x = 0;
    int sum = 0;
    int height = 0;
};

void FinishLine(std::vector<cMsgItem>& items, Line& line, int& y) {
    for (size_t i : line.members) items[i].y += (line.height - items[i].cy) / 2;
    y += line.height;
    line = Line();
}

void JoinLine(std::vector<cMsgItem>& items, Line& line, size_t i, int x, int y) {
    items[i].x = x;
    items[i].y = y;
    line.members.push_back(i);
}

}  // namespace

int cMsgStyle::BreakLines(cMsg& msg, int width, cMeasurer& measurer) {
    const int lineWidth = LineWidth(width);
    const std::string& body = msg.body;
    const int bodyLength = static_cast<int>(body.size());

    // Every layout starts from the unbroken items: pieces go, hidden items
    // get their kind back.
    std::vector<cMsgItem> items;
    items.reserve(msg.items.size());
    for (cMsgItem& item : msg.items) {
        if (item.kind == ItemKind::Piece) continue;
        if (item.kind == ItemKind::Hidden) item.kind = item.hiddenKind;
        items.push_back(std::move(item));
    }
    msg.items.clear();
    msg.items.reserve(items.size());

    std::vector<cMsgItem>& out = msg.items;
    Line line;
    int y = 0;

    for (cMsgItem& source : items) {
        out.push_back(std::move(source));
        size_t at = out.size() - 1;
        cMsgItem& item = out[at];
        if (item.kind == ItemKind::LineBreak) {
            FinishLine(out, line, y);
            continue;
        }
        if (item.kind != ItemKind::Text && item.kind != ItemKind::Emoticon &&
            item.kind != ItemKind::Link)
            continue;

        line.sum += item.cx;
        if (line.sum <= lineWidth) {
            JoinLine(out, line, at, line.x, y);
            line.x += item.cx;
            line.height = std::max(line.height, item.cy);
            continue;
        }

        FinishLine(out, line, y);
        bool startsWithSpace = item.kind != ItemKind::Emoticon && item.textStart >= 0 &&
                               item.textStart < bodyLength && body[item.textStart] == ' ';
        if (startsWithSpace) {
            // A run of spaces never begins a line at a wrap.
            item.hiddenKind = item.kind;
            item.kind = ItemKind::Hidden;
            continue;
        }
        if (item.cx <= lineWidth || item.kind == ItemKind::Emoticon) {
            JoinLine(out, line, at, 0, y);
            line.x = line.sum = item.cx;
            line.height = item.cy;
            // An emoticon wider than a line has nothing to cut: it stands
            // whole on a line of its own.
            if (item.cx > lineWidth) FinishLine(out, line, y);
            continue;
        }

        // Cut a run wider than a line into pieces measured in its own font;
        // every piece takes at least one character, however narrow the line.
        cMsgItem cut = std::move(out.back());
        out.pop_back();
        measurer.Select(BodyFont(cut.bold, cut.italic, cut.underline));
        int start = std::max(0, std::min(cut.textStart, bodyLength));
        int length = std::max(0, std::min(cut.textLength, bodyLength - start));
        const char* text = body.data() + start;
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
            piece.color = cut.color;
            piece.colorDepth = cut.colorDepth;
            piece.bold = cut.bold;
            piece.italic = cut.italic;
            piece.underline = cut.underline;
            out.push_back(std::move(piece));
            y += last.cy;
            p += n;
        }
        if (length > 0) {
            y -= last.cy;
            line.members.push_back(out.size() - 1);
            line.x = line.sum = last.cx;
            line.height = last.cy;
        }
        cut.hiddenKind = cut.kind;
        cut.kind = ItemKind::Hidden;
        out.push_back(std::move(cut));
    }
    FinishLine(out, line, y);

    int bodyHeight = std::max(y, 16);
    return margins.top + margins.bottom + 2 * frameWidth + gap + HeaderLineHeight(measurer) +
           bodyHeight;
}
