// The list's side of the view's doors: what the view reads of the store,
// the text and the screen readers, answered from the list.
#pragma once

#include "view/ListView.h"

class cListMsgs;

class cViewDoorsFromList final : public cViewDoors {
public:
    explicit cViewDoorsFromList(cListMsgs& list) : list_(list) {}

    bool LayoutComplete() override;
    int TotalHeight() override;
    int FirstMessageReaching(int y) override;
    bool MayDrawOutsideBoxes() override;
    bool LayoutFailed() override;
    unsigned BeginSizeChange() override;
    bool LaidOutAt(int width) override;
    bool RelayoutKeepingPlace(int width, int height, unsigned change) override;
    bool ChangeScale(int dpi) override;
    int Pixels(int distance) override;
    int SeparatorPixels() override;
    bool HighContrast() override;
    COLORREF SeparatorColor() override;
    void FillBackground(HDC dc, const RECT& area) override;
    void AnnounceReorder() override;
    void PaintOver(HDC dc, bool whole) override;

private:
    cListMsgs& list_;
};
