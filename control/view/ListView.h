// The view: the back buffer the list is painted into and what it shows,
// painting the messages in view, the scroll bar and scrolling, the timer's
// animation and WM_SETREDRAW.
// It owns the back buffer's memory DC and its state (the bitmap selected,
// its size, whether and where it shows the list), whether a size came, the
// view height the scroll range was set for, the counter of changes of the
// picture, and redraw's state with what changed while it was off.
// It is handed the list's window, back-buffer bitmap, separator pen,
// animation tick and messages; the layout, the display scale and colours,
// and the screen readers it reaches through its doors.
#pragma once

#include <windows.h>

#include <deque>

#include "Msg.h"

class cListMsgs;

// What the view needs from the rest of the list.
struct cViewDoors {
    // The store and its layout.
    virtual bool LayoutComplete() = 0;
    virtual int TotalHeight() = 0;
    virtual int FirstMessageReaching(int y) = 0;
    virtual bool MayDrawOutsideBoxes() = 0;
    virtual bool LayoutFailed() = 0;
    // A size change: counted first, so that a pass can tell it was
    // overtaken; LaidOutAt tells whether the layout already fits `width`;
    // RelayoutKeepingPlace lays the list out again for it, sets the scroll
    // range for `height` and keeps the reader's place, false when a newer
    // size change overtook it.
    virtual unsigned BeginSizeChange() = 0;
    virtual bool LaidOutAt(int width) = 0;
    virtual bool RelayoutKeepingPlace(int width, int height, unsigned change) = 0;
    // A new display scale: fonts, parsing and layout anew, the reader kept
    // in place. False when nothing is to be shown again (the same scale, no
    // window, or a newer size change took over).
    virtual bool ChangeScale(int dpi) = 0;
    // The display scale and colours.
    virtual int Pixels(int distance) = 0;
    virtual int SeparatorPixels() = 0;
    virtual bool HighContrast() = 0;
    virtual COLORREF SeparatorColor() = 0;
    virtual void FillBackground(HDC dc, const RECT& area) = 0;
    // Screen readers: the list changed as a whole.
    virtual void AnnounceReorder() = 0;
    // What is drawn over the picture once the messages were painted into it,
    // `whole` or only in part.
    virtual void PaintOver(HDC dc, bool whole) = 0;

protected:
    ~cViewDoors() = default;
};

// What the scroll bar shows (thumb and enabled parts), to tell whether a
// change of its range or position needs it drawn again.
struct cScrollBarPicture {
    DWORD parts[8] = {};
    bool operator!=(const cScrollBarPicture& other) const;
};

class cListView {
public:
    cListView(cViewDoors& doors, HWND& window, HBITMAP& backBuffer, HPEN& separatorPen, unsigned& animationTick,
              std::deque<cMsg>& messages)
        : doors_(doors),
          window_(window),
          backBuffer_(backBuffer),
          separatorPen_(separatorPen),
          animationTick_(animationTick),
          messages_(messages) {}
    cListView(const cListView&) = delete;
    cListView& operator=(const cListView&) = delete;

    // Window messages.
    void OnSize(int width, int height);
    void OnDpiChanged(int dpi);
    void OnPaint();
    void OnVScroll(WPARAM wParam);
    void OnTimer();
    // WM_SETREDRAW: while off, nothing is painted and the scroll bar is not
    // updated; turned on again, whatever changed meanwhile is shown at once.
    void OnSetRedraw(bool redraw);
    bool RedrawEnabled() const { return !redrawOff_; }

    // The back buffer.
    // The picture no longer matches the list until the next repaint.
    void PictureChanged();
    // A change that a pass in progress must notice, which leaves the
    // picture as it is (a re-layout).
    void CountPictureChange() { ++pictureChanges_; }
    // A message was stored while redraw is off: the end of the list is
    // shown once it is on again.
    void AddedWhileOff();
    void MakeBackBuffer(int width, int height);
    void FreeBackBuffer();
    // Paints the whole client area of the list into the back buffer; false
    // when a nested change overtook the paint.
    bool PaintBackBuffer();
    void RedrawBackBuffer() { PaintBackBuffer(); }
    // Whether the back buffer shows the whole list as it stands, painted at
    // `position` in a client `width` x `height`: an append at the end can
    // then shift the picture.
    bool ShowsListAt(int position, int width, int height) const;
    // After an append at the end of a list shown to its end: shifts the
    // picture up by `shift` rows and paints the rows that came in.
    void ShiftBackBuffer(int shift);
    // Paints messages first..last again (their selection changed).
    void RepaintMessages(int first, int last);
    // Paints `area` of the back buffer again, clipped to it, over the list's
    // background (what went away from over the picture, like a badge).
    void RepaintArea(const RECT& area);

    // Where unread messages begin (view/ReadMark.cpp), and placing a
    // message in view (view/MessagePlace.cpp).
    int ReadMark() const { return readMark_; }
    void SetReadMark(int index);
    // After `count` messages were stored before message `at`: the mark
    // follows its message; the picture is left to the one who inserted.
    void ShiftReadMark(int at, int count);
    void ScrollToMessage(int index, int where);
    int TopMessage() const;

    // Painting.
    void PaintMessages(HDC dc, const RECT& client);
    // Paints the messages that meet the list band [bandTop, bandTop +
    // bandHeight], the client showing the list from position p. False when
    // something the host's pictures did overtook the paint.
    bool PaintBand(HDC dc, const RECT& client, int p, int bandTop, int bandHeight);

    // Scrolling.
    // Clamps `position` to the list, sets it, repaints.
    void ScrollTo(int position);
    void ScrollByWheel(int distance);
    void ScrollToBottom();
    bool IsScrolledToBottom() const;
    int ScrollPosition() const;
    int ClientHeight() const;
    void UpdateScrollInfo(int clientHeight);
    // The client height the scroll range was last set for.
    int RangeViewHeight() const { return rangeViewHeight_; }
    cScrollBarPicture ScrollBarPicture() const;
    // Invalidates the whole client area without erasing, and the scroll bar
    // too when it changed.
    void InvalidateView(bool scrollBarChanged);
    // Whether a view `viewHeight` tall at `position` shows the end of a list
    // `listHeight` tall: what IsScrolledToBottom tells and a re-layout keeps.
    static bool ShowsEnd(long long position, long long listHeight, long long viewHeight);

    // Read by the messages' own painting (a host picture may overtake it)
    // and by tests.
    unsigned PictureChanges() const { return pictureChanges_; }
    HDC BackBufferDC() const { return backBufferDC_; }
    int BackBufferWidth() const { return backBufferWidth_; }
    int BackBufferHeight() const { return backBufferHeight_; }
    bool Sized() const { return sized_; }
    // Tests stand in for a bitmap that could not be made, or for a paint
    // that comes before any size.
    void SetBackBufferSize(int width, int height) {
        backBufferWidth_ = width;
        backBufferHeight_ = height;
    }
    void SetSized(bool sized) { sized_ = sized; }

private:
    // Paints [area] of the client straight into `dc` (no back buffer there).
    void PaintDirect(HDC dc, const RECT& area);
    // Whether part of the back buffer can be painted again on its own: it
    // shows the list as it stands at the view's place and covers the client,
    // and no message draws outside its box.
    bool CanRepaintPart(const RECT& client) const;
    // The read mark: its rows in the list, painted over what a band drew,
    // and rows of the list painted again in the back buffer.
    bool ReadMarkRows(long long& top, long long& bottom);
    void PaintReadMark(HDC dc, const RECT& client, int p, int bandTop, int bandHeight);
    bool RepaintListRows(long long top, long long bottom);

    cViewDoors& doors_;
    HWND& window_;
    HBITMAP& backBuffer_;
    HPEN& separatorPen_;
    unsigned& animationTick_;
    std::deque<cMsg>& messages_;

    // Kept for the life of the back buffer: a memory DC with it selected.
    HDC backBufferDC_ = nullptr;
    HGDIOBJ backBufferOldBitmap_ = nullptr;
    // True while the back buffer shows the whole list as it stands, painted
    // at scroll position backBufferPosition_; setters that change the look
    // without repainting clear it. Appending at the end then shifts the
    // picture and paints only what is new.
    bool backBufferCurrent_ = false;
    int backBufferPosition_ = 0;
    // The back buffer covers the client area up to the size of the virtual
    // screen; WM_PAINT draws whatever lies beyond it (or everything, when no
    // bitmap could be made) straight into the window.
    int backBufferWidth_ = 0;
    int backBufferHeight_ = 0;
    // True once a WM_SIZE came: only a paint before it has nothing to show.
    bool sized_ = false;
    // The client height the scroll range was last set for: the bar itself
    // keeps no page longer than the list.
    int rangeViewHeight_ = 0;
    // Tells a pass whether something it may have re-entered (a host
    // callback, a look into the queue) repainted or changed the picture.
    unsigned pictureChanges_ = 0;
    // WM_SETREDRAW FALSE: no painting, no scroll-bar updates. What changed
    // meanwhile is shown when it is turned on again: messages were added
    // (the end of the list is shown then, as each AddMessage shows it), or
    // anything else that would have repainted.
    bool redrawOff_ = false;
    bool addedWhileOff_ = false;
    bool repaintWhileOff_ = false;
    // The first unread message, -1 for none, at most messages_.size(); the
    // label's text measured for the scale `readMarkScale_` (pixels of 96 units).
    int readMark_ = -1;
    SIZE readMarkText_ = {0, 0};
    int readMarkScale_ = 0;
};

