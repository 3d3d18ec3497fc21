// The list's side of the selection's and the pointer's doors.
#pragma once

#include "ListMsgs.h"
#include "input/PointerInput.h"
#include "input/Selection.h"
#include "input/SelectionKeys.h"

// The list's public members that hold the drag and the selection.
cSelectionState SelectionStateOf(cListMsgs& list);

class cInputDoorsFromList final : public cInputDoors {
public:
    explicit cInputDoorsFromList(cListMsgs& list) : list_(list) {}

    std::deque<cMsg>& Messages() override;
    int MessageAt(int contentY) const override;
    HWND Window() const override;
    int ScrollPosition() const override;
    void RepaintMessages(int first, int last) override;
    void RedrawBackBuffer() override;
    void InvalidateView(bool scrollBarChanged) override;
    bool Utf8() const override;
    int Dpi() const override;
    bool ShowsLinkTargets() const override;
    void AnnounceSelection() override;
    void FollowLink(const std::string& target) override;
    bool ScrollsWhileDragging() const override;
    int ViewHeight() const override;
    int ListHeight() const override;
    void ScrollViewTo(int position) override;
    bool SelectsCharacters() const override;
    const cMsgStyle* StyleOf(const cMsg& msg) override;
    cMeasurer Measurer() override;

private:
    cListMsgs& list_;
};

// The list's side of the keys' doors.
class cKeyDoorsFromList final : public cKeyDoors {
public:
    explicit cKeyDoorsFromList(cListMsgs& list) : list_(list) {}

    std::deque<cMsg>& Messages() override;
    const cMsgStyle* StyleOf(const cMsg& msg) override;
    cMeasurer Measurer() override;
    bool ByCharacters() const override;
    bool Dragging() const override;
    int ScrollPosition() const override;
    int ViewHeight() const override;
    void ScrollViewTo(int position) override;
    void AnnounceSelection() override;

private:
    cListMsgs& list_;
};
