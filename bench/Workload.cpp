/*
 * Generates the chat messages that serve as test texts, and converts text between encodings. A
 * message depends on its index alone: the index picks the nickname and seeds a generator that
 * draws the words and the colour, so messages can be made in any order and repeated exactly. One
 * template serves both the Polish and the mixed-script stream, and the ASCII stream is the Polish
 * one with its letters replaced afterwards. The parts of a message stay separate until Markup
 * joins them.
 */
#include "Workload.h"

#include <cstdio>
#include <cstring>

namespace bench {
namespace {

// Without a u8 prefix these bytes follow the execution character set, unlike the mixed-script
// tables below. Unmarked relies on one byte per letter here.
const char* const nicknames[] = {"Zbyszek:", "Małgośka:", "Jędrek:", "Ściborek:", "Kasia_92:",
                                 "Grześ:", "Żaneta:", "Łukasz:"};

// Words are picked by remainder, so adding, removing or reordering entries changes the generated
// texts.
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

// The low byte is red: 0x000000FF is pure red and 0x00D00000 a blue.
const COLORREF colours[] = {0x000000FF, 0x0000A000, 0x00D00000, 0x00008CFF, 0x00800080};

// A small fixed-sequence generator, so every run gets the same texts.
struct Random {
    unsigned state;
    // The arithmetic wraps, which is well defined for unsigned. The added constant keeps seed 0
    // from giving state 0, which the shifts below could never leave.
    explicit Random(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    // The result lies in 0 to bound - 1, so bound must not be 0. The three shifts are a xorshift
    // step for a 32-bit state, and their order is part of the fixed sequence.
    unsigned Next(unsigned bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    }
};

// A bold word, ten words, a coloured word; an emoticon every fifth message.
template <unsigned nickCount, unsigned vocabularyCount>
ChatMessage Generate(unsigned index, const char* const (&nicks)[nickCount],
                     const char* const (&vocabulary)[vocabularyCount]) {
    Random random(index + 1);
    ChatMessage msg;
    // Taken in turn, not drawn: with eight nicknames, message 8 has the same one as message 0.
    msg.title = nicks[index % nickCount];
    // The order of the draws is part of the text: bold word, ten middle words, last word, colour.
    // A draw added in between would change what follows it.
    msg.boldWord = vocabulary[random.Next(vocabularyCount)];
    for (int i = 0; i < 10; ++i) {
        // Ten words get nine spaces and none at the ends; whoever joins the parts adds the outer
        // ones.
        if (i) msg.middle += ' ';
        msg.middle += vocabulary[random.Next(vocabularyCount)];
    }
    msg.colourWord = vocabulary[random.Next(vocabularyCount)];
    msg.colour = colours[random.Next(sizeof colours / sizeof colours[0])];
    // True for messages 4, 9, 14 and so on, which are also the ones with style 4.
    msg.withEmoticon = index % 5 == 4;
    msg.style = static_cast<int>(index % 5);
    return msg;
}

// UTF-8 whatever the execution character set (-fexec-charset=CP1250).
static_assert(sizeof u8"α" == 3 && u8"α"[0] == '\xCE' && u8"α"[1] == '\xB1',
              "u8 literals are UTF-8");

// Storing u8 literals as const char* needs them to be made of plain char, as they are before
// C++20.
const char* const mixedNicknames[] = {u8"Νίκος:", u8"Оксана:", u8"דוד:",   u8"ليلى:",
                                      u8"さくら:", u8"小明:",   u8"Ελένη:", u8"Тарас:"};

const char* const mixedWords[] = {
    // Greek
    u8"καλημέρα", u8"σήμερα", u8"απόψε", u8"συνάντηση", u8"θάλασσα", u8"ευχαριστώ", u8"παρακαλώ",
    u8"υπολογιστής", u8"βροχή", u8"καφές",
    // Ukrainian
    u8"привіт", u8"сьогодні", u8"ввечері", u8"зустріч", u8"їжак", u8"ґанок", u8"дякую", u8"вікно",
    u8"пізніше", u8"обов’язково",
    // Hebrew
    u8"שלום", u8"היום", u8"מחר", u8"בערב", u8"תודה", u8"מחשב", u8"גשם", u8"קפה",
    // Arabic
    u8"مرحبا", u8"اليوم", u8"غدا", u8"مساء", u8"شكرا", u8"الحاسوب", u8"قهوة", u8"البحر",
    // Japanese and Chinese: runs of 4 to 12 characters, no spaces
    u8"ありがとう", u8"今日は天気がいい", u8"明日また会いましょう", u8"コーヒーを飲みたい",
    u8"谢谢你们", u8"我们明天见吧", u8"这个窗口可以滚动和复制",
    // emoji: grinning face, thumbs up, confetti, hot beverage, family
    // (man ZWJ woman ZWJ girl), the flags of Ukraine and Poland
    u8"\U0001F600", u8"\U0001F44D", u8"\U0001F389", u8"\u2615",
    u8"\U0001F468\u200D\U0001F469\u200D\U0001F467", u8"\U0001F1FA\U0001F1E6", u8"\U0001F1F5\U0001F1F1",
};

// Code page 1250 letters with marks and their plain ASCII letters, place by place.
const char marked[] = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
const char plain[] = "acelnoszzACELNOSZZ";
// In a single-byte character set both arrays have 18 letters and a terminator, 19 bytes. With
// UTF-8 as the execution set, marked would take 37 and the build would stop here.
static_assert(sizeof marked == sizeof plain, "one plain letter for each marked one");

std::string Unmarked(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: letters above 0x7F would be negative and pass for
        // ASCII.
        if (static_cast<unsigned char>(c) < 0x80) continue;
        const char* found = std::strchr(marked, c);
        // The offset in one table is the offset in the other. One byte replaces one byte, so the
        // length stays the same.
        c = found ? plain[found - marked] : '?';
    }
    return text;
}

}  // namespace

std::string ChatMessage::Markup() const {
    // The tag takes 12 characters and a terminator. Red is written first, the reverse of the
    // COLORREF number: 0x00008CFF becomes <col ff8c00>.
    char colourTag[16];
    std::snprintf(colourTag, sizeof colourTag, "<col %02x%02x%02x>",
                  static_cast<unsigned>(GetRValue(colour)), static_cast<unsigned>(GetGValue(colour)),
                  static_cast<unsigned>(GetBValue(colour)));
    std::string body = "<b>" + boldWord + "</b> " + middle + " " + colourTag + colourWord + "</col>";
    if (withEmoticon) body += " <smile>";
    return body;
}

ChatMessage MakeChatMessage(unsigned index) { return Generate(index, nicknames, words); }

ChatMessage MakeMixedScriptMessage(unsigned index) { return Generate(index, mixedNicknames, mixedWords); }

// Colour, style and emoticon are left alone, so the two versions differ in their letters only.
ChatMessage MakeAsciiChatMessage(unsigned index) {
    ChatMessage msg = MakeChatMessage(index);
    msg.title = Unmarked(msg.title);
    msg.boldWord = Unmarked(msg.boldWord);
    msg.middle = Unmarked(msg.middle);
    msg.colourWord = Unmarked(msg.colourWord);
    return msg;
}

bool IsUtf8(const std::string& text) {
    // With no output buffer the call just counts, and gives 0 for an ill-formed sequence. Empty
    // text needs its own answer, since a length of 0 is an error to this function.
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::string AnsiToUtf8(const std::string& text) {
    if (text.empty()) return text;
    int length = static_cast<int>(text.size());
    // Each conversion runs twice, first for the size and then for the text. The explicit length
    // leaves the terminator out of the count, so the strings get their exact size.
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
    // The precision pads with zeros, so five past nine gives [09:05].
    std::snprintf(text, sizeof text, "[%.2d:%.2d]", now.wHour, now.wMinute);
    return text;
}

}  // namespace bench
