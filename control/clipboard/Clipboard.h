// Copying: the selection as source text (narrow and UTF-16) and as HTML, put
// on the clipboard, and the context menu that offers it. It owns nothing
// but the menu while it is open; it reads the messages, the text's encoding,
// the emoticons and the window through cClipboardDoors, and the selected
// messages from the selection's state.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "Msg.h"
#include "clipboard/HtmlFormat.h"
#include "input/Selection.h"

// What the copy needs from outside the clipboard.
struct cClipboardDoors {
    virtual const std::deque<cMsg>& Messages() const = 0;
    // The list's window, which owns what it puts on the clipboard.
    virtual HWND Window() const = 0;
    // The text's encoding: true for UTF-8, false for the ANSI code page.
    virtual bool Utf8() const = 0;
    // Whether a tag of that name is drawn as an emoticon, and the longest
    // such name (longer names need no asking).
    virtual bool IsEmoticon(const std::string& name) = 0;
    virtual size_t LongestEmoticonName() const = 0;
    // True: the text formats hold headers and markup source; false: the
    // text as the reader sees it (clipboard/ReadableText.h).
    virtual bool CopyMarkup() const = 0;
    // Whether the selection was made by characters (input/Selection.h).
    virtual bool SelectedByCharacters() const = 0;

protected:
    ~cClipboardDoors() = default;
};

class cListClipboard {
public:
    cListClipboard(cClipboardDoors& doors, const cSelectionState& state) : doors_(doors), s_(state) {}
    cListClipboard(const cListClipboard&) = delete;
    cListClipboard& operator=(const cListClipboard&) = delete;

    // The selection as source text, or as the reader sees it when the list
    // copies no markup; 0, 1 with no messages, -1 when memory ran out.
    int SelectedText(std::string& out) const;
    // The same as UTF-16; bytes that are no UTF-8 (UTF-8 mode) come out as U+FFFD.
    int SelectedTextW(std::wstring& out) const;
    // The selection, message by message, as the HTML copy reads it.
    std::vector<CopiedMessage> CopiedMessages() const;
    // The HTML fragment of the selection, with its emoticons.
    std::string SelectionHtmlFragment() const;
    // Puts the selection on the clipboard as text and HTML.
    void CopySelection();
    // The right button's release at `point` (client coordinates): a menu
    // whose one command copies.
    void OnRButtonUp(LPARAM point);

private:
    cClipboardDoors& doors_;
    cSelectionState s_;
};
