// Copying the selection as source text and as HTML, and the context menu.
#include "clipboard/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "clipboard/ReadableText.h"
#include "text/TextEncoding.h"

namespace {

int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

const UINT copyCommand = 200;

// The body stretch runs from where the first selected element stands in the
// source to where the last one ends; elements without a text span (emoticons,
// line breaks) are placed by their source, so the stretch never runs
// backwards or outside the body. A selection by characters takes its places
// instead: the title and the time when it starts before them, the source
// between its ends (the tags there included), and a line end when it takes
// the last element to its end.
CopiedMessage CopiedPart(const cMsg& msg) {
    CopiedMessage part;
    part.title = msg.title;
    part.time = msg.time;
    part.body = msg.body;
    part.rightToLeft = msg.Direction() == 1;
    int first = msg.selFirst, last = msg.selLast;
    if (first == -1 || last == -1) return part;
    int count = msg.ItemCount();
    last = std::min(last, count - 1);
    if (first < 0 || first > last) return part;
    part.touched = true;

    const int bodyLength = static_cast<int>(msg.body.size());
    auto clampToBody = [&](int offset) { return std::max(0, std::min(offset, bodyLength)); };
    if (msg.selFromPlace != MsgPlace::None) {
        const int from = msg.selFromPlace, to = msg.selToPlace;
        part.withTitle = from <= MsgPlace::Title && to > MsgPlace::Title;
        part.withTime = from <= MsgPlace::Time && to > MsgPlace::Time;
        part.from = clampToBody(from);
        part.to = std::max(part.from, clampToBody(to));
        // An emoticon is one character: an end inside its tag takes it whole.
        int spanFrom = 0, spanTo = 0;
        if (msg.items[first].kind == ItemKind::Emoticon && msg.ItemSpan(first, spanFrom, spanTo))
            part.from = std::min(part.from, spanFrom);
        if (msg.items[last].kind == ItemKind::Emoticon && msg.ItemSpan(last, spanFrom, spanTo))
            part.to = std::max(part.to, spanTo);
        part.toEnd = last == count - 1 && msg.ItemSpan(last, spanFrom, spanTo) && to >= spanTo;
        return part;
    }
    part.withTitle = first == 0;
    part.withTime = first <= 1 && 1 <= last;
    part.from = first <= 2 ? 0 : clampToBody(msg.items[first].sourceStart);
    if (last >= 2)
        part.to = clampToBody(msg.items[last].sourceStart + msg.items[last].sourceLength);
    part.toEnd = last == count - 1;
    return part;
}

// A message at an end of a selection by characters that the selection does
// not reach (only tags of it, or nothing, lie between its ends) gives
// nothing, not even a line end.
bool Skipped(bool byCharacters, const CopiedMessage& part) { return byCharacters && !part.touched; }

// A movable block holding `bytes` and a NUL; null when there is no memory.
HGLOBAL MakeBlock(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size() + 1);
    if (!block) return nullptr;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(memory, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    return block;
}

// A movable block holding UTF-16 `text` and a NUL; null when there is no memory.
HGLOBAL MakeWideBlock(const std::wstring& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * sizeof(wchar_t));
    if (!block) return nullptr;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(memory, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    return block;
}

// Nothing unless every block can be made; a block the clipboard did not
// take is still ours. The UTF-16 text goes with UTF-8 text only: for ANSI
// text the system makes it from CF_TEXT.
void PutOnClipboard(HWND owner, const std::string& text, const std::string& html,
                    const std::wstring* wide) {
    HGLOBAL textBlock = MakeBlock(text);
    HGLOBAL htmlBlock = textBlock ? MakeBlock(html) : nullptr;
    HGLOBAL wideBlock = htmlBlock && wide ? MakeWideBlock(*wide) : nullptr;
    UINT htmlFormat = RegisterClipboardFormatA("HTML Format");
    if (!htmlBlock || (wide && !wideBlock) || !OpenClipboard(owner)) {
        if (textBlock) GlobalFree(textBlock);
        if (htmlBlock) GlobalFree(htmlBlock);
        if (wideBlock) GlobalFree(wideBlock);
        return;
    }
    EmptyClipboard();
    if (wideBlock && !SetClipboardData(CF_UNICODETEXT, wideBlock)) GlobalFree(wideBlock);
    if (!SetClipboardData(CF_TEXT, textBlock)) GlobalFree(textBlock);
    if (!htmlFormat || !SetClipboardData(htmlFormat, htmlBlock)) GlobalFree(htmlBlock);
    CloseClipboard();
}

}  // namespace

void cMsg::GetSelectedText(std::string& out) const {
    out.clear();
    CopiedMessage part = CopiedPart(*this);
    if (part.withTitle) out += title + ' ';
    if (part.withTime) out += time + '\n';
    if (part.to > part.from)
        out.append(body, static_cast<size_t>(part.from), static_cast<size_t>(part.to - part.from));
    if (part.toEnd) out += '\n';
}

int cListClipboard::SelectedText(std::string& out) const {
    out.clear();
    const std::deque<cMsg>& messages = doors_.Messages();
    if (messages.empty()) return 1;
    int n = static_cast<int>(messages.size());
    int first = std::max(s_.selFirstMsg, 0);
    int last = std::min(s_.selLastMsg, n - 1);
    const bool markup = doors_.CopyMarkup();
    const bool byCharacters = doors_.SelectedByCharacters();
    try {
        std::string text;
        bool anyBlock = false;
        for (int i = first; i <= last; ++i) {
            const cMsg& msg = messages[i];
            if (markup) {
                if (byCharacters && Skipped(byCharacters, CopiedPart(msg))) continue;
                msg.GetSelectedText(text);
                out += text;
                out += '\n';
                continue;
            }
            const CopiedMessage part = CopiedPart(msg);
            if (!part.touched) continue;
            if (anyBlock) out += '\n';
            out += ReadableBlock(part);
            anyBlock = true;
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return -1;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return 0;
}

// The same messages as the text copy takes, empty shares included: each
// stands for a line end between messages.
std::vector<CopiedMessage> cListClipboard::CopiedMessages() const {
    std::vector<CopiedMessage> parts;
    const std::deque<cMsg>& messages = doors_.Messages();
    int n = static_cast<int>(messages.size());
    int first = std::max(s_.selFirstMsg, 0);
    int last = std::min(s_.selLastMsg, n - 1);
    const bool byCharacters = doors_.SelectedByCharacters();
    for (int i = first; i <= last; ++i) {
        CopiedMessage part = CopiedPart(messages[i]);
        if (!Skipped(byCharacters, part)) parts.push_back(part);
    }
    return parts;
}

std::string cListClipboard::SelectionHtmlFragment() const {
    const size_t longest = doors_.LongestEmoticonName();
    cClipboardDoors& doors = doors_;
    return HtmlFragment(
        CopiedMessages(), [&doors](const std::string& name) { return doors.IsEmoticon(name); }, doors_.Utf8(),
        longest);
}

// Copies nothing when memory runs out: the clipboard keeps what it had.
void cListClipboard::CopySelection() {
    if (s_.selLastMsg == -1) return;
    std::string crlf;
    std::string html;
    std::wstring wide;
    const bool utf8 = doors_.Utf8();
    try {
        std::string text;
        if (SelectedText(text) < 0) return;
        crlf.reserve(text.size() + text.size() / 8 + 1);
        for (char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        html = HtmlClipboardBlock(SelectionHtmlFragment());
        if (utf8) {
            // UTF-16 for programs that read Unicode, the ANSI code page's
            // best fit of it for the rest.
            wide = text::ToUtf16(crlf, true);
            crlf = text::Utf16ToCodePage(CP_ACP, wide.data(), static_cast<int>(wide.size()));
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    PutOnClipboard(doors_.Window(), crlf, html, utf8 ? &wide : nullptr);
}

void cListClipboard::OnRButtonUp(LPARAM lParam) {
    const HWND hwnd = doors_.Window();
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

int cListClipboard::SelectedTextW(std::wstring& out) const {
    out.clear();
    std::string narrow;
    int result = SelectedText(narrow);
    if (result != 0) return result;
    try {
        out = text::ToUtf16(narrow, doors_.Utf8());
    } catch (const std::bad_alloc&) {
        out.clear();
        return -1;
    }
    return 0;
}
