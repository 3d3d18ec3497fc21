// Where unread messages begin: a thin line over the boundary above the
// first unread message, with the label "Nowe" at its right end. It is
// painted over the messages (it takes no room in the layout), as the last
// thing any band of the list paints, so every partial repaint that meets
// its rows draws it as a whole repaint does.
#include <algorithm>

#include "Limits.h"
#include "platform/Gdi.h"
#include "view/ListView.h"

namespace {

const char kLabel[] = "Nowe";
const int kLabelLength = sizeof kLabel - 1;

// The label's font, in 96-DPI units.
const int kFontHeight = 11;
// Around the label's text, between the label and the list's right edge,
// and the line's thickness, in 96-DPI units.
const int kPadX = 4, kPadY = 1, kInset = 6, kThickness = 2;

COLORREF MarkColor(bool system) { return system ? GetSysColor(COLOR_HIGHLIGHT) : RGB(0xD0, 0x30, 0x30); }
COLORREF LabelTextColor(bool system) { return system ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0xFF, 0xFF, 0xFF); }

HFONT MakeLabelFont(int height) {
    LOGFONTA font = {};
    font.lfHeight = -height;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    return gdi::MakeFont(font);
}

}  // namespace

void cListView::SetReadMark(int index) {
    const int n = static_cast<int>(messages_.size());
    // Past the last message is where the next one added will stand: the
    // mark waits there, drawn once that message exists.
    index = index < 0 ? -1 : std::min(index, n);
    if (index == readMark_) return;
    long long oldTop = 0, oldBottom = 0, newTop = 0, newBottom = 0;
    const bool wasShown = ReadMarkRows(oldTop, oldBottom);
    readMark_ = index;
    const bool shown = ReadMarkRows(newTop, newBottom);
    if (wasShown && shown && oldTop <= newBottom && newTop <= oldBottom) {
        RepaintListRows(std::min(oldTop, newTop), std::max(oldBottom, newBottom));
        return;
    }
    bool whole = wasShown && RepaintListRows(oldTop, oldBottom);
    if (shown && !whole) RepaintListRows(newTop, newBottom);
}

void cListView::ShiftReadMark(int at, int count) {
    if (readMark_ < 0 || count <= 0) return;
    const int before = static_cast<int>(messages_.size()) - count;
    // A mark past the last message stays past it when messages come at the end.
    if (readMark_ > at || (readMark_ == at && at < before))
        readMark_ = std::min(readMark_ + count, static_cast<int>(messages_.size()));
}

// The rows of the list the mark covers: centred on the separator above its
// message, or just inside the list's top above the first message.
bool cListView::ReadMarkRows(long long& top, long long& bottom) {
    if (readMark_ < 0 || readMark_ >= static_cast<int>(messages_.size())) return false;
    const int scale = doors_.Pixels(96);
    if (scale != readMarkScale_) {
        gdi::WindowDC screen(nullptr);
        gdi::Owned<HFONT> font(MakeLabelFont(doors_.Pixels(kFontHeight)));
        gdi::ScopedSelect selected(screen, font.get());
        readMarkText_ = {0, 0};
        GetTextExtentPoint32A(screen, kLabel, kLabelLength, &readMarkText_);
        readMarkScale_ = scale;
    }
    const long long height = readMarkText_.cy + 2LL * doors_.Pixels(kPadY);
    if (readMark_ == 0) {
        top = messages_[0].top;
    } else {
        const cMsg& previous = messages_[readMark_ - 1];
        top = static_cast<long long>(previous.top) + previous.height +
              ListMsgsLimits::Distance(doors_.SeparatorPixels()) / 2 - height / 2;
    }
    bottom = top + height;
    return true;
}

void cListView::PaintReadMark(HDC dc, const RECT& client, int p, int bandTop, int bandHeight) {
    long long top = 0, bottom = 0;
    if (!ReadMarkRows(top, bottom)) return;
    if (bottom < bandTop || top > static_cast<long long>(bandTop) + bandHeight) return;
    // Outside the list's int range there is nothing on screen to draw.
    const long long y = top - p + client.top;
    if (y < -ListMsgsLimits::maxDistance || y > ListMsgsLimits::maxDistance) return;
    const int labelTop = static_cast<int>(y), labelHeight = static_cast<int>(bottom - top);

    const int padX = doors_.Pixels(kPadX), padY = doors_.Pixels(kPadY);
    const int thickness = std::max(1, doors_.Pixels(kThickness));
    RECT label = {0, labelTop, client.right - doors_.Pixels(kInset), labelTop + labelHeight};
    label.left = label.right - readMarkText_.cx - 2 * padX;
    const int lineTop = labelTop + labelHeight / 2 - thickness / 2;
    RECT line = {client.left, lineTop, label.left, lineTop + thickness};

    const bool system = doors_.HighContrast();
    // Made before their selection, deleted after it is undone.
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(MarkColor(system)));
    gdi::Owned<HFONT> font(MakeLabelFont(doors_.Pixels(kFontHeight)));
    gdi::SavedState saved(dc);
    // Only the band's rows: the timer repaints the mark where an emoticon drew over it.
    IntersectClipRect(dc, client.left, bandTop - p + client.top, client.right,
                      static_cast<int>(std::min<long long>(static_cast<long long>(bandTop) + bandHeight - p +
                                                               client.top + 1,
                                                           ListMsgsLimits::maxDistance)));
    FillRect(dc, &line, brush);
    FillRect(dc, &label, brush);
    SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, LabelTextColor(system));
    TextOutA(dc, label.left + padX, label.top + padY, kLabel, kLabelLength);
}

// Rows [top, bottom) of the list painted again in the back buffer, clipped
// to them: what a whole repaint draws there. True when the whole picture
// was painted instead (it was out of date, or messages may draw outside
// their boxes).
bool cListView::RepaintListRows(long long top, long long bottom) {
    if (!window_) return true;
    RECT client;
    GetClientRect(window_, &client);
    if (!CanRepaintPart(client)) {
        RedrawBackBuffer();
        InvalidateView(false);
        return true;
    }
    const int p = backBufferPosition_;
    RECT rows = {0, static_cast<int>(std::max<long long>(top - p, 0)), backBufferWidth_,
                 static_cast<int>(std::min<long long>(bottom - p, backBufferHeight_))};
    if (rows.top >= rows.bottom) return false;
    HDC dc = backBufferDC_;
    gdi::SavedState saved(dc);
    IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
    doors_.FillBackground(dc, rows);
    // From a little higher, as WM_PAINT's own painting does, so that a
    // separator just above the rows is drawn as a whole repaint draws it.
    const int bandTop =
        std::max<int>(p, p + rows.top - std::max(ListMsgsLimits::Distance(doors_.SeparatorPixels()), 0));
    const bool painted = PaintBand(dc, client, p, bandTop, p + rows.bottom - bandTop);
    saved.Restore();
    if (!painted) {
        RedrawBackBuffer();
        InvalidateView(false);
        return true;
    }
    backBufferCurrent_ = true;
    backBufferPosition_ = p;
    InvalidateRect(window_, &rows, FALSE);
    return false;
}
