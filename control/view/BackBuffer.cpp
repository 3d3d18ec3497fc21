// The back buffer: made for the client area, painted whole or in part, and
// copied to the window by WM_PAINT.
#include <algorithm>

#include "Limits.h"
#include "platform/Gdi.h"
#include "view/ListView.h"

void cListView::PictureChanged() {
    backBufferCurrent_ = false;
    ++pictureChanges_;
}

void cListView::AddedWhileOff() {
    addedWhileOff_ = true;
    PictureChanged();
}

void cListView::FreeBackBuffer() {
    PictureChanged();
    if (backBufferDC_ && backBufferOldBitmap_) SelectObject(backBufferDC_, backBufferOldBitmap_);
    backBufferOldBitmap_ = nullptr;
    gdi::Delete(backBuffer_);
    backBuffer_ = nullptr;
    backBufferWidth_ = backBufferHeight_ = 0;
    gdi::DeleteMemoryDC(backBufferDC_);
    backBufferDC_ = nullptr;
}

namespace {
// No more of the window can be on screen at once than the virtual screen
// holds; a window of 32767 x 32767 would otherwise ask for 4 GB.
int ScreenLimit(int metric) {
    int size = GetSystemMetrics(metric);
    return size > 0 ? size : 8192;
}
}  // namespace

void cListView::MakeBackBuffer(int width, int height) {
    gdi::WindowDC windowDC(window_);
    if (!backBufferDC_) backBufferDC_ = gdi::MakeMemoryDC(windowDC);
    if (backBufferOldBitmap_) SelectObject(backBufferDC_, backBufferOldBitmap_);
    backBufferOldBitmap_ = nullptr;
    gdi::Delete(backBuffer_);
    PictureChanged();
    int bufferWidth = std::min(width, ScreenLimit(SM_CXVIRTUALSCREEN));
    int bufferHeight = std::min(height, ScreenLimit(SM_CYVIRTUALSCREEN));
    backBuffer_ = backBufferDC_ ? gdi::MakeBitmap(windowDC, bufferWidth, bufferHeight) : nullptr;
    if (backBuffer_) backBufferOldBitmap_ = SelectObject(backBufferDC_, backBuffer_);
    backBufferWidth_ = backBuffer_ ? bufferWidth : 0;
    backBufferHeight_ = backBuffer_ ? bufferHeight : 0;
}

void cListView::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    HWND window = window_;
    if (!sized_) {
        // Nothing has told the control its size yet: there is nothing to show.
        MessageBoxA(window, "WM_PAINT zanim utworzono back buffer\nOkno zostanie zamknięte", "info",
                    MB_ICONWARNING);
        DestroyWindow(window);
        EndPaint(window, &paint);
        return;
    }
    if (redrawOff_) {
        // The buffer may not show the list (a size change made it anew):
        // the window keeps what it shows until redraw is on again.
        repaintWhileOff_ = true;
        EndPaint(window, &paint);
        return;
    }
    int coveredWidth = std::min<int>(client.right, backBufferWidth_);
    int coveredHeight = std::min<int>(client.bottom, backBufferHeight_);
    if (backBuffer_)
        BitBlt(dc, client.left, client.top, coveredWidth, coveredHeight, backBufferDC_, 0, 0, SRCCOPY);
    // What the back buffer does not cover (all of it when no bitmap could be
    // made) is drawn here, for this paint only.
    const RECT uncovered[] = {{coveredWidth, 0, client.right, client.bottom},
                              {0, coveredHeight, coveredWidth, client.bottom}};
    for (const RECT& part : uncovered) {
        RECT area;
        if (IntersectRect(&area, &part, &paint.rcPaint) && window_) PaintDirect(dc, area);
    }
    EndPaint(window, &paint);
}

void cListView::PaintDirect(HDC dc, const RECT& area) {
    RECT client;
    GetClientRect(window_, &client);
    int p = ScrollPosition();
    gdi::SavedState saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    doors_.FillBackground(dc, area);
    if (doors_.MayDrawOutsideBoxes()) {
        // Any message in view may draw into the area: all of them, clipped.
        PaintBand(dc, client, p, p, client.bottom - client.top);
    } else {
        // From a little higher, so that the separator of a message that ends
        // just above the area is drawn there as a whole repaint draws it;
        // never above the view, where a whole repaint draws no separator.
        int bandTop = std::max<int>(p, p + area.top - std::max(ListMsgsLimits::Distance(doors_.SeparatorPixels()), 0));
        PaintBand(dc, client, p, bandTop, p + area.bottom - bandTop);
    }
}

bool cListView::PaintBackBuffer() {
    if (redrawOff_) {
        backBufferCurrent_ = false;
        repaintWhileOff_ = true;
        return false;
    }
    // A host callback that changes the list while it is painted makes the
    // paint stop; it starts again with what the list is now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!window_ || !backBuffer_) return false;
        RECT client;
        GetClientRect(window_, &client);
        RECT area = {0, 0, backBufferWidth_, backBufferHeight_};
        doors_.FillBackground(backBufferDC_, area);
        int p = ScrollPosition();
        // The messages that meet the buffer's rows; all in view when one
        // below them may draw up into them (a negative margin).
        int band = doors_.MayDrawOutsideBoxes() ? client.bottom : std::min<int>(client.bottom, backBufferHeight_);
        if (PaintBand(backBufferDC_, client, p, p, band)) {
            backBufferCurrent_ = true;
            backBufferPosition_ = p;
            doors_.PaintOver(backBufferDC_, true);
            return true;
        }
    }
    return false;
}

bool cListView::ShowsListAt(int position, int width, int height) const {
    return backBuffer_ && backBufferCurrent_ && backBufferPosition_ == position && backBufferWidth_ == width &&
           backBufferHeight_ == height;
}

void cListView::ShiftBackBuffer(int shift) {
    RECT client;
    GetClientRect(window_, &client);
    int width = client.right, height = client.bottom;
    int p = ScrollPosition();
    BitBlt(backBufferDC_, 0, 0, width, height - shift, backBufferDC_, 0, shift, SRCCOPY);
    RECT band = {0, height - shift, width, height};
    // Clipped to the new rows, the messages that reach them draw there just
    // what a whole repaint would.
    gdi::SavedState saved(backBufferDC_);
    IntersectClipRect(backBufferDC_, band.left, band.top, band.right, band.bottom);
    doors_.FillBackground(backBufferDC_, band);
    bool painted = PaintBand(backBufferDC_, client, p, p + band.top, shift);
    saved.Restore();
    if (!painted) {
        RedrawBackBuffer();
        return;
    }
    // A whole repaint leaves the gap above the first message in view blank:
    // the separator there belongs to a message out of view.
    int first = doors_.FirstMessageReaching(p);
    if (first < static_cast<int>(messages_.size()) && messages_[first].top > p) {
        RECT gap = {0, 0, width, std::min(messages_[first].top - p, height)};
        doors_.FillBackground(backBufferDC_, gap);
    }
    PaintReadMark(backBufferDC_, client, p, p, height);
    backBufferCurrent_ = true;
    backBufferPosition_ = p;
    doors_.PaintOver(backBufferDC_, false);
}

// The back buffer shows the list as it stands at the current position, so
// a change to some messages' selection needs only their rows painted again,
// clipped to them: what a whole repaint would draw there. Anything else
// (an out-of-date picture, messages that may draw outside their boxes) gets
// the whole repaint.
bool cListView::CanRepaintPart(const RECT& client) const {
    return backBuffer_ && !redrawOff_ && backBufferCurrent_ && doors_.LayoutComplete() &&
           backBufferPosition_ == ScrollPosition() && client.right <= backBufferWidth_ &&
           client.bottom <= backBufferHeight_ && !doors_.MayDrawOutsideBoxes();
}

void cListView::RepaintArea(const RECT& area) {
    HDC dc = backBufferDC_;
    if (!dc || !window_) return;
    RECT client;
    GetClientRect(window_, &client);
    const int p = ScrollPosition();
    gdi::SavedState saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    doors_.FillBackground(dc, area);
    // A host picture that overtakes this paint repaints everything itself.
    if (!PaintBand(dc, client, p, p + area.top, area.bottom - area.top)) {
        saved.Restore();
        RedrawBackBuffer();
    }
}

void cListView::RepaintMessages(int first, int last) {
    // Nothing changed: a view that can only be painted whole is left alone too.
    if (first < 0 || last < first) return;
    const int n = static_cast<int>(messages_.size());
    RECT client = {0, 0, 0, 0};
    if (window_) GetClientRect(window_, &client);
    // A client larger than the buffer has parts WM_PAINT draws straight:
    // they need the whole window invalidated.
    if (!window_ || !CanRepaintPart(client)) {
        RedrawBackBuffer();
        InvalidateView(false);
        return;
    }
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (last < first) return;
    const int p = backBufferPosition_;
    const long long bandTop = messages_[first].top;
    const long long bandBottom = static_cast<long long>(messages_[last].top) + messages_[last].height;
    RECT rows = {0, static_cast<int>(std::max<long long>(bandTop - p, 0)), backBufferWidth_,
                 static_cast<int>(std::min<long long>(bandBottom - p + 1, backBufferHeight_))};
    if (rows.top >= rows.bottom) return;
    HDC dc = backBufferDC_;
    gdi::SavedState saved(dc);
    IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
    doors_.FillBackground(dc, rows);
    bool painted = PaintBand(dc, client, p, p + rows.top, rows.bottom - 1 - rows.top);
    saved.Restore();
    if (!painted) {
        RedrawBackBuffer();
        InvalidateView(false);
        return;
    }
    // A whole repaint leaves the gap above the first message in view blank.
    int top = doors_.FirstMessageReaching(p);
    if (top < n && messages_[top].top > p && rows.top < messages_[top].top - p) {
        RECT gap = {0, rows.top, rows.right, std::min<int>(messages_[top].top - p, rows.bottom)};
        doors_.FillBackground(dc, gap);
    }
    PaintReadMark(dc, client, p, p + rows.top, rows.bottom - 1 - rows.top);
    backBufferCurrent_ = true;
    backBufferPosition_ = p;
    InvalidateRect(window_, &rows, FALSE);
    doors_.PaintOver(backBufferDC_, false);
}
