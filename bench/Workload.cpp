#include "Workload.h"

#include <cstdio>
#include <cstring>

namespace bench {
namespace {

const char* const nicknames[] = {"Zbyszek:", "Małgośka:", "Jędrek:", "Ściborek:", "Kasia_92:",
                                 "Grześ:", "Żaneta:", "Łukasz:"};

const char* const words[] = {
    "cześć",      "dzisiaj",   "wieczorem", "spotkanie", "będzie",    "pewnie",     "później",
    "zobaczymy",  "właśnie",   "napisałem", "wiadomość", "gdzieś",    "ciekawego",  "żółw",
    "gęślą",      "jaźń",      "źdźbło",    "łódka",     "pociągiem", "jedziemy",   "nad",
    "morze",      "wszystko",  "działa",    "bardzo",    "dobrze",    "dziękuję",   "proszę",
    "ktoś",       "widział",   "mój",       "parasol",   "znowu",     "pada",       "deszcz",
    "kawa",       "herbata",   "czy",       "może",      "jutro",     "rano",       "spróbuję",
    "naprawić",   "komputer",  "zepsuł",    "się",       "wczoraj",   "okienko",    "przewijać",
    "zaznaczać",  "kopiować",  "schowka",   "myszą",     "klawiaturą", "szybko",    "wolno",
    "oczywiście", "naprawdę",  "chyba",     "zaraz",     "wracam",    "obiad",      "pierogi",
    "bigos",
};
const unsigned wordCount = sizeof words / sizeof words[0];

const COLORREF colours[] = {0x000000FF, 0x0000A000, 0x00D00000, 0x00008CFF, 0x00800080};

// A small fixed-sequence generator, so every run gets the same texts.
struct Random {
    unsigned state;
    explicit Random(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    unsigned Next(unsigned bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    }
};

// Code page 1250 letters with marks and their plain ASCII letters, place by place.
const char marked[] = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
const char plain[] = "acelnoszzACELNOSZZ";
static_assert(sizeof marked == sizeof plain, "one plain letter for each marked one");

std::string Unmarked(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x80) continue;
        const char* found = std::strchr(marked, c);
        c = found ? plain[found - marked] : '?';
    }
    return text;
}

}  // namespace

std::string ChatMessage::Markup() const {
    char colourTag[16];
    std::snprintf(colourTag, sizeof colourTag, "<col %02x%02x%02x>",
                  static_cast<unsigned>(GetRValue(colour)), static_cast<unsigned>(GetGValue(colour)),
                  static_cast<unsigned>(GetBValue(colour)));
    std::string body = "<b>" + boldWord + "</b> " + middle + " " + colourTag + colourWord + "</col>";
    if (withEmoticon) body += " <smile>";
    return body;
}

ChatMessage MakeChatMessage(unsigned index) {
    Random random(index + 1);
    ChatMessage msg;
    msg.title = nicknames[index % (sizeof nicknames / sizeof nicknames[0])];
    msg.boldWord = words[random.Next(wordCount)];
    for (int i = 0; i < 10; ++i) {
        if (i) msg.middle += ' ';
        msg.middle += words[random.Next(wordCount)];
    }
    msg.colourWord = words[random.Next(wordCount)];
    msg.colour = colours[random.Next(sizeof colours / sizeof colours[0])];
    msg.withEmoticon = index % 5 == 4;
    msg.style = static_cast<int>(index % 5);
    return msg;
}

ChatMessage MakeAsciiChatMessage(unsigned index) {
    ChatMessage msg = MakeChatMessage(index);
    msg.title = Unmarked(msg.title);
    msg.boldWord = Unmarked(msg.boldWord);
    msg.middle = Unmarked(msg.middle);
    msg.colourWord = Unmarked(msg.colourWord);
    return msg;
}

std::string AnsiToUtf8(const std::string& text) {
    if (text.empty()) return text;
    int length = static_cast<int>(text.size());
    int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, &utf16[0], wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string TimeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "[%.2d:%.2d]", now.wHour, now.wMinute);
    return text;
}

}  // namespace bench
