// The view's answers to a new size or scale, to WM_SETREDRAW and to the
// timer, and the painting of the messages in view.
#include <algorithm>
#include <climits>

#include "Limits.h"
#include "platform/Gdi.h"
#include "view/ListView.h"

void cListView::OnSize(int width, int height) {
    const unsigned change = doors_.BeginSizeChange();
    sized_ = true;
    // Only the width and the layout's inputs decide where items stand; a
    // change of height alone (a window dragged taller) keeps every layout.
    if (doors_.LaidOutAt(width)) {
        UpdateScrollInfo(height);
    } else if (!doors_.RelayoutKeepingPlace(width, height, change)) {
        // A size change handled inside the pass did all of this for a newer size.
        return;
    }
    if (!window_) return;
    InvalidateView(true);
    MakeBackBuffer(width, height);
    PaintBackBuffer();
}

void cListView::OnDpiChanged(int dpi) {
    if (!doors_.ChangeScale(dpi)) return;
    RedrawBackBuffer();
    InvalidateView(true);
}

void cListView::OnSetRedraw(bool redraw) {
    if (!redraw) {
        redrawOff_ = true;
        return;
    }
    if (!redrawOff_) return;
    redrawOff_ = false;
    const bool added = addedWhileOff_;
    const bool changed = added || repaintWhileOff_;
    addedWhileOff_ = repaintWhileOff_ = false;
    if (!window_ || !changed) return;
    int clientHeight = ClientHeight();
    UpdateScrollInfo(clientHeight);
    if (added) SetScrollPos(window_, SB_VERT, doors_.TotalHeight() - clientHeight, FALSE);
    RedrawBackBuffer();
    InvalidateView(true);
    // A history is no news to read out: screen readers learn that the list changed.
    if (added) doors_.AnnounceReorder();
}

// Every timer tick redraws the animated emoticons of the visible messages
// in the back buffer.
void cListView::OnTimer() {
    ++animationTick_;
    if (animationTick_ > 0xFFFFFFF0u) animationTick_ = 1;
    if (window_ && doors_.LayoutFailed()) {
        RECT client;
        GetClientRect(window_, &client);
        OnSize(client.right, client.bottom);
        InvalidateView(true);
    }
    if (!window_ || !backBuffer_ || redrawOff_) return;

    RECT client;
    GetClientRect(window_, &client);
    int p = ScrollPosition();
    int bandHeight = std::min<int>(client.bottom - client.top, backBufferHeight_);
    const unsigned paint = pictureChanges_;
    int first = doors_.LayoutComplete() ? doors_.FirstMessageReaching(p) : 0;
    // Nothing is copied to the window when no animated emoticon is in view.
    RECT drawn = {0, 0, 0, 0};
    // The host's pictures may change the list: stop there, its own repaint
    // shows the new state.
    for (int i = first; i < static_cast<int>(messages_.size()) && pictureChanges_ == paint; ++i) {
        cMsg& msg = messages_[i];
        if (doors_.LayoutComplete() && msg.top > p + bandHeight) break;
        if (msg.IntersectsBand(p, bandHeight)) msg.AnimateEmoticons(backBufferDC_, client, msg.top - p, drawn);
    }
    if (pictureChanges_ == paint && !IsRectEmpty(&drawn))
        PaintReadMark(backBufferDC_, client, p, p + drawn.top, drawn.bottom - drawn.top);
    if (pictureChanges_ != paint) {
        InvalidateView(false);
    } else if (!IsRectEmpty(&drawn)) {
        RECT view = {0, 0, backBufferWidth_, backBufferHeight_};
        if (IntersectRect(&drawn, &drawn, &view)) InvalidateView(false);
        if (!IsRectEmpty(&drawn)) doors_.PaintOver(backBufferDC_, false);
    }
}

void cListView::PaintMessages(HDC dc, const RECT& client) {
    int p = ScrollPosition();
    PaintBand(dc, client, p, p, client.bottom - client.top);
}

// The host's picture functions run in the middle of this loop and may
// change anything; the loop holds no reference across them and stops as
// soon as they changed the list or its picture.
bool cListView::PaintBand(HDC dc, const RECT& client, int p, int bandTop, int bandHeight) {
    if (dc == backBufferDC_) backBufferCurrent_ = false;
    const unsigned paint = ++pictureChanges_;
    if (messages_.empty()) return true;
    // Fonts are put back at the end, even when a host's picture throws: a
    // style may delete its fonts later.
    gdi::ScopedSelect originalFont(dc, GetCurrentObject(dc, OBJ_FONT));
    // Made before any selection of it, so that it is deleted after the last is undone.
    const bool system = doors_.HighContrast();
    gdi::Owned<HPEN> systemSeparator(system ? gdi::MakeRecolouredPen(separatorPen_, doors_.SeparatorColor()) : nullptr);

    bool complete = true;
    // What the DC lets through: items wholly outside it are not drawn.
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) clip = {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    int first = doors_.LayoutComplete() ? doors_.FirstMessageReaching(bandTop) : 0;
    for (int i = first; i < static_cast<int>(messages_.size()); ++i) {
        cMsg& msg = messages_[i];
        if (doors_.LayoutComplete() && msg.top > bandTop + bandHeight) break;
        if (!msg.IntersectsBand(bandTop, bandHeight)) continue;
        int yOffset = msg.top - p;
        msg.Paint(dc, client, yOffset, clip);
        if (pictureChanges_ != paint) {
            complete = false;
            break;
        }
        int n = static_cast<int>(messages_.size());
        if (i < n - 1) {
            gdi::ScopedSelect pen(dc, system ? systemSeparator.get() : separatorPen_);
            // The separator is a public member a host may set beyond its range.
            int y = ListMsgsLimits::Clamp(static_cast<long long>(client.top) +
                                              ListMsgsLimits::Distance(doors_.SeparatorPixels()) / 2 + msg.height +
                                              yOffset,
                                          INT_MIN / 2, INT_MAX / 2);
            MoveToEx(dc, -1, y, nullptr);
            LineTo(dc, client.right, y);
        }
    }
    if (complete) PaintReadMark(dc, client, p, bandTop, bandHeight);
    return complete;
}
