// The tooltip that tells where a link goes while the pointer rests on it
// (cListMsgs::showLinkTargets; internal: not installed with the public headers).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// What the tooltip says for a link's target in the control's encoding (the
// ANSI code page, or UTF-8 when `utf8` is set): its UTF-16 text, a target
// longer than `longest` units shortened in the middle to its start, an
// ellipsis and its end.
std::wstring LinkTargetTip(const std::string& target, bool utf8, size_t longest = 80);

// The common controls' tooltip of one list, with one tool at a time: the
// piece of a link the pointer is on. It owns its window (a pop-up owned by
// the list's top-level window, so the list destroys it itself) and its font.
class cLinkTooltip {
public:
    explicit cLinkTooltip(HWND list);
    ~cLinkTooltip();
    cLinkTooltip(const cLinkTooltip&) = delete;
    cLinkTooltip& operator=(const cLinkTooltip&) = delete;

    // The pointer is over `area` (the list's client coordinates) of element
    // `item` of message `message`, which says `text`; `dpi` is the list's.
    // A new element gets a new tool, and the pointer's move is passed on
    // so the tooltip's wait begins at once.
    void Show(int message, int item, const RECT& area, const std::wstring& text, int dpi, LPARAM pointer);
    // Whether it holds the tool of that element, standing there.
    bool Holds(int message, int item, const RECT& area) const;
    // The pointer left every link: no tool, nothing shown.
    void Hide();
    // `count` messages came in before message `at`: the tool stays its link's.
    void MessagesInserted(int at, int count) {
        if (message_ >= at) message_ += count;
    }

    // The text of the tool it holds, read back from the tooltip; empty with none.
    std::wstring Text() const;
    HWND Window() const { return window_; }

private:
    HWND list_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    int fontDpi_ = 0;
    UINT_PTR tool_ = 0;
    bool hasTool_ = false;
    int message_ = -1;
    int item_ = -1;
    RECT area_ = {0, 0, 0, 0};
    size_t length_ = 0;

    void UseFontFor(int dpi);
};
