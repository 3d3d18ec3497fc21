// The list's copy methods, handed on to the clipboard, and the doors through
// which the clipboard reaches the rest of the list.
#include "ConnectClipboard.h"

#include <algorithm>

#include "Parts.h"

const std::deque<cMsg>& cClipboardDoorsFromList::Messages() const { return list_.messages; }
HWND cClipboardDoorsFromList::Window() const { return list_.hwnd; }
bool cClipboardDoorsFromList::Utf8() const { return list_.TextEncoding() == CP_UTF8; }
bool cClipboardDoorsFromList::CopyMarkup() const { return list_.copyMarkup; }
bool cClipboardDoorsFromList::SelectedByCharacters() const {
    const cListSelection& selection = list_.Parts().selection;
    return selection.HasPlaces() && selection.PlacesByCharacters();
}
bool cClipboardDoorsFromList::IsEmoticon(const std::string& name) { return list_.FindEmoticon(name) != nullptr; }

size_t cClipboardDoorsFromList::LongestEmoticonName() const {
    size_t longest = 0;
    for (const auto& entry : list_.emoticons) longest = std::max(longest, entry.first.size());
    return longest;
}

std::string SelectionHtmlFragment(cListMsgs& control) { return control.Parts().clipboard.SelectionHtmlFragment(); }

int cListMsgs::GetSelectedText(std::string& out) { return Parts().clipboard.SelectedText(out); }
int cListMsgs::GetSelectedTextW(std::wstring& out) { return Parts().clipboard.SelectedTextW(out); }
void cListMsgs::CopySelection() { Parts().clipboard.CopySelection(); }
void cListMsgs::OnRButtonUp(WPARAM, LPARAM lParam) { Parts().clipboard.OnRButtonUp(lParam); }
