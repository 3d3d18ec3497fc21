#include "Workload.h"

#include <cstdio>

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

std::string TimeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "[%.2d:%.2d]", now.wHour, now.wMinute);
    return text;
}

}  // namespace bench
