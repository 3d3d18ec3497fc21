// The selection as HTML, for the clipboard's "HTML Format" (internal: not
// installed with the public headers).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class cListMsgs;

// What a copy takes of one message; the same share the text copy takes.
struct CopiedMessage {
    std::string_view title;
    std::string_view time;
    // The whole body: what is open where the stretch starts comes from
    // replaying the markup before it.
    std::string_view body;
    bool withTitle = false;
    bool withTime = false;
    // The selected stretch of the body, [from, to).
    int from = 0;
    int to = 0;
    // The selection reaches the message's last element, so a line ends here.
    bool toEnd = false;
    // The selection holds an element of the message, whole or in part.
    bool touched = false;
    // The body reads from the right: the message's block says so.
    bool rightToLeft = false;
};

// True for a tag name the control draws as an emoticon; empty: none is.
using EmoticonNameTest = std::function<bool(const std::string& name)>;

// The messages as HTML in UTF-8 (the texts are in the ANSI code page, or in
// UTF-8 when `utf8` is set): a
// line end of the text copy is a <br>; headers in bold; the markup as the
// control shows it, every element closed by the end of its message. Names
// longer than `longestEmoticon` are not asked about.
std::string HtmlFragment(const std::vector<CopiedMessage>& messages,
                         const EmoticonNameTest& isEmoticon, bool utf8 = false,
                         size_t longestEmoticon = static_cast<size_t>(-1));

// The bytes of bodies the fragments so far have read, searches for a tag's
// end included: a count of work that needs no clock.
long long HtmlBytesExamined();

// The CF_HTML block around a fragment: the version and offsets header, then
// the page. The terminating NUL is not part of the string.
std::string HtmlClipboardBlock(const std::string& fragment);

// The fragment of the control's selection, with its emoticons (the list
// defines it: the copy is one of its parts).
std::string SelectionHtmlFragment(cListMsgs& control);
