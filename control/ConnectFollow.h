// The list's side of the new-messages part's doors.
#pragma once

#include "view/NewBelowBadge.h"

class cListMsgs;

// AddMessage when the view stays where it is: the message is stored below
// it and only the scroll range and the badge change. 0, or -1 when memory
// ran out (nothing changed).
int AddBelowView(cListMsgs& list, const char* title, const char* body, int styleNumber);
// While redraw is off: whether a message added now leaves the view where it
// was (the scroll bar still holds the list as the view last showed it).
bool StaysWhileOff(cListMsgs& list);

class cNewBelowDoorsFromList final : public cNewBelowDoors {
public:
    explicit cNewBelowDoorsFromList(cListMsgs& list) : list_(list) {}

    HWND Window() const override;
    int MessageCount() const override;
    int MessageTop(int index) const override;
    int ScrollPosition() const override;
    int ClientHeight() const override;
    int TotalHeight() const override;
    bool IsScrolledToBottom() const override;
    bool Dragging() const override;
    bool ShowBadge() const override;
    bool HasCallback() const override;
    void CallHost() override;
    void ScrollTo(int position) override;
    int Pixels(int distance) const override;
    COLORREF BadgeBack() const override;
    COLORREF BadgeText() const override;
    void RepaintArea(const RECT& area) override;
    HDC BackBufferDC() const override;

private:
    cListMsgs& list_;
};
