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

LOGFONTA Tahoma(int height, int weight) {
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Tahoma");
    return font;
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

const std::vector<SampleMessage>& DemoLikeSamples() {
    static const std::vector<SampleMessage> samples = {
        {"Zbyszek:", "Cześć! Widzisz to jest okienko do wyświetlania komunikatów <smile>", 3},
        {"Małgośka:", "No wyświetlają się! <tooth>", 4},
        {"Małgośka:", "I nawet działają ikonki <smile><sad> w wiadomościach <hardsmile>", 4},
        {"Zbyszek:", "Hej a wiedziałeś, że można przewijać okno klawiaturą?", 3},
        {"Małgośka:", "No tak <smile> Działa PageUp, PageDown, Home, End i strzałki!!!! <smile>", 4},
        {"Uwaga!", "W oknie możliwe jest <crazy> zaznaczenie kilku pozycji (przeciągając myszą)", 2},
        {"Informacja", "Zaznaczenie można skopiować do schowka przy pomocy menu pod prawym klawiszem", 1},
        {"Uwaga!", "Działa też kombinacja klawiszy [Ctrl][C] <ohh>", 2},
        {"BŁĄD!", "Od tego miejsca znajdują się wiadomości testowe", 0},
        {"inny test",
         "To jest przykład wiadomości z kilku wierszy\nBo to jest dość ważne żeby tekst był "
         "wypisywany prawidłowo <sad>\nI co z tego?",
         1},
        {"działa?", "To jest jakaś <sad> wiadomość", 2},
        {"UWAGA!", "Wystąpił błąd! <sad>\nWyświetl <a err43434>szczegóły</a> dotyczące błędu.", 0},
        {"długaśny", "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów", 1},
        {"jest ok!", "czy wszystkie znaczniki <html> są zamieniane na ikonki? Bo nie powinny <smile>", 2},
        {"długaśny z ikonkami?", "toJestJakaś<smile>StrasznieDługaWiadomośćDoTestowania<sad>Wyrazów", 2},
        {"długaśny z ikonkami?", "toJestJakaśStrasznieDługaWiadomośćDoTestowania<sad>PrzecinaniaWyrazów", 1},
        {"długaśny", "toJestJakaśStrasznieDługaWiadomość DoTestowaniaPrzecinaniaWyrazów", 1},
        {"spacje", "Ciekawy     jestem  <crazy>   jak         sie  zachowuje      wiadomość   z spacjami", 2},
        {"tabulatory", "A czy\tto coś obsługuje <wow> tabulatory?", 1},
        {"Formatowanie",
         "zwykły | <b>pogrubiony</b> | <i>pochylony</i> | <u>podkreślony</u> | <b><i>pogrubiony i "
         "pochylony</i> | <u>pogrubiony i podkreślony</b></u> | To Działa!!!",
         1},
        {"Kolorki?",
         "zaczynamy test <col ff0000> kolorowy <col 00c000> hihi.</col> I jest ok? <crazy></col> no "
         "widze <col 0000d0>że</col> działa",
         1},
        {"haha", "Wystarczy tych <hihi> testów", 2},
        {"DO GÓRY!", "ZAPRASZAM DO ZWIEDZANIA OD SAMEJ GÓRY", 0},
        {"Zaznaczanie",
         "To jest wiadomość służąca do testowania zaznaczania tekstu. W tej wersji po raz pierwszy "
         "wprowadzony został system precyzyjnego zaznaczania tekstu <smile>",
         1},
        {"Odnośnik", "No to zobaczmy czy działają odnośniki <a http://example.org/>tutaj</a>. Czy to działa?", 1},
    };
    return samples;
}

LOGFONTA TitleFont() { return Tahoma(15, 700); }
LOGFONTA TimeFont() { return Tahoma(10, 400); }
LOGFONTA BodyFont() { return Tahoma(13, 400); }

std::string TimeStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "[%.2d:%.2d]", now.wHour, now.wMinute);
    return text;
}

}  // namespace bench
