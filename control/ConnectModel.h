// The list's side of the store's doors: the separator and the view's
// scroll position, read from the list as it stands.
#pragma once

#include "ListMsgs.h"
#include "model/Store.h"

class cStoreDoorsFromList : public cStoreDoors {
public:
    explicit cStoreDoorsFromList(cListMsgs& list) : list_(list) {}

    int SeparatorPixels() const override;
    HWND Window() const override;
    void PassBegins() override;
    bool ViewPlace(int& position, bool& atEnd) const override;
    void SetViewPosition(int position) override;

private:
    cListMsgs& list_;
};
