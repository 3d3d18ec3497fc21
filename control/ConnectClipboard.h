// The list's side of the clipboard's doors.
#pragma once

#include "ListMsgs.h"
#include "clipboard/Clipboard.h"

class cClipboardDoorsFromList final : public cClipboardDoors {
public:
    explicit cClipboardDoorsFromList(cListMsgs& list) : list_(list) {}

    const std::deque<cMsg>& Messages() const override;
    HWND Window() const override;
    bool Utf8() const override;
    bool IsEmoticon(const std::string& name) override;
    size_t LongestEmoticonName() const override;
    bool CopyMarkup() const override;
    bool SelectedByCharacters() const override;

private:
    cListMsgs& list_;
};
