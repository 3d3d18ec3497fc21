// The list's accessibility doors: what screen readers' objects read of the
// list and do to it, answered from the list as it stands.
#pragma once

#include "access/ListAccess.h"

class cListMsgs;

class cAccessDoorsFromList final : public cAccessDoors {
public:
    explicit cAccessDoorsFromList(cListMsgs& list) : list_(list) {}
    cAccessDoorsFromList(const cAccessDoorsFromList&) = delete;
    cAccessDoorsFromList& operator=(const cAccessDoorsFromList&) = delete;

    HWND Window() const override;
    std::string Name() const override;
    bool Utf8() const override;
    int MessageCount() const override;
    const cMsg& Message(int index) const override;
    unsigned LayoutPasses() const override;
    int MarkedFirst() const override;
    int MarkedLast() const override;
    int ScrollPosition() const override;
    int ClientHeight() const override;
    int FirstMessageReaching(int y) const override;
    int MessageAt(int y) const override;
    void ScrollTo(int position) override;
    void SelectMessages(int first, int last) override;
    void ClearSelection() override;
    void TakeFocus() override;
    void ActivateLink(int message, int item) override;
    std::wstring Status() const override;
    bool CurrentMatch(int& message, int& number, int& count) const override;

private:
    cListMsgs& list_;
};
