// The texts both controls get: generated chat messages. The demo's samples
// and fonts are in host/DemoContent.h.
#pragma once

#include <windows.h>

#include <string>

namespace bench {

// One chat message: a nickname and a 12-word body whose first word is bold
// and whose last word is coloured.
struct ChatMessage {
    std::string title;
    std::string boldWord;
    std::string middle;      // words 2 to 11, separated by single spaces
    std::string colourWord;
    COLORREF colour = 0;     // 0x00BBGGRR
    bool withEmoticon = false;  // our control only: one emoticon every fifth message
    int style = 0;

    // The body in the control's markup.
    std::string Markup() const;
};

// Message `index` of the generated stream; the same index gives the same text.
ChatMessage MakeChatMessage(unsigned index);
// The same message with its Polish letters stripped of their marks (plain
// ASCII, the same words and lengths).
ChatMessage MakeAsciiChatMessage(unsigned index);

// Message `index` of a second stream with the same structure, already UTF-8
// (for UTF-8 mode only): its words are Greek, Ukrainian, Hebrew, Arabic,
// Japanese and Chinese runs without spaces, and emoji (a ZWJ sequence and
// flags among them).
ChatMessage MakeMixedScriptMessage(unsigned index);

// Whether `text` is well-formed UTF-8.
bool IsUtf8(const std::string& text);

// ANSI code page text as UTF-8, through UTF-16 as a host would convert it.
std::string AnsiToUtf8(const std::string& text);

// "[hh:mm]" of the local time now.
std::string TimeStamp();

}  // namespace bench
