// Painting of a message: its frame, header, icon and items, in the colours
// of its style or the system's.
#include <algorithm>
#include <climits>

#include "platform/Gdi.h"
#include "ListMsgs.h"
#include "model/Store.h"
#include "platform/Display.h"
#include "text/Measure.h"
#include "text/TextEngine.h"
#include "view/FindPaint.h"
#include "view/PaintDoors.h"
#include "view/SelectionPaint.h"

int cMsg::Paint(HDC dc, const RECT& client, int yOffset) {
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) clip = {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    return Paint(dc, client, yOffset, clip);
}

int cMsg::Paint(HDC dc, const RECT& client, int yOffset, const RECT& clip) {
    RECT box = {client.left, client.top + yOffset, client.right, client.top + yOffset + height};
    cMsgStyle* msgStyle = owner->GetStyle(static_cast<unsigned>(style));
    const unsigned paint = PictureChangesOf(owner);
    msgStyle->PaintFrame(dc, box);
    findpaint::PaintMatches(dc, *msgStyle, *this, box, clip);
    box.top += msgStyle->PaintHeader(dc, box, title, time);
    msgStyle->PaintIcon(dc, box);
    if (PictureChangesOf(owner) != paint) return 0;
    msgStyle->PaintItems(dc, box, *this, clip);
    return 0;
}

int cMsgStyle::PaintFrame(HDC dc, const RECT& box) {
    // The style's own brush and pen, or ones like them in the system's
    // colours; the owners outlive the selections.
    const bool system = owner && DisplayOf(owner).HighContrast();
    const cDisplay::Colors colors = ColorsOf(owner, this);
    gdi::Owned<HBRUSH> systemBrush(system ? gdi::MakeBrush(colors.background) : nullptr);
    gdi::Owned<HPEN> systemPen(system ? gdi::MakeRecolouredPen(framePen, colors.frame) : nullptr);
    gdi::ScopedSelect brush(dc, system ? systemBrush.get() : backgroundBrush);
    gdi::ScopedSelect pen(dc, system ? systemPen.get() : framePen);
    // Sizes a host wrote straight into the members count as their range's ends.
    const int frame = FramePixels();
    if (frame <= 1) {
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    } else {
        // Wide frames are drawn inset by half their width, so they stay inside the box.
        int h = frame / 2;
        Rectangle(dc, box.left + h, box.top + h, box.right + 1 - h, box.bottom + 1 - h);
    }
    return 0;
}

int cMsgStyle::PaintHeader(HDC dc, const RECT& box, const std::string& title,
                           const std::string& time) {
    const bool utf8 = owner && TextOf(owner).Utf8();
    uniscribe::FontFallback* const fallback = utf8 ? TextOf(owner).Fallback() : nullptr;
    const cDisplay::Colors colors = ColorsOf(owner, this);
    SelectObject(dc, titleFont);
    SetTextColor(dc, colors.title);
    SetBkMode(dc, TRANSPARENT);
    SIZE titleSize = {0, 0};
    if (utf8)
        titleSize = MeasureTextRun(dc, title.data(), static_cast<int>(title.size()), true, fallback);
    else
        GetTextExtentPoint32A(dc, title.data(), static_cast<int>(title.size()), &titleSize);
    RECT header;
    const int frame = FramePixels();
    const RECT margin = MarginPixels();
    header.left = box.left + margin.left + frame;
    header.top = box.top + margin.top + frame;
    header.right = header.left + titleSize.cx;
    header.bottom = header.top + titleSize.cy;
    // As typed: a nickname such as "Tom & Jerry" underlines no letter.
    if (utf8)
        DrawTextRun(dc, header.left, header.top, title.data(), static_cast<int>(title.size()), true,
                    fallback, &header);
    else
        DrawTextA(dc, title.data(), static_cast<int>(title.size()), &header, DT_SINGLELINE | DT_NOPREFIX);

    SelectObject(dc, timeFont);
    SetTextColor(dc, colors.time);
    SIZE timeSize = {0, 0};
    if (utf8)
        timeSize = MeasureTextRun(dc, time.data(), static_cast<int>(time.size()), true, fallback);
    else
        GetTextExtentPoint32A(dc, time.data(), static_cast<int>(time.size()), &timeSize);
    header.left += titleSize.cx + GapPixels();
    header.right = header.left + timeSize.cx;
    if (utf8) {
        // Centred on the title's line and clipped to it, as DT_VCENTER does.
        int y = header.top + (header.bottom - header.top - timeSize.cy) / 2;
        DrawTextRun(dc, header.left, y, time.data(), static_cast<int>(time.size()), true,
                    fallback, &header);
    } else {
        DrawTextA(dc, time.data(), static_cast<int>(time.size()), &header,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    return header.bottom - box.top;
}

int cMsgStyle::PaintIcon(HDC dc, RECT& box) {
    const int frame = FramePixels();
    const int space = GapPixels();
    const int side = IconPixels();
    const RECT margin = MarginPixels();
    int x = box.left + margin.left + frame;
    int y = box.top + space;
    if (iconProc) {
        RECT icon = {x, y, x + side, y + side};
        iconProc(dc, &icon, static_cast<unsigned>(iconPicture), 0);
    }
    box.top += space;
    box.left = x + 2 * space + side;
    box.right -= frame + margin.right;
    box.bottom -= margin.bottom + frame;
    return 0;
}

namespace {

// Links are always underlined, whatever their own underline count.
HFONT ItemFont(const cMsgStyle& style, const cMsgItem& item) {
    bool link = item.kind == ItemKind::Link;
    return style.BodyFont(item.bold, item.italic, link ? 1 : item.underline);
}

}  // namespace

namespace {

// Changes the DC's text state only where it differs: a visible page draws a
// few hundred items, most of them in the same font and colours.
class TextState {
public:
    explicit TextState(HDC dc) : dc_(dc) {}
    // The host's picture function may have changed the DC's state.
    void Forget() {
        font_ = nullptr;
        hasColor_ = hasBack_ = false;
        mode_ = 0;
    }
    void Font(HFONT font) {
        if (font != font_) SelectObject(dc_, font_ = font);
    }
    void Color(COLORREF color) {
        if (!hasColor_ || color != color_) SetTextColor(dc_, color_ = color);
        hasColor_ = true;
    }
    void Transparent() {
        if (mode_ != TRANSPARENT) SetBkMode(dc_, mode_ = TRANSPARENT);
    }
    void Opaque(COLORREF back) {
        if (mode_ != OPAQUE) SetBkMode(dc_, mode_ = OPAQUE);
        if (!hasBack_ || back != back_) SetBkColor(dc_, back_ = back);
        hasBack_ = true;
    }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    COLORREF color_ = 0;
    bool hasColor_ = false;
    int mode_ = 0;
    COLORREF back_ = 0;
    bool hasBack_ = false;
};

}  // namespace

namespace {
long long textRunsDrawn = 0;

// The run as it looks unselected, then once more in the selection's
// colours over the columns its selected bytes [from, to) take: the same
// string at the same place, so shaping, and every glyph, stay as they were.
void PaintPart(HDC dc, TextState& state, const cDisplay::Colors& colors, const cMsgItem& item, int x, int y,
               const char* text, int length, int from, int to, COLORREF color, const cTextEngine& engine,
               bool rightToLeft) {
    state.Color(color);
    state.Transparent();
    ++textRunsDrawn;
    DrawTextRun(dc, x, y, text, length, engine.Utf8(), engine.Fallback(), nullptr, rightToLeft);
    const std::vector<selectionpaint::Span>& spans =
        selectionpaint::Columns(dc, engine.Utf8(), engine.Fallback(), text, length, from, to, item.cx);
    if (spans.empty()) return;
    state.Color(colors.selectionText);
    state.Opaque(colors.selectionBack);
    for (const selectionpaint::Span& span : spans) {
        RECT columns = {x + span.left, y, x + span.right, y + item.cy};
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &columns, "", 0, nullptr);
        ++textRunsDrawn;
        DrawTextRun(dc, x, y, text, length, engine.Utf8(), engine.Fallback(), &columns, rightToLeft);
    }
}
}  // namespace

int cMsgStyle::PaintItems(HDC dc, const RECT& body, const cMsg& msg) {
    RECT everywhere = {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    return PaintItems(dc, body, msg, everywhere);
}

long long cMsgStyle::TextRunsDrawn() { return textRunsDrawn; }

namespace {
long long itemsVisited = 0;
}  // namespace

long long cMsgStyle::ItemsVisited() { return itemsVisited; }

// Glyphs may stand outside their item: a fallback font's above or below
// it, and a font only a pixel or two high still draws letters several
// pixels tall. An item is left out only when it lies far from the clip.
static bool OutsideRows(const RECT& clip, long long y, long long cy) {
    const long long margin = std::max<long long>(cy, 32);
    return y + cy + margin < clip.top || y - margin >= clip.bottom;
}

int cMsgStyle::PaintItems(HDC dc, const RECT& body, const cMsg& msg, const RECT& clip) {
    const unsigned paint = PictureChangesOf(msg.owner);
    cDisplay::Colors colors = ColorsOf(msg.owner, this);
    TextState state(dc);
    state.Font(fontRegular);
    state.Color(colors.text);
    const int bodyLength = static_cast<int>(msg.body.size());
    const int count = msg.ItemCount();
    const cTextEngine& engine = TextOf(msg.owner);
    const bool utf8 = engine.Utf8();
    // Without pictures to call, a message whose rows stand in order is
    // walked from the first row that can reach the clip to the last: what
    // lies further from it draws nothing (see OutsideRows).
    int first = 0;
    long long stopAt = LLONG_MAX;
    if (!msg.hasEmoticons && msg.itemsInRowOrder && count > 2) {
        const long long reach = 2LL * std::max<long long>(msg.tallestItem, 32);
        const long long above = static_cast<long long>(clip.top) - body.top - reach;
        // Searched by the first drawing element at or after each place
        // (those stand in order); one with none after it draws nothing.
        int low = 2, high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            int drawing = middle;
            while (drawing < high && !msg.items[drawing].Draws()) ++drawing;
            if (drawing < high && msg.items[drawing].y < above)
                low = drawing + 1;
            else
                high = middle;
        }
        first = low;
        stopAt = static_cast<long long>(clip.bottom) - body.top + std::max<long long>(msg.tallestItem, 32);
    }
    for (int i = 0; i < count; ++i) {
        if (i == 2 && first > 2) {
            i = first;
            if (i >= count) break;
        }
        if (i >= 2 && msg.items[i].Draws() && msg.items[i].y >= stopAt) break;
        ++itemsVisited;
        const cMsgItem& item = msg.items[i];
        bool selected = msg.IsSelected(i);
        // A selection by characters may hold only part of an element.
        const bool byCharacters = msg.selFromPlace != MsgPlace::None;
        int partFrom = 0, partTo = 0;
        if (selected && byCharacters) selected = msg.SelectedPart(i, partFrom, partTo);
        const int x = body.left + item.x;
        const int y = body.top + item.y;
        // Text wholly outside the clip is not drawn; the host's pictures are
        // called for every emoticon of a message that meets the band.
        if (item.kind != ItemKind::Emoticon && OutsideRows(clip, static_cast<long long>(body.top) + item.y, item.cy))
            continue;

        if (item.kind == ItemKind::Emoticon) {
            if (!item.emoticon) continue;
            cEmoticon& emoticon = *item.emoticon;
            RECT cell = {x, y, x + Scale().Size(emoticon.width), y + Scale().Size(emoticon.height)};
            gdi::Owned<HBRUSH> brush(
                gdi::MakeBrush(selected ? colors.selectionBack : findpaint::EmoticonBack(msg, i, colors)));
            FillRect(dc, &cell, brush);
            if (emoticon.drawProc) {
                emoticon.drawProc(dc, &cell, static_cast<unsigned>(emoticon.pictureIndex),
                                  emoticon.currentFrame);
                // The host's picture may have changed the items or the fonts.
                if (PictureChangesOf(msg.owner) != paint) return 0;
                state.Forget();
                // It may have written the style's colours straight into its members.
                colors = ColorsOf(msg.owner, this);
            }
            if (!selected) findpaint::OutlineEmoticon(dc, msg, i, cell, colors, Scale());
            continue;
        }

        const char* text = nullptr;
        int length = 0;
        int start = 0;
        COLORREF color = colors.text;
        switch (item.kind) {
            case ItemKind::Title:
                state.Font(titleFont);
                text = msg.title.data();
                length = static_cast<int>(msg.title.size());
                color = colors.title;
                break;
            case ItemKind::Time:
                state.Font(timeFont);
                text = msg.time.data();
                length = static_cast<int>(msg.time.size());
                color = colors.time;
                break;
            case ItemKind::Text:
            case ItemKind::Piece:
            case ItemKind::Link: {
                state.Font(ItemFont(*this, item));
                start = std::max(0, std::min(item.textStart, bodyLength));
                text = msg.body.data() + start;
                length = std::max(0, std::min(item.textLength, bodyLength - start));
                if (item.colorDepth != 0 && colors.markup)
                    color = item.color;
                else
                    color = item.kind == ItemKind::Link ? colors.link : colors.text;
                break;
            }
            default:
                continue;
        }
        // A body element at an odd level reads right to left (the header's
        // elements are drawn as the header draws them).
        const bool rightToLeft = i >= 2 && (msg.ItemLevel(i) & 1) != 0;
        if (selected && byCharacters && item.kind != ItemKind::Title && item.kind != ItemKind::Time &&
            (partFrom > start || partTo < start + length)) {
            PaintPart(dc, state, colors, item, x, y, text, length, partFrom - start, partTo - start, color, engine,
                      rightToLeft);
            continue;
        }
        if (selected) {
            state.Color(colors.selectionText);
            state.Opaque(colors.selectionBack);
        } else {
            state.Color(color);
            state.Transparent();
        }
        int drawY = y;
        if (item.kind == ItemKind::Time && !Scale().IsIdentity()) {
            // The header draws the time centred on the title's line; at 96
            // DPI this element has always been drawn at its top, a few pixels
            // above it, and stays so. Scaled, the offset grows into a
            // visible double: it is drawn where the header draws it.
            const SIZE size = utf8 ? MeasureTextRun(dc, text, length, true, engine.Fallback())
                                   : [&] {
                                         SIZE extent = {0, 0};
                                         GetTextExtentPoint32A(dc, text, length, &extent);
                                         return extent;
                                     }();
            drawY += (item.cy - size.cy) / 2;
        }
        ++textRunsDrawn;
        DrawTextRun(dc, x, drawY, text, length, utf8, engine.Fallback(), nullptr, rightToLeft);
    }
    return 0;
}
