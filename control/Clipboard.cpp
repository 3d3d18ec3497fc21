// Copying the selection as source text, and the context menu.
#include <algorithm>
#include <cstring>
#include <new>

#include "ListMsgs.h"

namespace {

int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

const UINT copyCommand = 200;

}  // namespace

// The body stretch runs from where the first selected element stands in the
// source to where the last one ends; elements without a text span (emoticons,
// line breaks) are placed by their source, so the stretch never runs
// backwards or outside the body.
void cMsg::GetSelectedText(std::string& out) const {
    out.clear();
    int first = selFirst, last = selLast;
    if (first == -1 || last == -1) return;
    int count = ItemCount();
    last = std::min(last, count - 1);
    if (first < 0 || first > last) return;

    if (first == 0) out += title + ' ';
    if (first <= 1 && 1 <= last) out += time + '\n';

    const int bodyLength = static_cast<int>(body.size());
    auto clampToBody = [&](int offset) { return std::max(0, std::min(offset, bodyLength)); };
    int from = first <= 2 ? 0 : clampToBody(items[first].sourceStart);
    int to = 0;
    if (last >= 2) to = clampToBody(items[last].sourceStart + items[last].sourceLength);
    if (to > from) out.append(body, static_cast<size_t>(from), static_cast<size_t>(to - from));

    if (last == count - 1) out += '\n';
}

int cListMsgs::GetSelectedText(std::string& out) {
    out.clear();
    if (messages.empty()) return 1;
    int n = static_cast<int>(messages.size());
    int first = std::max(selFirstMsg, 0);
    int last = std::min(selLastMsg, n - 1);
    try {
        std::string text;
        for (int i = first; i <= last; ++i) {
            messages[i].GetSelectedText(text);
            out += text;
            out += '\n';
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return -1;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return 0;
}

// Copies nothing when memory runs out: the clipboard keeps what it had.
void cListMsgs::CopySelection() {
    if (selLastMsg == -1) return;
    std::string crlf;
    try {
        std::string text;
        if (GetSelectedText(text) < 0) return;
        crlf.reserve(text.size() + text.size() / 8 + 1);
        for (char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
    } catch (const std::bad_alloc&) {
        return;
    }

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, crlf.size() + 1);
    if (!block) return;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return;
    }
    std::memcpy(memory, crlf.c_str(), crlf.size() + 1);
    GlobalUnlock(block);

    if (!OpenClipboard(hwnd)) {
        // The clipboard never took it: the block is still ours.
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

void cListMsgs::OnRButtonUp(WPARAM, LPARAM lParam) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    char label[] = "Kopiuj";
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = 0;
    info.fState = 0;
    info.wID = copyCommand;
    info.dwTypeData = label;
    info.cch = 6;
    InsertMenuItemA(menu, copyCommand, FALSE, &info);

    POINT point = {PointX(lParam), PointY(lParam)};
    ClientToScreen(hwnd, &point);
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, hwnd, nullptr));
    if (chosen == copyCommand) CopySelection();
    DestroyMenu(menu);
}
