// Following new messages: how many came in below the view while the reader
// was away from the end, the badge that says so over the bottom edge of the
// picture, and the host's view callback, called from the message loop.
// It owns the count, where the badge was last drawn and what the host was
// last told; it reaches the list only through its doors.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/Gdi.h"

struct cNewBelowDoors {
    virtual HWND Window() const = 0;
    virtual int MessageCount() const = 0;
    // The content top of message `index`.
    virtual int MessageTop(int index) const = 0;
    virtual int ScrollPosition() const = 0;
    virtual int ClientHeight() const = 0;
    virtual int TotalHeight() const = 0;
    virtual bool IsScrolledToBottom() const = 0;
    virtual bool Dragging() const = 0;
    virtual bool ShowBadge() const = 0;
    virtual bool HasCallback() const = 0;
    // May run host code and dispatch messages.
    virtual void CallHost() = 0;
    virtual void ScrollTo(int position) = 0;
    virtual int Pixels(int distance) const = 0;
    // The list's own colours as the display gives them (the system's in
    // high contrast).
    virtual COLORREF BadgeBack() const = 0;
    virtual COLORREF BadgeText() const = 0;
    // Paints the list again into `area` of the back buffer, clipped to it.
    virtual void RepaintArea(const RECT& area) = 0;
    virtual HDC BackBufferDC() const = 0;

protected:
    ~cNewBelowDoors() = default;
};

class cNewBelow {
public:
    explicit cNewBelow(cNewBelowDoors& doors) : doors_(doors) {}
    cNewBelow(const cNewBelow&) = delete;
    cNewBelow& operator=(const cNewBelow&) = delete;

    // The view shows the end (a list that fits counts).
    bool AtEnd() const;
    bool NearTop() const;
    int Count() const { return AtEnd() ? 0 : count_; }
    // Messages were stored below a view that stayed where it was.
    void AddedBelow(int count);
    // The badge's text, empty when none is shown.
    std::wstring Text() const;

    // After the back buffer was painted into `dc`, `whole` or in part: the
    // count is cleared when the view reached the end, and the badge drawn
    // over the picture when it is due (where a part was painted, a badge
    // that moved or went is taken away first).
    void PaintOver(HDC dc, bool whole);
    // Draws, moves or takes away the badge in the back buffer to match the
    // count and the drag, and invalidates what changed.
    void Refresh();
    // A left press at client (x, y): true when it was on the badge (the
    // view went to the first unseen message).
    bool Click(int x, int y);

    // The view may have changed: the host is told from the message loop.
    void Changed();
    // The posted message came: tells the host what changed since it was
    // last told.
    void OnPosted();
    static UINT PostedMessage();

private:
    // Where the badge stands in a client of the given size; empty when none is due.
    RECT Place(HDC dc) const;
    void Draw(HDC dc, const RECT& place) const;
    void ClearAtEnd();
    // The badge's font at the list's scale, made when first needed.
    HFONT Font() const;

    cNewBelowDoors& doors_;
    int count_ = 0;
    // Where the badge is in the back buffer now; empty when it is not there.
    RECT shown_ = {0, 0, 0, 0};
    int shownCount_ = 0;
    bool posted_ = false;
    // What the host was last told.
    int toldCount_ = 0;
    bool toldAtEnd_ = true;
    bool toldNearTop_ = true;
    mutable std::unique_ptr<gdi::Owned<HFONT>> font_;
    mutable int fontPixels_ = 0;
};
