// Randomized runs over the whole control: random markup, sizes (the host's
// extremes included), scrolling, mouse sequences and copying, messages sent
// from a second thread while a re-layout runs, with the store, item and
// selection invariants checked after every step. About half of the controls
// are in UTF-8 mode, with texts in many scripts, emoji and broken UTF-8.
//
// Environment (all optional):
//   LISTMSGS_STRESS_SEED     seed of the run (default 1)
//   LISTMSGS_STRESS_ENCODING ansi, utf8 or mixed (default): the encoding of
//                            every control, or one picked by the seed for
//                            each; ansi replays the runs of the seeds from
//                            before there was a UTF-8 mode
//   LISTMSGS_STRESS_STEPS    number of steps; without it the run goes on until
//                            the time limit
//   LISTMSGS_STRESS_SECONDS  time limit in seconds (default 15 without
//                            LISTMSGS_STRESS_STEPS, none with it)
//   LISTMSGS_STRESS_TRACE    1: print every step as it is made; 2: the same
//                            with every added text whole
// A failing run prints its seed, the step and the steps before it; the same
// seed replays the same steps.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "StressReader.h"
#include "Parts.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool Percent(int percent) { return Int(0, 99) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& values) {
        return values[static_cast<size_t>(Int(0, static_cast<int>(values.size()) - 1))];
    }
    // Mostly short, now and then up to `max`: spread evenly over the orders of
    // magnitude.
    int SpreadLength(int max) {
        double e = std::uniform_real_distribution<double>(0.0, std::log(double(max)))(engine_);
        return std::max(1, std::min(max, static_cast<int>(std::exp(e))));
    }
    char Byte() { return static_cast<char>(Int(1, 255)); }

private:
    std::mt19937_64 engine_;
};

// What a failing run tells: its seed, the step, and the steps before it.
struct Trail {
    uint64_t seed = 0;
    long step = 0;
    bool trace = false;
    // Added texts go whole into the steps told.
    bool whole = false;
    // Set in the environment besides the seed, to replay the run.
    std::string replayEnv;
    std::deque<std::string> recent;

    void Note(const std::string& action) {
        if (trace) {
            std::fprintf(stdout, "step %ld: %s\n", step, action.c_str());
            std::fflush(stdout);
        }
        recent.push_back("step " + std::to_string(step) + ": " + action);
        if (recent.size() > 40) recent.pop_front();
    }
    std::string Describe() const {
        std::string text = "stress seed " + std::to_string(seed) + ", failed at step " +
                           std::to_string(step) + " (LISTMSGS_STRESS_SEED=" + std::to_string(seed) +
                           replayEnv + " replays it); the last steps:\n";
        for (const std::string& line : recent) text += "  " + line + "\n";
        return text;
    }
};

Trail* activeTrail = nullptr;

void PrintTrail() {
    if (!activeTrail) return;
    std::string text = activeTrail->Describe();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// An index assertion aborts the program: say which run it was first.
extern "C" void OnAbort(int) { PrintTrail(); }

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    std::fprintf(stderr, "exception 0x%08lx at %p\n", static_cast<unsigned long>(code),
                 exception->ExceptionRecord->ExceptionAddress);
    PrintTrail();
    // Wine would start its debugger and wait there for minutes: end now.
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Shows a body or title in a trail line: its length and its start, escaped.
std::string Shown(const std::string& text, size_t limit = 48) {
    std::string out = "[" + std::to_string(text.size()) + "]\"";
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (text.size() > limit) out += "...";
    return out + "\"";
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Picture calls are recorded while a check looks at them.
std::vector<PictureCall>* recordedPictures = nullptr;

void DrawBox(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    if (recordedPictures) recordedPictures->push_back({*rect, picture, frame});
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject((picture + frame) % 2 ? GRAY_BRUSH : BLACK_BRUSH));
    FillRect(dc, rect, brush);
}

long linkClicks = 0;
void CountLinkClick(std::string* target) {
    if (target) ++linkClicks;
}

bool ReadClipboardText(HWND owner, std::string& text) {
    text.clear();
    if (!OpenClipboard(owner)) return false;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const char* chars = static_cast<const char*>(GlobalLock(data));
        if (chars) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return data != nullptr;
}

bool ReadClipboardUnicode(HWND owner, std::wstring& text) {
    text.clear();
    if (!OpenClipboard(owner)) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (chars) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return data != nullptr;
}

// The "HTML Format" block on the clipboard, up to its first zero byte.
bool ReadClipboardHtml(HWND owner, std::string& html) {
    static const UINT format = RegisterClipboardFormatA("HTML Format");
    html.clear();
    if (!OpenClipboard(owner)) return false;
    HANDLE data = GetClipboardData(format);
    if (data) {
        const char* bytes = static_cast<const char*>(GlobalLock(data));
        if (bytes) html.assign(bytes, strnlen(bytes, GlobalSize(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return data != nullptr;
}

bool IsValidUtf8(const std::string& text);

// What is wrong with a CF_HTML block, or "": its offsets in order and inside
// it, the whole of it UTF-8.
std::string HtmlProblem(const std::string& html) {
    auto field = [&](const char* name) -> long {
        size_t at = html.find(name);
        if (at == std::string::npos || at > 200) return -1;
        return std::strtol(html.c_str() + at + std::strlen(name), nullptr, 10);
    };
    long startHtml = field("StartHTML:"), endHtml = field("EndHTML:");
    long startFragment = field("StartFragment:"), endFragment = field("EndFragment:");
    long size = static_cast<long>(html.size());
    if (html.compare(0, 11, "Version:0.9") != 0)
        return "no Version:0.9 header";
    if (!(0 < startHtml && startHtml <= startFragment && startFragment <= endFragment && endFragment <= endHtml &&
          endHtml <= size))
        return "offsets " + std::to_string(startHtml) + "/" + std::to_string(startFragment) + "/" +
               std::to_string(endFragment) + "/" + std::to_string(endHtml) + " in " + std::to_string(size) + " bytes";
    if (!IsValidUtf8(html)) return "not UTF-8";
    return "";
}

LPARAM PointParam(int x, int y) {
    x = std::max(-32768, std::min(32767, x));
    y = std::max(-32768, std::min(32767, y));
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// ---- Markup vocabulary ---------------------------------------------------

const std::vector<std::string> realTags = {
    "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<col ff0000>", "<col 00c000>", "<col 0000D0>",
    "</col>", "<a http://example.com/x>", "<a >", "<a err43434>", "</a>", "<smile>", "<zero>",
    "<wide>", "<tall>", "<still>", "<huge>", "<B>", "<giant>"};
const std::vector<std::string> oddTags = {
    "<bb>", "<smil>", "<Smile>", "<SMILE>", "<col>", "<col >", "<col zzzzzz>", "<col 12>",
    "<col ff00ff00ff>", "<a>", "<A x>", "</ b>", "</A>", "</COL>", "<Col ff0000>",
    "<coll ff0000>", "< b>", "<b >", "<>", "</>", "<<b>>", "<a\nb>", "<col ff\n0000>",
    "<i><u><b>", "</b></b></b>", "</col></col>", "<a a a>", "<I>", "<U>", "</I>", "<wide >",
    "<zero/>", "</smile>", "<a\tx>", "<col\t00ff00>", "<late0>", "<late1>", "<late2>",
    "<late3>"};
const std::vector<std::string> unterminatedTags = {"<b", "<col ff00", "<a http://x y", "<smile", "</a",
                                                   "<", "<<", "<col ", "</", "<a "};
const std::vector<std::string> plainWords = {"Ala", "ma", "kota", "szczegóły", "źdźbło", "Łódź",
                                             "WWWWWW", "iiiiiii", "http://a.b/c?d=e", "...",
                                             "x", "żółć", "MMMM", "1234567890"};

std::string RandomBytes(Random& r, int length) {
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) out += r.Byte();
    return out;
}

std::string LongWord(Random& r) {
    int length = r.Percent(20) ? 10240 : r.SpreadLength(10240);
    switch (r.Int(0, 3)) {
        case 0: return RandomBytes(r, length);
        case 1: return std::string(static_cast<size_t>(length), 'W');
        case 2: return std::string(static_cast<size_t>(length), 'i');
        default: {
            std::string out;
            while (static_cast<int>(out.size()) < length) out += r.Pick(plainWords);
            out.resize(static_cast<size_t>(length));
            // A cut word must not end in the middle of a space-free run by
            // accident of the vocabulary: no spaces come from plainWords.
            return out;
        }
    }
}

std::string RandomWord(Random& r) {
    switch (r.Int(0, 2)) {
        case 0: return RandomBytes(r, r.Int(1, 12));
        case 1: return r.Pick(plainWords);
        default: {
            std::string out;
            int length = r.Int(1, 10);
            for (int i = 0; i < length; ++i) out += static_cast<char>(r.Int(33, 126));
            return out;
        }
    }
}

std::string RandomColor(Random& r) {
    static const char digits[] = "0123456789abcdefABCDEF";
    std::string out = "<col ";
    for (int i = 0; i < 6; ++i) out += digits[r.Int(0, 21)];
    return out + ">";
}

std::string RandomBody(Random& r) {
    std::string body;
    int tokens = r.Percent(10) ? r.Int(0, 300) : r.Int(0, 30);
    for (int t = 0; t < tokens; ++t) {
        int pick = r.Int(0, 139);
        if (pick < 12) body += '<';
        else if (pick < 24) body += '>';
        else if (pick < 30) body += '/';
        else if (pick < 44) body += std::string(static_cast<size_t>(r.SpreadLength(40)), ' ');
        else if (pick < 49) body += '\t';
        else if (pick < 54) body += '\r';
        else if (pick < 62) body += '\n';
        else if (pick < 64) body += "\r\n";
        else if (pick < 74) body += r.Pick(realTags);
        else if (pick < 80) body += r.Pick(oddTags);
        else if (pick < 83) body += r.Pick(unterminatedTags);
        else if (pick < 85) {
            // Ten and more colours open at once, words between them, then
            // some (not always all) closed again.
            int depth = r.Int(10, 15);
            for (int i = 0; i < depth; ++i) body += RandomColor(r) + RandomWord(r) + ' ';
            int closes = r.Int(0, depth + 2);
            for (int i = 0; i < closes; ++i) body += "</col>" + RandomWord(r);
        } else if (pick < 87) {
            // Links inside links, closed in every order.
            body += "<a outer>" + RandomWord(r) + " <a inner>" + RandomWord(r);
            if (r.Percent(70)) body += "</a>" + RandomWord(r);
            if (r.Percent(70)) body += "</a>";
            body += RandomWord(r);
        } else if (pick < 89) {
            body += r.Pick(realTags) + r.Pick(realTags) + RandomWord(r) + r.Pick(realTags);
        } else if (pick < 101) body += RandomBytes(r, r.Int(1, 12));
        else if (pick < 113) body += RandomWord(r);
        else if (pick < 116) body += LongWord(r);
        else if (pick < 122) body += r.Pick(plainWords);
        else if (pick < 130) body += ' ';
        else body += r.Byte();
    }
    return body;
}

std::string RandomTitle(Random& r) {
    switch (r.Int(0, 5)) {
        case 0: return "";
        case 1: return RandomBytes(r, r.Int(1, 20));
        case 2: return std::string(static_cast<size_t>(r.SpreadLength(400)), 'W');
        default: return r.Pick(plainWords) + ":";
    }
}

// ---- UTF-8 text -----------------------------------------------------------
// The tests compile narrow literals to code page 1250; u8 literals stay UTF-8.
constexpr char u8Probe[] = u8"ż😀";
static_assert(sizeof u8Probe == 7 && static_cast<unsigned char>(u8Probe[0]) == 0xC5 &&
                  static_cast<unsigned char>(u8Probe[1]) == 0xBC &&
                  static_cast<unsigned char>(u8Probe[2]) == 0xF0 &&
                  static_cast<unsigned char>(u8Probe[5]) == 0x80,
              "u8 literals must be UTF-8 whatever the execution character set");

unsigned char ByteAt(const std::string& text, size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the maximal piece of a UTF-8 sequence that starts at `at`
// (a well-formed sequence, or the longest start of one, at least one byte),
// and its code point, U+FFFD for anything that is no whole sequence.
size_t Utf8Unit(const std::string& text, size_t at, uint32_t& codePoint, bool* whole = nullptr) {
    const unsigned char lead = ByteAt(text, at);
    codePoint = 0xFFFD;
    if (whole) *whole = lead < 0x80;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int need;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) need = 2, low = 0xA0;
    else if (lead == 0xED) need = 2, high = 0x9F;  // no surrogates
    else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) need = 3, low = 0x90;  // no overlong forms
    else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    else if (lead == 0xF4) need = 3, high = 0x8F;  // nothing past U+10FFFF
    else return 1;
    uint32_t value = lead & (0x3F >> need);
    size_t length = 1;
    for (int k = 0; k < need; ++k, low = 0x80, high = 0xBF) {
        if (at + length >= text.size()) return length;
        unsigned char next = ByteAt(text, at + length);
        if (next < low || next > high) return length;
        value = (value << 6) | (next & 0x3F);
        ++length;
    }
    codePoint = value;
    if (whole) *whole = true;
    return length;
}

bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        bool whole;
        i += Utf8Unit(text, i, cp, &whole);
        if (!whole) return false;
    }
    return true;
}

void AppendUtf16(std::wstring& out, uint32_t cp) {
    if (cp >= 0x10000) {
        out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

// UTF-8 as the control shows it: one U+FFFD for each maximal piece that is
// no whole sequence.
std::wstring DecodeUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        i += Utf8Unit(text, i, cp);
        AppendUtf16(out, cp);
    }
    return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 as UTF-8, a lone surrogate as U+FFFD.
std::string EncodeUtf8(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = static_cast<uint16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
            static_cast<uint16_t>(text[i + 1]) >= 0xDC00 && static_cast<uint16_t>(text[i + 1]) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint16_t>(text[++i]) - 0xDC00));
        } else {
            AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }
    return out;
}

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return L"";
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string WideToAnsi(const std::wstring& text) {
    if (text.empty()) return "";
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string ShownWide(const std::wstring& text, size_t limit = 60) {
    std::string out = "[" + std::to_string(text.size()) + "]L\"";
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        unsigned c = static_cast<uint16_t>(text[i]);
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[10];
            std::snprintf(hex, sizeof hex, "\\x%04x", c);
            out += hex;
        }
    }
    if (text.size() > limit) out += "...";
    return out + "\"";
}

// True when offset `at` of `text` lies inside the maximal piece of a
// sequence that starts before it (only a lead byte starts a multi-byte one).
bool InsideUtf8Unit(const std::string& text, size_t at) {
    if (at == 0 || at >= text.size()) return false;
    for (size_t back = 1; back <= 3 && back <= at; ++back) {
        size_t start = at - back;
        unsigned char lead = ByteAt(text, start);
        if (lead >= 0xC2 && lead <= 0xF4) {
            uint32_t cp;
            return Utf8Unit(text, start, cp) > back;
        }
        if (lead < 0x80 || lead > 0xBF) return false;
    }
    return false;
}

// The code point that ends right before `at` in valid UTF-8, and where it starts.
uint32_t CodePointBefore(const std::string& text, size_t at, size_t* start = nullptr) {
    size_t from = at - 1;
    while (from > 0 && at - from < 4 && (ByteAt(text, from) & 0xC0) == 0x80) --from;
    uint32_t cp;
    Utf8Unit(text, from, cp);
    if (start) *start = from;
    return cp;
}

bool In(uint32_t cp, uint32_t low, uint32_t high) { return cp >= low && cp <= high; }

// Marks that never begin a grapheme: combining marks of the scripts the
// vocabulary uses (long assigned ones only: an unassigned code point begins
// one), joiners, variation selectors, emoji modifiers, tags.
bool NeverStartsGrapheme(uint32_t cp) {
    return In(cp, 0x0300, 0x036F) || In(cp, 0x0483, 0x0489) || In(cp, 0x0591, 0x05BD) || cp == 0x05BF ||
           In(cp, 0x05C1, 0x05C2) || In(cp, 0x05C4, 0x05C5) || cp == 0x05C7 || In(cp, 0x0610, 0x061A) ||
           In(cp, 0x064B, 0x065F) || cp == 0x0670 || In(cp, 0x1AB0, 0x1ABD) || In(cp, 0x1DC0, 0x1DE6) ||
           cp == 0x200D || In(cp, 0x20D0, 0x20F0) || In(cp, 0x3099, 0x309A) || In(cp, 0xFE00, 0xFE0F) ||
           In(cp, 0xFE20, 0xFE26) || In(cp, 0x1F3FB, 0x1F3FF) || In(cp, 0xE0020, 0xE007F) ||
           In(cp, 0xE0100, 0xE01EF);
}

// Controls, after which a grapheme may begin before anything.
bool IsGraphemeControl(uint32_t cp) {
    return cp < 0x20 || In(cp, 0x7F, 0x9F) || cp == 0xAD || cp == 0x061C || cp == 0x180E || cp == 0x200B ||
           In(cp, 0x200E, 0x200F) || In(cp, 0x2028, 0x202E) || In(cp, 0x2060, 0x206F) || cp == 0xFEFF ||
           In(cp, 0xFFF0, 0xFFFB) || In(cp, 0xE0000, 0xE001F) || In(cp, 0xE0080, 0xE00FF);
}

bool IsRegionalIndicator(uint32_t cp) { return In(cp, 0x1F1E6, 0x1F1FF); }

// Certainly Extended_Pictographic (a part of it).
bool IsPictograph(uint32_t cp) {
    return cp == 0x2640 || cp == 0x2642 || cp == 0x2695 || cp == 0x2696 || cp == 0x2708 || cp == 0x2764 ||
           cp == 0x2620 || In(cp, 0x1F300, 0x1F3FA) || In(cp, 0x1F400, 0x1F53D) || In(cp, 0x1F546, 0x1F64F) ||
           In(cp, 0x1F680, 0x1F6FF) || In(cp, 0x1F90C, 0x1F93A) || In(cp, 0x1F93C, 0x1F945) ||
           In(cp, 0x1F947, 0x1FAFF);
}

// Why a word of valid UTF-8 must not be cut at `at` (between two of its
// code points), or "" when it may be.
std::string GraphemeCutProblem(const std::string& text, size_t at) {
    if (at == 0 || at >= text.size()) return "";
    size_t prevStart;
    uint32_t prev = CodePointBefore(text, at, &prevStart), next;
    Utf8Unit(text, at, next);
    char hex[48];
    std::snprintf(hex, sizeof hex, " (U+%04X | U+%04X)", static_cast<unsigned>(prev), static_cast<unsigned>(next));
    if (NeverStartsGrapheme(next) && !IsGraphemeControl(prev)) return std::string("before a mark or joiner") + hex;
    if (prev == 0x200D && IsPictograph(next)) {
        // Inside an emoji ZWJ sequence: a pictograph (and its marks) before the joiner.
        size_t from = prevStart;
        while (from > 0) {
            size_t s;
            uint32_t cp = CodePointBefore(text, from, &s);
            if (IsPictograph(cp)) return std::string("inside an emoji ZWJ sequence") + hex;
            if (!NeverStartsGrapheme(cp) || cp == 0x200D) break;
            from = s;
        }
    }
    if (IsRegionalIndicator(prev) && IsRegionalIndicator(next)) {
        int run = 0;
        for (size_t from = at; from > 0;) {
            size_t s;
            if (!IsRegionalIndicator(CodePointBefore(text, from, &s))) break;
            ++run;
            from = s;
        }
        if (run % 2 == 1) return std::string("inside a flag") + hex;
    }
    return "";
}

// A code point that certainly begins a grapheme of its own by any reading
// of Unicode's rules (letters, digits, ideographs, pictographs, U+FFFD),
// unless what stands before it binds it.
bool CertainBase(uint32_t cp) {
    return In(cp, '0', '9') || In(cp, 'A', 'Z') || In(cp, 'a', 'z') || In(cp, 0xC0, 0x24F) ||
           In(cp, 0x391, 0x3C9) || In(cp, 0x400, 0x481) || In(cp, 0x48A, 0x4FF) || In(cp, 0x5D0, 0x5EA) ||
           In(cp, 0x621, 0x64A) || In(cp, 0x3041, 0x3096) || In(cp, 0x30A1, 0x30FA) || In(cp, 0x4E00, 0x9FFF) ||
           cp == 0xFFFD || IsPictograph(cp);
}

// Prepend characters and jamo bind what follows them.
bool BindsNext(uint32_t cp) {
    return cp == 0x200D || In(cp, 0x0600, 0x0605) || cp == 0x06DD || cp == 0x070F || In(cp, 0x0890, 0x0891) ||
           cp == 0x08E2 || cp == 0x0D4E || In(cp, 0x1100, 0x11FF) || In(cp, 0xA960, 0xA97F) ||
           In(cp, 0xD7B0, 0xD7FF) || In(cp, 0x110BD, 0x110BD) || cp == 0x110CD || In(cp, 0x111C2, 0x111C3);
}

// False when text[from, to) holds a place where a grapheme certainly
// begins: such a piece could have been cut smaller.
bool OneGrapheme(const std::string& text, size_t from, size_t to) {
    uint32_t prev = 0;
    int regional = 0;
    for (size_t i = from; i < to;) {
        uint32_t cp;
        size_t length = std::min(Utf8Unit(text, i, cp), to - i);
        if (i > from) {
            bool certain = CertainBase(cp) && !BindsNext(prev);
            if (IsRegionalIndicator(cp)) certain = regional % 2 == 0 && !BindsNext(prev);
            if (certain) return false;
        }
        regional = IsRegionalIndicator(cp) ? regional + 1 : 0;
        prev = cp;
        i += length;
    }
    return true;
}

// ---- UTF-8 vocabulary -----------------------------------------------------

const std::vector<std::string> utf8Words = {
    u8"zażółć", u8"gęślą", u8"jaźń", u8"Źdźbło", u8"ŁÓDŹ", u8"Привет", u8"съешь", u8"ещё", u8"Ёжик",
    u8"Καλημέρα", u8"ψυχή", u8"ΑΒΓΔ", u8"שלום", u8"עִבְרִית", u8"مرحبا", u8"العَرَبِيَّة", u8"漢字",
    u8"日本語の文章です", u8"中文测试文本", u8"한국어", u8"カタカナ", u8"ภาษาไทย", u8"नमस्ते", u8"e\u0301",
    u8"a\u0308\u0304", u8"Z\u0307o\u0301l\u0328", u8"n\u0303o\u0301", u8"\u1100\u1161\u11A8", u8"a\u00A0b",
    u8"x\u200By", u8"\u00E9t\u00E9", u8"\uFFFD", u8"\u20AC100", u8"\U0001D49C\U0001D4B7"};
const std::vector<std::string> utf8Emoji = {
    u8"\U0001F600", u8"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", u8"\U0001F44D\U0001F3FD",
    u8"\U0001F469\U0001F3FF\u200D\U0001F4BB", u8"\U0001F1F5\U0001F1F1", u8"\U0001F1FA\U0001F1E6",
    u8"1\uFE0F\u20E3", u8"#\uFE0F\u20E3", u8"\u2764\uFE0F", u8"\u263A\uFE0E", u8"\U0001F469\u200D\u2695\uFE0F",
    u8"\U0001F3F3\uFE0F\u200D\U0001F308", u8"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
    u8"\U0001F9D1\U0001F3FB\u200D\U0001F91D\u200D\U0001F9D1\U0001F3FF", u8"\U0001F1E6", u8"\u2764\uFE0F\u200D\U0001F525"};
// Whatever is no UTF-8, made on purpose: lone continuation and lead bytes,
// truncated and overlong sequences, encoded surrogates, past U+10FFFF.
const std::vector<std::string> badSequences = {
    "\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xF0\x9F", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF",
    "\xF0\x80\x80\xAF", "\xC0\x80", "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\xA0\xBD\xED\xB8\x80",
    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFE", "\xFF", "\x80\xCC\x81", "\xE6\xBC" "\xE5\xAD\x97",
    "\xF8\x88\x80\x80\x80", "e\xCC", "\xE2\x80" "x", "\xC5" "a"};
// Tags with UTF-8 names and targets next to the usual ones.
const std::vector<std::string> utf8Tags = {
    u8"<a https://pl.wikipedia.org/wiki/Zażółć>", u8"<a 漢字>", u8"<uśmiech>", u8"<\U0001F642>",
    u8"<Uśmiech>", u8"<a \U0001F600 x>", "<b>", "</b>", "<i>", "</i>", "<col ff0000>", "</col>", "</a>"};

// A body as the control keeps it: tabs as eight spaces, no carriage returns.
std::string CleanedBody(const std::string& body) {
    std::string out;
    for (char c : body) {
        if (c == '\t') out += "        ";
        else if (c != '\r') out += c;
    }
    return out;
}

// One valid code point, any but U+0000 and the surrogates.
std::string RandomCodePoint(Random& r) {
    uint32_t cp;
    int kind = r.Int(0, 9);
    if (kind < 4) cp = static_cast<uint32_t>(r.Int(0x80, 0x7FF));
    else if (kind < 7) {
        cp = static_cast<uint32_t>(r.Int(0x800, 0xFFFF - 0x800));
        if (cp >= 0xD800) cp += 0x800;
    } else if (kind < 9) cp = static_cast<uint32_t>(r.Int(0x10000, 0x10FFFF));
    else cp = static_cast<uint32_t>(r.Int(0x300, 0x36F));
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

std::string RandomCodePoints(Random& r, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += RandomCodePoint(r);
    return out;
}

std::string RandomUtf8Word(Random& r, bool clean) {
    switch (r.Int(0, 5)) {
        case 0: return clean ? RandomCodePoints(r, r.Int(1, 6)) : RandomBytes(r, r.Int(1, 12));
        case 1: return r.Pick(utf8Words);
        case 2: return r.Pick(utf8Emoji);
        case 3: {
            // A letter with marks stacked on it.
            std::string out(1, static_cast<char>(r.Int('a', 'z')));
            int marks = r.Percent(80) ? r.Int(1, 3) : r.Int(4, 30);
            for (int i = 0; i < marks; ++i) AppendUtf8(out, static_cast<uint32_t>(r.Int(0x300, 0x36F)));
            return out;
        }
        case 4: return clean ? r.Pick(utf8Words) + r.Pick(utf8Emoji) : r.Pick(badSequences);
        default: {
            std::string out;
            int length = r.Int(1, 10);
            for (int i = 0; i < length; ++i) out += static_cast<char>(r.Int(33, 126));
            return out;
        }
    }
}

// A word of up to 10 kB with no space in it: too wide for any line.
// Right-to-left and mixed sentences: punctuation at both ends, numbers and
// Latin words inside Hebrew, a Hebrew phrase inside Polish, Arabic.
const std::vector<std::string> bidiPhrases = {
    u8"שלום! מה שלומך היום?", u8"יש לי 25 ספרים על Linux היום", u8"Zosia powiedziała שלום עולם i wyszła",
    u8"مرحبا بالعالم، كيف حالك؟", u8"(שלום) [עולם] \"ציטוט\"", u8"\u202Bשלום abc\u202C", u8"\u200Fx",
    u8"א1ב2ג3 abc,def 4.5", u8"...שלום...", u8"العدد ١٢٣ و 456"};

std::string LongUtf8Word(Random& r, bool clean) {
    const size_t length = static_cast<size_t>(r.Percent(20) ? 10240 : r.SpreadLength(10240));
    std::string out;
    int kind = r.Int(0, 6);
    if (kind == 0 && !clean) return RandomBytes(r, static_cast<int>(length));
    while (out.size() < length) {
        switch (kind) {
            case 0: out += RandomCodePoint(r); break;
            case 1:  // Han and kana, no spaces
                AppendUtf8(out, r.Percent(70) ? static_cast<uint32_t>(r.Int(0x4E00, 0x9FFF))
                                              : static_cast<uint32_t>(r.Int(0x3041, 0x3096)));
                break;
            case 2: out += r.Pick(utf8Words); break;
            case 3: out += r.Pick(utf8Emoji); break;
            case 4:  // flags, now and then a lone indicator between them
                AppendUtf8(out, static_cast<uint32_t>(r.Int(0x1F1E6, 0x1F1FF)));
                if (r.Percent(90)) AppendUtf8(out, static_cast<uint32_t>(r.Int(0x1F1E6, 0x1F1FF)));
                break;
            case 5: out += r.Percent(50) ? u8"e\u0301" : r.Pick(utf8Words); break;
            default: out += r.Pick(utf8Emoji) + r.Pick(utf8Words); break;
        }
    }
    // Cut short in the middle of a sequence, the last thing of the word.
    if (!clean && r.Percent(20) && out.size() > 1) out.pop_back();
    return out;
}

// The markup of RandomBody with words from the UTF-8 vocabulary; a clean
// body is valid UTF-8, any other one also gets stray bytes, CP1250 words
// and broken sequences.
std::string RandomUtf8Body(Random& r, bool clean) {
    std::string body;
    int tokens = r.Percent(10) ? r.Int(0, 300) : r.Int(0, 30);
    for (int t = 0; t < tokens; ++t) {
        int pick = r.Int(0, 149);
        if (pick < 12) body += '<';
        else if (pick < 24) body += '>';
        else if (pick < 30) body += '/';
        else if (pick < 44) body += std::string(static_cast<size_t>(r.SpreadLength(40)), ' ');
        else if (pick < 49) body += '\t';
        else if (pick < 54) body += '\r';
        else if (pick < 62) body += '\n';
        else if (pick < 64) body += "\r\n";
        else if (pick < 70) body += r.Pick(realTags);
        else if (pick < 74) body += r.Pick(utf8Tags);
        else if (pick < 80) body += r.Pick(oddTags);
        else if (pick < 83) body += r.Pick(unterminatedTags);
        else if (pick < 85) {
            int depth = r.Int(10, 15);
            for (int i = 0; i < depth; ++i) body += RandomColor(r) + RandomUtf8Word(r, clean) + ' ';
            int closes = r.Int(0, depth + 2);
            for (int i = 0; i < closes; ++i) body += "</col>" + RandomUtf8Word(r, clean);
        } else if (pick < 87) {
            body += u8"<a zewnętrzny>" + RandomUtf8Word(r, clean) + u8" <a wewnętrzny>" + RandomUtf8Word(r, clean);
            if (r.Percent(70)) body += "</a>" + RandomUtf8Word(r, clean);
            if (r.Percent(70)) body += "</a>";
            body += RandomUtf8Word(r, clean);
        } else if (pick < 89) {
            body += r.Pick(realTags) + r.Pick(utf8Tags) + RandomUtf8Word(r, clean) + r.Pick(realTags);
        } else if (pick < 101) {
            if (clean) body += RandomCodePoints(r, r.Int(1, 6));
            else if (r.Percent(50)) body += RandomBytes(r, r.Int(1, 12));
            else body += r.Pick(badSequences);
        } else if (pick < 113) body += RandomUtf8Word(r, clean);
        else if (pick < 116) body += LongUtf8Word(r, clean);
        else if (pick < 124) body += r.Percent(40) ? r.Pick(bidiPhrases) : r.Pick(utf8Words);
        else if (pick < 130) body += r.Pick(utf8Emoji);
        else if (pick < 133) {
            // A tag between a letter and its mark.
            body += std::string(1, static_cast<char>(r.Int('a', 'z'))) + r.Pick(realTags) + u8"\u0301";
        } else if (pick < 136) body += clean ? r.Pick(utf8Words) : r.Pick(plainWords);
        else if (pick < 144) body += ' ';
        else body += clean ? RandomCodePoint(r) : std::string(1, r.Byte());
    }
    // A sequence cut short by the end of the body.
    if (!clean && r.Percent(15)) body += r.Pick(std::vector<std::string>{"\xE6\xBC", "\xF0\x9F\x98", "\xC5", "\xE2"});
    return body;
}

// Texts that took hosts down or grew with the square of their length: marks
// stacked on one letter far past any real use, runs of joiners and of
// regional indicators, words of lone continuation bytes, and direction
// controls before runs of supplementary characters. Drawn from a stream of
// their own, so that the rest of a seed's steps stay as they were.
std::string HostileUtf8Word(Random& r, bool clean) {
    struct Stack {
        uint32_t base, firstMark, lastMark;
    };
    static const Stack stacks[] = {{0x0E01, 0x0E48, 0x0E4B}, {0x0E01, 0x0E34, 0x0E3A}, {0x05D0, 0x05B0, 0x05BD},
                                   {0x05F0, 0x05B0, 0x05C2}, {0x0915, 0x0941, 0x094D}, {0x0628, 0x064B, 0x0652},
                                   {'a', 0x0300, 0x036F},    {'a', 0x0E34, 0x0E34},    {0x0E01, 0x0E49, 0x0E49}};
    std::string out;
    switch (r.Int(clean ? 1 : 0, 5)) {
        case 0: {  // lone continuation bytes, each one a replacement character
            int length = r.SpreadLength(4096);
            for (int i = 0; i < length; ++i) out += static_cast<char>(r.Int(0x80, 0xBF));
            break;
        }
        case 1: {
            const Stack& stack = stacks[r.Int(0, static_cast<int>(sizeof stacks / sizeof stacks[0]) - 1)];
            int bases = r.Percent(70) ? 1 : r.Int(2, 4);
            for (int b = 0; b < bases; ++b) {
                AppendUtf8(out, stack.base);
                int marks = r.Int(2, 80);
                for (int i = 0; i < marks; ++i)
                    AppendUtf8(out, static_cast<uint32_t>(r.Int(static_cast<int>(stack.firstMark),
                                                                 static_cast<int>(stack.lastMark))));
            }
            break;
        }
        case 2: {  // joiners alone, or a chain of people joined by them
            int length = r.SpreadLength(3000);
            bool chain = r.Percent(50);
            for (int i = 0; i < length; ++i) {
                if (chain) AppendUtf8(out, static_cast<uint32_t>(r.Int(0x1F466, 0x1F469)));
                AppendUtf8(out, 0x200D);
            }
            break;
        }
        case 3: {
            int length = r.SpreadLength(3000);
            for (int i = 0; i < length; ++i) AppendUtf8(out, static_cast<uint32_t>(r.Int(0x1F1E6, 0x1F1FF)));
            break;
        }
        case 4: {
            static const uint32_t controls[] = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
            AppendUtf8(out, controls[r.Int(0, 8)]);
            int length = r.SpreadLength(200);
            bool same = r.Percent(50);
            for (int i = 0; i < length; ++i)
                AppendUtf8(out, same ? 0x20000u : static_cast<uint32_t>(r.Int(0x10000, 0x10FFFF)));
            break;
        }
        default: {  // a letter with thousands of marks, or skin tones and tags in a row
            AppendUtf8(out, r.Percent(50) ? 'e' : 0x1F44D);
            int length = r.SpreadLength(3000);
            uint32_t first = r.Percent(50) ? 0x0301 : (r.Percent(50) ? 0x1F3FB : 0xE0061);
            for (int i = 0; i < length; ++i)
                AppendUtf8(out, first == 0x0301 ? first : first + static_cast<uint32_t>(r.Int(0, 4)));
            break;
        }
    }
    return out;
}

std::string RandomUtf8Title(Random& r, bool clean) {
    switch (r.Int(0, 6)) {
        case 0: return "";
        case 1: return clean ? RandomCodePoints(r, r.Int(1, 8)) : RandomBytes(r, r.Int(1, 20));
        case 2: return std::string(static_cast<size_t>(r.SpreadLength(400)), 'W');
        case 3: return r.Pick(utf8Emoji) + r.Pick(utf8Words);
        case 4: {
            std::string out;
            int count = r.SpreadLength(150);
            for (int i = 0; i < count; ++i) AppendUtf8(out, static_cast<uint32_t>(r.Int(0x4E00, 0x9FFF)));
            return out;
        }
        default: return r.Pick(utf8Words) + ":";
    }
}

// Styles whose fonts are tens of thousands of pixels high get messages that
// draw no glyph: Wine rasterizes a glyph whole at any size (about half a
// gigabyte each at 32767 pixels) however little of it is on screen. Spaces,
// line breaks, tags that are consumed and registered emoticons measure and
// lay out like anything else.
const std::vector<std::string> bareTags = {
    "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<col ff0000>", "</col>", "<a http://example.com/x>",
    "<a >", "</a>", "<smile>", "<zero>", "<wide>", "<huge>", "<tall>", "<still>", "<B>"};

std::string BareBody(Random& r, bool giant) {
    std::string body;
    int tokens = r.Int(0, 40);
    for (int t = 0; t < tokens; ++t) {
        int pick = r.Int(0, 9);
        if (pick < 3) body += std::string(static_cast<size_t>(r.SpreadLength(40)), ' ');
        else if (pick < 4) body += '\t';
        else if (pick < 5) body += r.Percent(50) ? "\n" : "\r\n";
        else if (pick < 9 || !giant) body += r.Pick(bareTags);
        else body += "<giant>";
    }
    return body;
}

std::string BareTitle(Random& r) { return std::string(static_cast<size_t>(r.Int(0, 3)), ' '); }

// Thousands of emoticons 32767 pixels high, one a line: ten or so such
// messages bring the list to its height limit. Spread over several messages
// they cost little, as a repaint draws every item of a message in view.
std::string GiantRun(Random& r) {
    int count = r.Int(1500, 6000);
    std::string run;
    run.reserve(static_cast<size_t>(count) * 7);
    for (int i = 0; i < count; ++i) run += "<giant>";
    return run;
}

// Host-given sizes far outside anything sensible; the control keeps them in
// the ranges of ListMsgsLimits.
const std::vector<int> extremeDistances = {INT_MIN, INT_MAX, -32768, 32767, 32768, -5, 0, 5};

std::string ExtremeSizes(Random& r, cMsgStyle& style) {
    std::string action;
    if (r.Percent(50)) {
        int frame = r.Pick(std::vector<int>{INT_MAX, 32767, 32768, -5, INT_MIN, 0});
        style.SetFrame(frame, 0x202020);
        action += " frame " + std::to_string(frame);
    }
    if (r.Percent(50)) {
        int m[4];
        for (int& v : m) v = r.Percent(60) ? r.Pick(extremeDistances) : r.Int(0, 20);
        style.SetMargins(m[0], m[1], m[2], m[3]);
        action += " margins " + std::to_string(m[0]) + "," + std::to_string(m[1]) + "," +
                  std::to_string(m[2]) + "," + std::to_string(m[3]);
    }
    if (action.empty() || r.Percent(40)) {
        int gap = r.Pick(extremeDistances);
        style.SetGap(gap);
        action += " gap " + std::to_string(gap);
    }
    return action;
}

const std::vector<int> extremeFontHeights = {INT_MIN, INT_MAX, -32767, 32767, -40000, 40000};
const std::vector<int> extremeSeparators = {INT_MAX, 100000, 32767, 32768, INT_MIN, -5, -32767};


// ---- A plain model of the selection --------------------------------------
// The hit tests and the press, move, release and double-click rules written
// out the simple way (linear scans, every range set on every move), so that
// the control's quicker searches and its incremental range updates are
// checked against them event by event.

bool HitTestable(const cMsgItem& item) {
    switch (item.kind) {
        case ItemKind::Text: case ItemKind::Title: case ItemKind::Time:
        case ItemKind::Emoticon: case ItemKind::Piece: case ItemKind::Link:
            return true;
        default:
            return false;
    }
}

int ModelMessageAt(const cListMsgs& c, int y) {
    for (int i = static_cast<int>(c.messages.size()) - 1; i >= 0; --i) {
        const cMsg& msg = c.messages[static_cast<size_t>(i)];
        if (msg.top <= y && y <= msg.top + msg.height) return i;
    }
    return -1;
}

bool Inside(const cMsgItem& item, int dx, int dy) {
    return item.x <= dx && dx <= item.x + item.cx && item.y <= dy && dy <= item.y + item.cy;
}

int ModelItemAt(const cMsg& msg, int x, int y) {
    int dx = x - msg.bodyRect.left, dy = y - msg.bodyRect.top;
    for (int i = 0; i < msg.ItemCount(); ++i)
        if (HitTestable(msg.items[static_cast<size_t>(i)]) && Inside(msg.items[static_cast<size_t>(i)], dx, dy)) return i;
    return -1;
}

int ModelLinkAt(const cMsg& msg, int x, int y) {
    int dx = x - msg.bodyRect.left, dy = y - msg.bodyRect.top;
    for (int i = 0; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        if (item.kind == ItemKind::Link && Inside(item, dx, dy)) return i;
    }
    return -1;
}

// Bidi lines as they stand: each line's hit-testable elements (logical
// first and last, and from the left), lines told apart by y.
struct ModelLine {
    int top, bottom, first, last;
    std::vector<int> visual;
};
std::vector<ModelLine> ModelBidiLines(const cMsg& msg) {
    std::vector<ModelLine> lines;
    for (int i = 2; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        if (!HitTestable(item)) continue;
        if (lines.empty() || (item.y >= lines.back().bottom && item.y > lines.back().top))
            lines.push_back({item.y, item.y + item.cy, i, i, {}});
        ModelLine& line = lines.back();
        line.top = std::min(line.top, item.y);
        line.bottom = std::max(line.bottom, item.y + item.cy);
        line.last = i;
        line.visual.push_back(i);
    }
    for (ModelLine& line : lines)
        std::stable_sort(line.visual.begin(), line.visual.end(), [&](int a, int b) {
            return msg.items[static_cast<size_t>(a)].x < msg.items[static_cast<size_t>(b)].x;
        });
    return lines;
}

// In a bidi body a drag's ends are what stands under the pointer, read in
// the body's direction from there: -2 when the point is on no body line
// (the rules of the header and of below the body hold).
int ModelBidiEnd(const cMsg& msg, int x, int y, bool first) {
    const int dx = x - msg.bodyRect.left, dy = y - msg.bodyRect.top;
    const cMsgItem& title = msg.items[0];
    const cMsgItem& time = msg.items[1];
    if (dy <= std::max(title.y + title.cy, time.y + time.cy)) return -2;
    const std::vector<ModelLine> lines = ModelBidiLines(msg);
    for (size_t k = 0; k < lines.size(); ++k) {
        const ModelLine& line = lines[k];
        if (dy > line.bottom) continue;
        const bool rtl = msg.Direction() == 1;
        const int next = k + 1 < lines.size() ? lines[k + 1].first : -1;
        // Where x falls: on element v, in the gap left of it, or past them all.
        size_t v = 0;
        for (; v < line.visual.size(); ++v) {
            const cMsgItem& item = msg.items[static_cast<size_t>(line.visual[v])];
            if (dx < item.x) break;
            if (dx <= item.x + item.cx) return line.visual[v];
        }
        const bool leftOfAll = v == 0, rightOfAll = v == line.visual.size();
        // Past the line's end in reading order, or before its start.
        const bool pastEnd = rtl ? leftOfAll : rightOfAll;
        const bool beforeStart = rtl ? rightOfAll : leftOfAll;
        if (first) {
            if (pastEnd) return next;
            if (beforeStart) return line.first;
            return line.visual[rtl ? v - 1 : v];
        }
        if (pastEnd) return line.last;
        if (beforeStart) return line.first - 1;
        return line.visual[rtl ? v : v - 1];
    }
    return -2;
}

int ModelFirstItemFrom(const cMsg& msg, int x, int y) {
    int dx = x - msg.bodyRect.left, dy = y - msg.bodyRect.top;
    if (dy < 0) return 0;
    if (!msg.ItemLevels().empty()) {
        const int end = ModelBidiEnd(msg, x, y, true);
        if (end != -2) return end;
    }
    int prevRight = 0, prevBottom = 0;
    for (int i = 0; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        if (!HitTestable(item)) continue;
        if (item.x < prevRight && dx >= prevRight && dy < prevBottom) return i;
        if (dx < item.x + item.cx && dy < item.y + item.cy) return i;
        prevRight = item.x + item.cx;
        prevBottom = item.y + item.cy;
    }
    return -1;
}

int ModelLastItemUpTo(const cMsg& msg, int x, int y) {
    int dx = x - msg.bodyRect.left, dy = y - msg.bodyRect.top;
    if (dy > msg.bodyRect.bottom - msg.bodyRect.top) return msg.ItemCount() - 1;
    if (!msg.ItemLevels().empty()) {
        const int end = ModelBidiEnd(msg, x, y, false);
        if (end != -2) return end;
    }
    for (int i = msg.ItemCount() - 1; i >= 0; --i) {
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        if (!HitTestable(item)) continue;
        if (item.x == 0 && dx < 0 && dy >= item.y) return i > 0 ? i - 1 : -1;
        if (dx >= item.x && dy >= item.y) return i;
    }
    return -1;
}

struct SelectionModel {
    bool selecting = false;
    int selFirstMsg = -1, selLastMsg = -1, dragFirstMsg = -1, dragLastMsg = -1;
    int selFirstItem = -1, selLastItem = -1, anchorX = -1, anchorY = -1;
    int pressedLinkMsg = -1, pressedLinkItem = -1;
    long clicks = 0;
    std::vector<std::pair<int, int>> ranges;

    void Load(const cListMsgs& c, long linkClicks) {
        selecting = c.selecting != 0;
        selFirstMsg = c.selFirstMsg;
        selLastMsg = c.selLastMsg;
        dragFirstMsg = c.dragFirstMsg;
        dragLastMsg = c.dragLastMsg;
        selFirstItem = c.selFirstItem;
        selLastItem = c.selLastItem;
        anchorX = c.anchorX;
        anchorY = c.anchorY;
        pressedLinkMsg = c.pressedLinkMsg;
        pressedLinkItem = c.pressedLinkItem;
        clicks = linkClicks;
        ranges.clear();
        for (const cMsg& msg : c.messages) ranges.push_back({msg.selFirst, msg.selLast});
    }

    void Clear() {
        for (auto& range : ranges) range = {-1, -1};
        selFirstMsg = selLastMsg = selFirstItem = selLastItem = -1;
    }

    void Press(const cListMsgs& c, int x, int y) {
        if (c.messages.empty()) return;
        int m = ModelMessageAt(c, y);
        if (m >= 0) {
            const cMsg& msg = c.messages[static_cast<size_t>(m)];
            int link = ModelLinkAt(msg, x, y - msg.top);
            if (link >= 0) {
                pressedLinkMsg = m;
                pressedLinkItem = link;
                return;
            }
        }
        // Only a press in a message starts a drag; any other press off a
        // link ends one whose release was lost.
        selecting = false;
        if (selFirstMsg != -1) Clear();
        if (pressedLinkMsg != -1) return;
        anchorX = x;
        anchorY = y;
        selLastMsg = dragFirstMsg = dragLastMsg = -1;
        m = ModelMessageAt(c, anchorY);
        if (m >= 0) {
            selFirstMsg = m;
            selecting = true;
        }
    }

    void Move(const cListMsgs& c, int x, int y) {
        const int n = static_cast<int>(c.messages.size());
        if (n == 0 || !selecting) return;
        int m = ModelMessageAt(c, y);
        if (m >= 0) selLastMsg = m;
        else if (selLastMsg == -1) return;
        bool forward = selFirstMsg < selLastMsg ||
                       (selFirstMsg == selLastMsg && (anchorY < y || (anchorY == y && anchorX < x)));
        int fromX = forward ? anchorX : x, fromY = forward ? anchorY : y;
        int toX = forward ? x : anchorX, toY = forward ? y : anchorY;
        dragFirstMsg = forward ? selFirstMsg : selLastMsg;
        dragLastMsg = forward ? selLastMsg : selFirstMsg;
        const cMsg& first = c.messages[static_cast<size_t>(dragFirstMsg)];
        const cMsg& last = c.messages[static_cast<size_t>(dragLastMsg)];
        selFirstItem = ModelFirstItemFrom(first, fromX, fromY - first.top);
        selLastItem = ModelLastItemUpTo(last, toX, toY - last.top);
        if (selFirstItem < 0) {
            selFirstItem = 0;
            if (++dragFirstMsg > n - 1) dragFirstMsg = dragLastMsg = -1;
        }
        if (selLastItem < 0) {
            if (--dragLastMsg < 0) dragLastMsg = -1;
            else selLastItem = c.messages[static_cast<size_t>(dragLastMsg)].ItemCount() - 1;
        }
        if (dragFirstMsg == dragLastMsg && selFirstItem > selLastItem) std::swap(selFirstItem, selLastItem);
        for (int e = 0; e < n; ++e) {
            int count = c.messages[static_cast<size_t>(e)].ItemCount();
            std::pair<int, int>& range = ranges[static_cast<size_t>(e)];
            if (dragLastMsg == -1 || e < dragFirstMsg || e > dragLastMsg) range = {-1, -1};
            else if (e == dragFirstMsg && e == dragLastMsg) range = {selFirstItem, selLastItem};
            else if (e == dragFirstMsg) range = {selFirstItem, count - 1};
            else if (e == dragLastMsg) range = {0, selLastItem};
            else range = {0, count - 1};
        }
    }

    void Release(const cListMsgs& c, int x, int y) {
        bool wasSelecting = selecting;
        selecting = false;
        if (pressedLinkMsg != -1) {
            int m = ModelMessageAt(c, y);
            int link = -1;
            if (m >= 0) {
                const cMsg& msg = c.messages[static_cast<size_t>(m)];
                link = ModelLinkAt(msg, x, y - msg.top);
            }
            Clear();
            if (link >= 0 && m == pressedLinkMsg && link == pressedLinkItem) ++clicks;
            pressedLinkMsg = pressedLinkItem = -1;
            return;
        }
        if (wasSelecting) {
            selFirstMsg = dragFirstMsg;
            selLastMsg = dragLastMsg;
        }
    }

    void DoubleClick(const cListMsgs& c, int x, int y) {
        selecting = false;
        if (c.messages.empty()) return;
        if (selFirstMsg != -1) Clear();
        int m = ModelMessageAt(c, y);
        if (m >= 0) {
            const cMsg& msg = c.messages[static_cast<size_t>(m)];
            int i = ModelItemAt(msg, x, y - msg.top);
            selFirstMsg = selLastMsg = m;
            selFirstItem = selLastItem = i;
            ranges[static_cast<size_t>(m)] = {i, i};
        }
    }

    std::string Compare(const cListMsgs& c, long linkClicks) const {
        std::ostringstream out;
        auto field = [&](const char* name, int model, int control) {
            if (model != control) out << name << " is " << control << ", the model says " << model << "; ";
        };
        field("selecting", selecting ? 1 : 0, c.selecting != 0 ? 1 : 0);
        field("selFirstMsg", selFirstMsg, c.selFirstMsg);
        field("selLastMsg", selLastMsg, c.selLastMsg);
        field("pressedLinkMsg", pressedLinkMsg, c.pressedLinkMsg);
        field("pressedLinkItem", pressedLinkItem, c.pressedLinkItem);
        field("link clicks", static_cast<int>(clicks), static_cast<int>(linkClicks));
        for (size_t e = 0; e < c.messages.size() && e < ranges.size(); ++e) {
            const cMsg& msg = c.messages[e];
            if (msg.selFirst != ranges[e].first || msg.selLast != ranges[e].second)
                out << "message " << e << " has range " << msg.selFirst << ".." << msg.selLast
                    << ", the model says " << ranges[e].first << ".." << ranges[e].second
                    << " (of " << msg.ItemCount() << " items); ";
        }
        return out.str();
    }
};

// The text a message's range copies, or false where the rules leave it open
// (a range that starts or ends on an element without a text span).
bool ModelMessageText(const cMsg& msg, std::string& out) {
    out.clear();
    int first = msg.selFirst, last = msg.selLast;
    if (first == -1 && last == -1) return true;
    if (first == 0) out += msg.title + ' ';
    if (first <= 1 && 1 <= last) out += msg.time + '\n';
    size_t from = 0, to = 0;
    if (first > 2) {
        const cMsgItem& item = msg.items[static_cast<size_t>(first)];
        if (!item.HasTextSpan()) return false;
        from = static_cast<size_t>(item.textStart);
    }
    if (last >= 2) {
        const cMsgItem& item = msg.items[static_cast<size_t>(last)];
        if (!item.HasTextSpan()) return false;
        to = static_cast<size_t>(item.textStart + item.textLength);
    }
    if (to > from) out.append(msg.body, from, to - from);
    if (last == msg.ItemCount() - 1) out += '\n';
    return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A second thread that sends one window message at a time when asked, and
// tells when SendMessage returned. Every wait on it is bounded: a send that
// never comes back fails the run instead of hanging it.
class Sender {
public:
    Sender() = default;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { Stop(2.0); }

    void Start(HWND target) {
        target_ = target;
        stop_ = false;
        request_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        finished_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { Run(); });
    }
    bool Running() const { return thread_.joinable(); }

    void Request(UINT message, WPARAM wParam, LPARAM lParam) {
        message_ = message;
        wParam_ = wParam;
        lParam_ = lParam;
        ResetEvent(done_);
        SetEvent(request_);
    }

    // Handles this thread's messages (the send among them) until the send
    // returned; false when `seconds` passed first.
    bool PumpUntilDone(double seconds) { return PumpUntil(done_, seconds); }

    // Ends the thread. A send still on its way is answered by pumping; a
    // thread that does not end in time is left behind (false).
    bool Stop(double seconds) {
        if (!thread_.joinable()) return true;
        stop_ = true;
        SetEvent(request_);
        if (!PumpUntil(finished_, seconds)) {
            // Stuck in SendMessage: its events must outlive this object.
            thread_.detach();
            return false;
        }
        thread_.join();
        for (HANDLE* event : {&request_, &done_, &finished_}) {
            CloseHandle(*event);
            *event = nullptr;
        }
        return true;
    }

private:
    void Run() {
        for (;;) {
            WaitForSingleObject(request_, INFINITE);
            if (stop_) break;
            SendMessageA(target_, message_, wParam_, lParam_);
            SetEvent(done_);
        }
        SetEvent(finished_);
    }

    // Only the waiting counts against `seconds`: the handler the pumping
    // runs may take longer than that (a re-layout of long CJK words in a
    // narrow UTF-8 control takes seconds), and the other thread sets the
    // event only some time after it returned.
    static bool PumpUntil(HANDLE event, double seconds) {
        double waited = 0;
        for (;;) {
            PumpMessages();
            if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return true;
            if (waited > seconds) return false;
            auto before = std::chrono::steady_clock::now();
            MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_ALLINPUT);
            waited += SecondsSince(before);
        }
    }

    HWND target_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    HANDLE request_ = nullptr;
    HANDLE done_ = nullptr;
    HANDLE finished_ = nullptr;
    UINT message_ = 0;
    WPARAM wParam_ = 0;
    LPARAM lParam_ = 0;
};

// Waits until a message sent by another thread waits for this one.
// GetQueueStatus only looks: unlike PeekMessage it handles nothing.
bool WaitForIncomingSend(double seconds) {
    auto start = std::chrono::steady_clock::now();
    for (int polls = 0; !(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE); ++polls) {
        if (SecondsSince(start) > seconds) return false;
        Sleep(polls < 200 ? 0 : 1);
    }
    return true;
}

const char* const receiverClass = "ListMsgsStressReceiver";

}  // namespace

class Stress : public ControlTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        // A run that failed early left the second thread running.
        if (!StopSender()) ADD_FAILURE() << "the sending thread did not end";
        if (!reader.Stop(5.0, PumpMessages)) ADD_FAILURE() << "the reading thread did not end";
        if (control) Destroy();
        SetCtrlDown(false);
        if (measureDC) DeleteDC(measureDC);
    }

    void NewControl(Random& r);
    void Step(Random& r);
    std::string CheckInvariants();
    std::string CheckCopy(Random& r, bool byKey);

    void AddRandomMessage(Random& r);
    void AddWithMissingStyle(Random& r);
    void ResizeRandomly(Random& r);
    void MoveTo(const RECT& area, const std::string& why);
    // A message sent from the second thread while a re-layout runs.
    void SendDuringRelayout(Random& r);
    void StartSender();
    bool StopSender();
    void OnSent(int action);
    void OnSentAction(int action);
    static LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsBare(int style) const {
        return style >= 0 && static_cast<size_t>(style) < bareStyles.size() && bareStyles[static_cast<size_t>(style)];
    }
    // True when some message ends at the list's height limit.
    bool AtHeightLimit() const;
    // So much stored that every re-layout would take long: time for a new control.
    bool Overgrown() const {
        return control->messages.size() > 40 || totalItems - giantItems > 60000 || giantItems > 80000 ||
               totalBody > 250000;
    }
    void Restyle(Random& r);
    void ScrollBar(Random& r);
    void PressKey(Random& r);
    void Wheel(Random& r);
    void MouseSequence(Random& r);
    POINT RandomPoint(Random& r);
    // What the scroll bar makes of a position the control sets.
    int ScrollBarClamp(int position);
    int ScrollRangeMax();
    void ExpectScroll(int expected, const std::string& what);
    // Runs `action`, which may send WM_SIZE, and checks where the view is
    // left: a size change that lays the messages out again keeps the
    // message at the top of the view there, at the same fraction of its
    // height (or the same distance above it, in a separator), and keeps the
    // end of the list at the end; one that keeps the layout only clamps.
    template <typename Action>
    void ExpectSizeScroll(const std::string& what, Action action);
    // Runs `action` and compares the pictures it drew with the emoticons and
    // icons of the visible messages (one repaint), or with the animated
    // emoticons of the visible messages (a timer tick).
    template <typename Action>
    void ExpectPaint(const std::string& what, bool tick, Action action);
    // An append may shift the picture and paint only the new rows: what it
    // leaves must be what a whole repaint gives.
    template <typename Action>
    void ExpectAppendPaint(Action action);
    std::vector<PictureCall> ExpectedPictures(bool tick);
    void Relay(UINT message, WPARAM wParam, POINT p);

    int ClientW() const { return ClientWidth(); }
    int ClientH() const { return ClientHeight(); }

    Trail trail;
    // Every byte of every stored title, time and body.
    bool textBytes[256] = {};
    // "ABC" in each style's title font: the header line height.
    std::vector<int> headerHeights;
    // Each message's title height in its style's title font.
    std::vector<int> titleHeights;
    HDC measureDC = nullptr;
    int TextHeight(HFONT font, const std::string& text) {
        if (!measureDC) measureDC = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(measureDC, font);
        SIZE size = {0, 0};
        GetTextExtentPoint32A(measureDC, text.data(), static_cast<int>(text.size()), &size);
        SelectObject(measureDC, old);
        return size.cy;
    }
    // A title's height in `font`; -1 for a title in UTF-8 mode that is not
    // plain ASCII, which other fonts may help draw: CheckInvariants then
    // takes the control's measure, within what such fonts can add.
    int TitleHeight(HFONT font, const std::string& title) {
        if (utf8 && !std::all_of(title.begin(), title.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            return -1;
        return TextHeight(font, title);
    }
    int TitleHeightOf(size_t message) const {
        int height = titleHeights[message];
        return height >= 0 ? height : control->messages[message].titleHeight;
    }
    size_t totalItems = 0;
    size_t totalBody = 0;
    long live = 0;
    long steps = 0;
    long copies = 0;
    long added = 0;
    long hostileWords = 0;
    long recreated = 0;
    long picturesChecked = 0;
    int lastPick = -1;
    SelectionModel model;
    // Time spent per kind of step (LISTMSGS_STRESS_PROFILE=1).
    static constexpr int pickKinds = 11;
    double pickSeconds[pickKinds] = {};
    long pickCounts[pickKinds] = {};
    double checkSeconds = 0;
    double slowestSeconds = 0;
    long slowestStep = -1;
    std::string slowestAction;

    // Styles whose messages draw no glyph (their fonts may be huge).
    std::vector<bool> bareStyles;
    bool giantRegistered = false;
    // Bodies of this control now and then carry a run of giant emoticons.
    bool giantRuns = false;
    size_t giantItems = 0;
    long limitSteps = 0;
    long extremes = 0;

    // The encoding of this control: texts in the UTF-8 vocabulary, checks of
    // where words are cut and of the Unicode clipboard.
    bool utf8 = false;
    // Whether each message's body is valid UTF-8.
    std::vector<bool> bodyValid;
    // Picks each control's encoding, apart from the steps' own draws: an
    // ANSI control draws what it drew before there was a UTF-8 mode.
    std::mt19937_64 encodingPicker;
    // Picks the hostile texts that go into UTF-8 messages (HostileUtf8Word).
    Random hostilePicker{0};
    // Reads the list through its accessible objects from another thread.
    StressReader reader;
    // 0: either, by the seed; 1: every control ANSI; 2: every one UTF-8.
    int encodingMode = 0;
    long utf8Controls = 0;
    long wideAdds = 0;

    Sender sender;
    HWND receiver = nullptr;
    static Stress* receiving;
    // Set while a step waits for the sent message; the handler draws from
    // sendRandom, so that a seed still replays the same run.
    bool sendExpected = false;
    bool sentHandled = false;
    // False from the start of the handler to its end: the system swallows an
    // exception raised in a handler of a sent message (a crash in the
    // control), and the step would go on from a half-made change.
    bool sentFinished = true;
    Random* sendRandom = nullptr;
    long sends = 0;
};

Stress* Stress::receiving = nullptr;

void Stress::NewControl(Random& r) {
    if (control) {
        Destroy();
        if (ListMsgsLiveGdiObjects() != live)
            ADD_FAILURE() << trail.Describe() << "GDI objects after destroying a control: "
                          << ListMsgsLiveGdiObjects() << ", before it was made: " << live;
        ++recreated;
    }
    live = ListMsgsLiveGdiObjects();
    std::memset(textBytes, 0, sizeof textBytes);
    headerHeights.clear();
    titleHeights.clear();
    bareStyles.clear();
    totalItems = totalBody = giantItems = 0;
    giantRegistered = giantRuns = false;
    bodyValid.clear();
    utf8 = encodingMode == 2 || (encodingMode == 0 && (encodingPicker() & 1));

    Create(r.Int(100, 600), r.Int(50, 700));
    reader.Target(control->hwnd);
    if (control->TextEncoding() != CP_ACP)
        ADD_FAILURE() << trail.Describe() << "a new control is not in ANSI mode";
    if (utf8) {
        ++utf8Controls;
        if (control->SetTextEncoding(CP_UTF8) != 0 || control->TextEncoding() != CP_UTF8)
            ADD_FAILURE() << trail.Describe() << "SetTextEncoding(CP_UTF8) failed on an empty control";
        if (control->SetTextEncoding(1250) != -1 || control->TextEncoding() != CP_UTF8)
            ADD_FAILURE() << trail.Describe() << "SetTextEncoding(1250) did not fail, or changed the encoding";
        control->RegisterEmoticon(u8"uśmiech", DrawBox, 8, 3, 17, 17);
        control->RegisterEmoticon(u8"\U0001F642", DrawBox, 9, 2, 15, 21);
    }
    std::string extreme;
    int separator = r.Pick(std::vector<int>{0, 1, 1, 3});
    if (r.Percent(10)) {
        separator = r.Pick(extremeSeparators);
        extreme += ", separator " + std::to_string(separator);
    }
    control->SetSeparator(separator, 0x808080);
    control->linkCallback = CountLinkClick;
    control->RegisterEmoticon("smile", DrawBox, 0, 4, 19, 19);
    control->RegisterEmoticon("zero", DrawBox, 1, 0, 18, 18);   // no frames: a still picture
    control->RegisterEmoticon("wide", DrawBox, 2, 3, 700, 24);  // wider than most lines
    control->RegisterEmoticon("huge", DrawBox, 3, 2, 12000, 30);  // wider than any line
    control->RegisterEmoticon("tall", DrawBox, 4, 2, 20, 90);
    control->RegisterEmoticon("still", DrawBox, 5, 1, 16, 16);
    control->RegisterEmoticon("B", DrawBox, 6, 7, 10, 10);  // differs from the bold tag by case
    if (r.Percent(20)) {
        int w = r.Pick(std::vector<int>{INT_MAX, INT_MAX, 30000, 40, INT_MIN});
        int h = r.Pick(std::vector<int>{INT_MAX, INT_MAX, 30000, 12, INT_MIN});
        control->RegisterEmoticon("giant", DrawBox, 7, r.Int(0, 3), w, h);
        giantRegistered = true;
        giantRuns = control->emoticons["giant"].height >= 30000 && r.Percent(80);
        extreme += ", emoticon giant " + std::to_string(w) + "x" + std::to_string(h) +
                   (giantRuns ? " in runs" : "");
    }
    AddStyle(1, 3, 3);
    AddStyle(0, 0, 0);
    int framed = AddStyle(4, 8, 6);
    control->GetStyle(framed)->SetIcon(DrawBox, 1);
    control->GetStyle(framed)->SetMargins(1, 7, 12, 2);
    if (r.Percent(50)) {
        int big = AddStyle(2, 2, 1);
        LOGFONTA body = BodyLogFont();
        body.lfHeight = 30;
        control->GetStyle(big)->SetTextFonts(&body, 0x000080);
    }
    bareStyles.assign(control->styles.size(), false);
    if (r.Percent(10)) {
        int number = r.Int(0, static_cast<int>(control->styles.size()) - 1);
        extreme += ", style " + std::to_string(number) + ExtremeSizes(r, *control->GetStyle(number));
    }
    if (r.Percent(20)) {
        // Fonts as high as a host can ask; its messages draw no glyph.
        int bare = AddStyle(r.Int(0, 3), r.Int(0, 5), r.Int(0, 4));
        bareStyles.push_back(true);
        cMsgStyle& style = *control->GetStyle(bare);
        LOGFONTA title = TitleLogFont(), body = BodyLogFont(), time = TimeLogFont();
        title.lfHeight = r.Pick(extremeFontHeights);
        body.lfHeight = r.Pick(extremeFontHeights);
        // Wine ignores a huge width, so the time stamp stays cheap to draw.
        time.lfWidth = r.Pick(std::vector<int>{INT_MIN, INT_MAX, 0});
        style.SetTitleFont(&title, 0x000000);
        style.SetTextFonts(&body, 0x000000);
        style.SetTimeFont(&time, 0x505050);
        extreme += ", bare style " + std::to_string(bare) + " fonts " + std::to_string(title.lfHeight) + "/" +
                   std::to_string(body.lfHeight) + " time width " + std::to_string(time.lfWidth);
        if (r.Percent(40)) extreme += ExtremeSizes(r, style);
    }
    if (!extreme.empty()) ++extremes;
    for (cMsgStyle& style : control->styles)
        headerHeights.push_back(TextHeight(style.titleFont, "ABC"));
    trail.Note(std::string("new ") + (utf8 ? "UTF-8" : "ANSI") + " control " + std::to_string(ClientW()) + "x" +
               std::to_string(ClientH()) +
               ", separator " + std::to_string(control->separatorWidth) + ", " +
               std::to_string(control->styles.size()) + " styles" + extreme);
}

void Stress::AddRandomMessage(Random& r) {
    int style = r.Int(0, static_cast<int>(control->styles.size()) - 1);
    bool bare = IsBare(style);
    std::string title, body;
    bool clean = true, wide = false;
    if (utf8 && !bare) {
        clean = r.Percent(50);
        title = RandomUtf8Title(r, clean);
        body = RandomUtf8Body(r, clean);
        wide = r.Percent(20);
    } else {
        title = bare ? BareTitle(r) : RandomTitle(r);
        body = bare ? BareBody(r, giantRegistered) : RandomBody(r);
    }
    if (utf8 && !bare && hostilePicker.Percent(15)) {
        // At the start, at the end or after a space, so that no tag is cut.
        std::string word = HostileUtf8Word(hostilePicker, clean);
        size_t at = body.size();
        int where = hostilePicker.Int(0, 2);
        if (where == 0) at = 0;
        else if (where == 1) {
            size_t space = body.find(' ', static_cast<size_t>(hostilePicker.Int(0, static_cast<int>(body.size()))));
            if (space != std::string::npos) at = space + 1;
        }
        body.insert(at, word);
        ++hostileWords;
    }
    // Cheap to lay out and draw, so not counted against the caps on text.
    size_t giants = 0;
    // Past the limit more runs add nothing but time.
    if (giantRuns && r.Percent(50) && !AtHeightLimit()) {
        std::string run = GiantRun(r);
        giants = run.size() / 7;
        size_t at = r.Percent(50) ? 0 : body.size();
        body.insert(at, run);
    }
    // Through the wide call: UTF-16 of the same texts, now and then with a
    // lone surrogate or no title at all; the control keeps their UTF-8.
    std::wstring wideTitle, wideBody;
    bool noTitle = false;
    if (wide) {
        wideTitle = DecodeUtf8(title);
        wideBody = DecodeUtf8(body);
        if (r.Percent(30)) {
            size_t at = static_cast<size_t>(r.Int(0, static_cast<int>(wideBody.size())));
            wideBody.insert(at, 1, static_cast<wchar_t>(r.Int(0xD800, 0xDFFF)));
        }
        noTitle = r.Percent(5);
        title = noTitle ? "" : EncodeUtf8(wideTitle);
        body = EncodeUtf8(wideBody);
    }
    trail.Note(std::string(wide ? "AddMessageW" : "AddMessage") + "(\"" +
               Escaped(trail.whole ? title : title.substr(0, 40)) + "\", " +
               Shown(body, trail.whole ? std::string::npos : 48) + ", " + std::to_string(style) + ")" +
               (giants ? ", " + std::to_string(giants) + " giants" : ""));
    // The new message's title height is needed for the check of the repaint.
    titleHeights.push_back(TitleHeight(control->styles[static_cast<size_t>(style)].titleFont, title));
    ExpectAppendPaint([&] {
        if (wide) control->AddMessageW(noTitle ? nullptr : wideTitle.c_str(), wideBody.c_str(), style);
        else control->AddMessage(title.c_str(), body.c_str(), style);
    });
    ExpectScroll(ScrollBarClamp(control->totalHeight - ClientH()), "AddMessage");
    ++added;
    const cMsg& msg = control->messages.back();
    bodyValid.push_back(utf8 && IsValidUtf8(msg.body));
    if (wide) {
        ++wideAdds;
        if (msg.title != title || msg.body != CleanedBody(body))
            ADD_FAILURE() << trail.Describe() << "AddMessageW stored " << Shown(msg.title) << ", " << Shown(msg.body)
                          << " for the UTF-8 " << Shown(title) << ", " << Shown(body);
    }
    if (utf8 && control->messages.size() == 1) {
        // The encoding holds while the control has messages.
        if (control->SetTextEncoding(CP_ACP) != -1 || control->SetTextEncoding(CP_UTF8) != -1 ||
            control->TextEncoding() != CP_UTF8)
            ADD_FAILURE() << trail.Describe() << "SetTextEncoding did not fail with a message stored";
    }
    for (const std::string* text : {&msg.title, &msg.time, &msg.body})
        for (unsigned char c : *text) textBytes[c] = true;
    totalItems += msg.items.size();
    totalBody += msg.body.size() - giants * 7;
    giantItems += giants;
}

void Stress::AddWithMissingStyle(Random& r) {
    int style = r.Percent(50) ? static_cast<int>(control->styles.size()) : -1 - r.Int(0, 5);
    trail.Note("AddMessage with missing style " + std::to_string(style));
    size_t before = control->messages.size();
    int height = control->totalHeight;
    int position = ScrollPos();
    bool threw = false;
    try {
        control->AddMessage("x", "y", style);
    } catch (const std::out_of_range&) {
        threw = true;
    }
    EXPECT_TRUE(threw) << trail.Describe();
    EXPECT_EQ(control->messages.size(), before) << trail.Describe();
    EXPECT_EQ(control->totalHeight, height) << trail.Describe();
    EXPECT_EQ(ScrollPos(), position) << trail.Describe();
}

void Stress::ResizeRandomly(Random& r) {
    int width, height;
    int kind = r.Int(0, 9);
    if (kind < 3) width = r.Pick(std::vector<int>{0, 1, 10, 10000, 20000, 32767});
    else if (kind < 7) width = r.Int(0, 1200);
    else width = r.Int(150, 500);
    kind = r.Int(0, 19);
    if (kind < 2) height = 0;
    else if (kind < 4) height = r.Int(1, 30);
    else if (kind < 5) height = r.Pick(std::vector<int>{20000, 32767});
    else height = r.Int(0, 900);
    RECT area = {0, 0, width, height};
    if (r.Percent(20)) OffsetRect(&area, r.Int(-50, 50), r.Int(-50, 50));
    MoveTo(area, "Move");
}

void Stress::MoveTo(const RECT& area, const std::string& why) {
    trail.Note(why + " " + std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top));
    ExpectSizeScroll(why, [&] { control->Move(&area); });
}

// Changes a style and lays everything out again, as a size change would.
void Stress::Restyle(Random& r) {
    int number = r.Int(0, static_cast<int>(control->styles.size()) - 1);
    cMsgStyle* style = control->GetStyle(static_cast<unsigned>(number));
    int what = r.Int(0, 11);
    std::string action = "restyle " + std::to_string(number) + ": ";
    switch (what) {
        case 0: {
            int l = r.Int(0, 20), t = r.Int(0, 20), rr = r.Int(0, 20), b = r.Int(0, 20);
            style->SetMargins(l, t, rr, b);
            action += "margins " + std::to_string(l) + "," + std::to_string(t) + "," +
                      std::to_string(rr) + "," + std::to_string(b);
            break;
        }
        case 1: {
            int gap = r.Int(0, 12);
            style->SetGap(gap);
            action += "gap " + std::to_string(gap);
            break;
        }
        case 2: {
            int frame = r.Int(0, 6);
            style->SetFrame(frame, 0x202020);
            action += "frame " + std::to_string(frame);
            break;
        }
        case 3: {
            LOGFONTA font = TitleLogFont();
            font.lfHeight = r.Pick(std::vector<int>{0, 1, 8, 15, 40});
            style->SetTitleFont(&font, 0x000000);
            action += "title font " + std::to_string(font.lfHeight);
            break;
        }
        case 4: {
            LOGFONTA font = BodyLogFont();
            font.lfHeight = r.Pick(std::vector<int>{0, 1, 9, 13, 36});
            if (r.Percent(20)) std::strcpy(font.lfFaceName, "NoSuchFaceAnywhere");
            style->SetTextFonts(&font, 0x000000);
            action += "body fonts " + std::to_string(font.lfHeight);
            break;
        }
        case 6: {
            int width = r.Pick(std::vector<int>{0, 1, 2, 5});
            control->SetSeparator(width, 0x404040);
            action += "separator " + std::to_string(width);
            break;
        }
        case 7: {
            control->SetBackgroundColor(static_cast<COLORREF>(r.Int(0, 0xFFFFFF)));
            style->SetBackground(static_cast<COLORREF>(r.Int(0, 0xFFFFFF)));
            action += "background colours";
            break;
        }
        case 8: {
            if (control->styles.size() >= 8) break;
            int added = AddStyle(r.Int(0, 5), r.Int(0, 10), r.Int(0, 8));
            bareStyles.resize(control->styles.size(), false);
            bool bare = r.Percent(20);
            bareStyles[static_cast<size_t>(added)] = bare;
            headerHeights.push_back(TextHeight(control->styles[static_cast<size_t>(added)].titleFont, "ABC"));
            action += std::string(bare ? "a new bare style " : "a new style ") + std::to_string(added);
            break;
        }
        case 10: {
            ++extremes;
            if (r.Percent(30)) {
                int width = r.Pick(extremeSeparators);
                control->SetSeparator(width, 0x404040);
                action += "separator " + std::to_string(width);
            } else {
                action += "sizes" + ExtremeSizes(r, *style);
            }
            break;
        }
        case 11: {
            ++extremes;
            int kind = r.Int(0, 3);
            if (kind == 0) {
                // Kept as the first entry when already registered.
                int w = r.Pick(std::vector<int>{INT_MAX, 30000, INT_MIN, 25});
                int h = r.Pick(std::vector<int>{INT_MAX, 30000, INT_MIN, 25});
                control->RegisterEmoticon("giant", DrawBox, 7, r.Int(0, 3), w, h);
                giantRegistered = true;
                action += "emoticon giant " + std::to_string(w) + "x" + std::to_string(h);
            } else if (IsBare(number)) {
                LOGFONTA font = kind == 1 ? TitleLogFont() : BodyLogFont();
                font.lfHeight = r.Pick(extremeFontHeights);
                font.lfWidth = r.Percent(30) ? r.Pick(std::vector<int>{INT_MIN, INT_MAX}) : 0;
                if (kind == 1) style->SetTitleFont(&font, 0x000000);
                else style->SetTextFonts(&font, 0x000000);
                action += std::string(kind == 1 ? "title" : "body") + " font height " +
                          std::to_string(font.lfHeight) + " width " + std::to_string(font.lfWidth);
            } else {
                // Glyphs of this style are drawn: only the width, which Wine
                // does not honour at that size, goes to the extreme.
                LOGFONTA font = kind == 1 ? TitleLogFont() : kind == 2 ? BodyLogFont() : TimeLogFont();
                font.lfWidth = r.Pick(std::vector<int>{INT_MIN, INT_MAX, -32767, 32767});
                if (kind == 1) style->SetTitleFont(&font, 0x000000);
                else if (kind == 2) style->SetTextFonts(&font, 0x000000);
                else style->SetTimeFont(&font, 0x505050);
                action += std::string(kind == 1 ? "title" : kind == 2 ? "body" : "time") + " font width " +
                          std::to_string(font.lfWidth);
            }
            break;
        }
        case 9: {
            // Registered after messages that name it: they keep it as text;
            // a name registered again keeps its first entry.
            std::string name = "late" + std::to_string(r.Int(0, 3));
            int frames = r.Int(0, 5), w = r.Int(0, 60), h = r.Int(0, 60);
            control->RegisterEmoticon(name, DrawBox, 10, frames, w, h);
            action += "emoticon " + name + " " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                      std::to_string(frames) + " frames";
            break;
        }
        default: {
            LOGFONTA font = TimeLogFont();
            font.lfHeight = r.Pick(std::vector<int>{0, 5, 10, 25});
            style->SetTimeFont(&font, 0x505050);
            action += "time font " + std::to_string(font.lfHeight);
            break;
        }
    }
    headerHeights[static_cast<size_t>(number)] = TextHeight(style->titleFont, "ABC");
    for (size_t i = 0; i < control->messages.size(); ++i)
        if (control->messages[i].style == number)
            titleHeights[i] = TitleHeight(style->titleFont, control->messages[i].title);
    trail.Note(action + ", then WM_SIZE at the same size");
    ExpectSizeScroll("WM_SIZE after a style change", [&] {
        SendMessageA(control->hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientW(), ClientH()));
    });
    totalItems = 0;
    for (const cMsg& msg : control->messages) totalItems += msg.items.size();
}

void Stress::StartSender() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ReceiverProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = receiverClass;
        registered = RegisterClassExA(&windowClass) != 0;
    }
    // Hidden, on this (the GUI) thread: what is sent to it runs here.
    receiver = CreateWindowExA(0, receiverClass, "receiver", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(receiver, nullptr);
    receiving = this;
    sender.Start(receiver);
}

bool Stress::StopSender() {
    sendExpected = false;
    sendRandom = nullptr;
    bool stopped = sender.Stop(2.0);
    if (receiver) DestroyWindow(receiver);
    receiver = nullptr;
    receiving = nullptr;
    return stopped;
}

LRESULT CALLBACK Stress::ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP && message < WM_APP + 4) {
        if (receiving) receiving->OnSent(static_cast<int>(message - WM_APP));
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs on the GUI thread when it next pumps; may change anything.
void Stress::OnSent(int action) {
    sentHandled = true;
    sentFinished = false;
    OnSentAction(action);
    sentFinished = true;
}

void Stress::OnSentAction(int action) {
    if (!sendExpected || !sendRandom || !control) {
        trail.Note("a sent message came when no step waited for it");
        return;
    }
    sendExpected = false;
    Random& r = *sendRandom;
    switch (action) {
        case 0: {
            // Mostly a few: fifty appends cost half a second here.
            int count = r.SpreadLength(50);
            trail.Note("the sent message adds " + std::to_string(count) + " messages");
            for (int i = 0; i < count && !Overgrown() && !::testing::Test::HasFailure(); ++i) AddRandomMessage(r);
            break;
        }
        case 1: {
            auto size = [&](int most) {
                return r.Percent(30) ? r.Pick(std::vector<int>{0, 1, 32767}) : r.Int(0, most);
            };
            int width = size(1200), height = size(900);
            MoveTo(RECT{0, 0, width, height}, "the sent message resizes: Move");
            break;
        }
        case 2: {
            int position = r.Percent(20) ? r.Pick(std::vector<int>{INT_MIN, -1, 0, INT_MAX, control->totalHeight})
                                         : r.Int(0, std::max(0, control->totalHeight));
            trail.Note("the sent message scrolls: ScrollTo " + std::to_string(position));
            int requested = std::min(std::max(position, 0), ScrollRangeMax());
            ExpectPaint("ScrollTo", false, [&] { control->ScrollTo(position); });
            ExpectScroll(ScrollBarClamp(requested), "ScrollTo");
            break;
        }
        default:
            trail.Note("the sent message restyles");
            Restyle(r);
            break;
    }
}

void Stress::SendDuringRelayout(Random& r) {
    static const char* const actions[] = {"add messages", "resize", "scroll", "restyle"};
    if (!sender.Running()) {
        ADD_FAILURE() << trail.Describe() << "no sending thread";
        return;
    }
    // What the reader sends would be taken for the second thread's send.
    if (reader.Running() && !reader.Pause(5.0, PumpMessages)) {
        ADD_FAILURE() << trail.Describe() << "the reading thread did not come to a pause in 5 s";
        return;
    }
    struct Resume {
        StressReader& reader;
        ~Resume() { reader.Resume(); }
    } resume{reader};
    // Another request right after the first returns: SendMessage from one
    // thread cannot queue two.
    int rounds = r.Percent(25) ? r.Int(2, 3) : 1;
    for (int round = 0; round < rounds && !Overgrown(); ++round) {
        // The pass must have messages to walk while the send waits.
        if (control->messages.empty()) AddRandomMessage(r);
        if (HasFailure()) return;
        int action = r.Int(0, 3);
        // A new client width, so that the size change lays every message out
        // (a window narrower than its scroll bar may keep its client width).
        int nonClient = GetSystemMetrics(SM_CXVSCROLL);
        int width = r.Percent(10) ? r.Pick(std::vector<int>{0, 1, 20000, 32767}) : r.Int(0, 1200);
        if (std::max(0, width - nonClient) == ClientW()) width = width > 32000 ? width - 40 : width + 40;
        int height = r.Percent(10) ? r.Pick(std::vector<int>{0, 1, 32767}) : r.Int(0, 900);
        trail.Note(std::string("the second thread sends \"") + actions[action] + "\"; Move " + std::to_string(width) +
                   "x" + std::to_string(height) + " while it waits");
        ++sends;
        sentHandled = false;
        sendExpected = true;
        sendRandom = &r;
        sender.Request(WM_APP + static_cast<UINT>(action), 0, 0);
        if (!WaitForIncomingSend(2.0)) {
            ADD_FAILURE() << trail.Describe()
                          << "the message sent from the second thread did not reach this thread in 2 s";
            sendExpected = false;
            sender.PumpUntilDone(2.0);
            return;
        }
        if (sentHandled) {
            ADD_FAILURE() << trail.Describe() << "the sent message ran before anything pumped";
            return;
        }
        const unsigned passes = control->Parts().store.LayoutPasses();
        const int widthBefore = ClientW();
        RECT area = {0, 0, width, height};
        bool early = false;
        ExpectSizeScroll("Move while a send waits", [&] {
            control->Move(&area);
            early = sentHandled;
        });
        if (early) {
            ADD_FAILURE() << trail.Describe()
                          << "the message sent from the second thread was handled inside Move, during the re-layout";
        } else if (ClientW() != widthBefore && control->Parts().store.LayoutPasses() == passes) {
            ADD_FAILURE() << trail.Describe() << "Move to a new width (client " << ClientW() << ") laid nothing out";
        }
        if (!sender.PumpUntilDone(2.0)) {
            ADD_FAILURE() << trail.Describe() << "the send from the second thread did not return in 2 s of pumping";
            return;
        }
        sendRandom = nullptr;
        if (!sentHandled) ADD_FAILURE() << trail.Describe() << "SendMessage returned, yet the handler never ran";
        else if (!sentFinished)
            ADD_FAILURE() << trail.Describe()
                          << "the handler of the sent message stopped halfway: an exception (a crash) in it was "
                             "swallowed by the system";
        if (HasFailure()) return;
        if (round + 1 < rounds) {
            std::string problem = CheckInvariants();
            if (!problem.empty()) {
                ADD_FAILURE() << trail.Describe() << problem;
                return;
            }
        }
    }
}

bool Stress::AtHeightLimit() const {
    for (const cMsg& msg : control->messages)
        if (static_cast<long long>(msg.top) + msg.height >= ListMsgsLimits::maxListHeight) return true;
    return false;
}

void Stress::ScrollBar(Random& r) {
    int code = r.Percent(5) ? r.Int(9, 40) : r.Int(SB_LINEUP, SB_ENDSCROLL);
    int position = 0;
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        int kind = r.Int(0, 3);
        if (kind == 0) position = r.Int(0, 65535);
        else if (kind == 1) position = r.Int(0, std::max(0, control->totalHeight)) & 0xFFFF;
        else if (kind == 2) position = r.Pick(std::vector<int>{0, 1, 32767, 32768, 65535});
        else position = (ScrollPos() + r.Int(-500, 500)) & 0xFFFF;
    }
    trail.Note("WM_VSCROLL " + std::to_string(code) + " pos " + std::to_string(position));
    int p = ScrollPos(), m = ScrollRangeMax(), page = ClientH();
    int requested = p;
    bool known = true;
    switch (code) {
        case SB_LINEUP: requested = p - 50; break;
        case SB_LINEDOWN: requested = p + 50; break;
        case SB_PAGEUP: requested = p - page; break;
        case SB_PAGEDOWN: requested = p + page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // Past 16 bits the control may widen the field; below it is exact.
            requested = position;
            known = m <= 0xFFFF;
            break;
        case SB_TOP: requested = 0; break;
        case SB_BOTTOM: requested = m; break;
        default: break;
    }
    requested = std::min(std::max(requested, 0), m);
    ExpectPaint("WM_VSCROLL", false,
                [&] { SendMessageA(control->hwnd, WM_VSCROLL, MAKEWPARAM(code, position), 0); });
    if (known) ExpectScroll(ScrollBarClamp(requested), "WM_VSCROLL " + std::to_string(code));
}

void Stress::PressKey(Random& r) {
    static const std::vector<WPARAM> keys = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN,
                                             VK_LEFT,  VK_RIGHT, 'C',   'A',     VK_RETURN, VK_SPACE};
    WPARAM key = r.Pick(keys);
    bool ctrl = r.Percent(30);
    trail.Note(std::string("OnKeyDown ") + std::to_string(key) + (ctrl ? " with Ctrl" : ""));
    if (key == 'C' && ctrl) {
        std::string problem = CheckCopy(r, true);
        EXPECT_EQ(problem, "") << trail.Describe();
        return;
    }
    SetCtrlDown(ctrl);
    if (key == 'C') {
        // Without Ctrl the C key does nothing at all, the clipboard included.
        std::string sentinel = "untouched " + std::to_string(steps);
        PutClipboardText(parent, sentinel);
        int before = ScrollPos();
        ExpectPaint("the C key", false, [&] {
            control->OnKeyDown(key, 0);
            // The key draws nothing: draw once to compare with one repaint.
            control->RedrawBackBuffer();
        });
        ExpectScroll(before, "the C key");
        std::string text;
        ReadClipboardText(parent, text);
        EXPECT_EQ(text, sentinel) << trail.Describe();
    } else {
        int p = ScrollPos(), m = ScrollRangeMax(), page = ClientH();
        int requested = p;
        switch (key) {
            case VK_PRIOR: requested = p - page; break;
            case VK_NEXT: requested = p + page; break;
            case VK_END: requested = m; break;
            case VK_HOME: requested = 0; break;
            case VK_UP: requested = p - 50; break;
            case VK_DOWN: requested = p + 50; break;
            default: break;
        }
        requested = std::min(std::max(requested, 0), m);
        ExpectPaint("OnKeyDown", false, [&] { control->OnKeyDown(key, 0); });
        ExpectScroll(ScrollBarClamp(requested), "OnKeyDown " + std::to_string(key));
    }
    SetCtrlDown(false);
}

void Stress::Wheel(Random& r) {
    int distance = r.Pick(std::vector<int>{0, 120, -120, 1, -1, 240, -240, 32767, -32768});
    trail.Note("ScrollByWheel " + std::to_string(distance));
    int p = ScrollPos(), m = ScrollRangeMax();
    int requested = std::min(std::max(distance > 0 ? p - 50 : p + 50, 0), m);
    ExpectPaint("ScrollByWheel", false, [&] { control->ScrollByWheel(distance); });
    ExpectScroll(ScrollBarClamp(requested), "ScrollByWheel");
}

int Stress::ScrollRangeMax() {
    int low = 0, high = 0;
    GetScrollRange(control->hwnd, SB_VERT, &low, &high);
    return high;
}

int Stress::ScrollBarClamp(int position) {
    int highest = std::max(0, control->totalHeight - std::max(1, ClientH()));
    return std::max(0, std::min(position, highest));
}

template <typename Action>
void Stress::ExpectSizeScroll(const std::string& what, Action action) {
    const cListMsgs& c = *control;
    const int n = static_cast<int>(c.messages.size());
    const unsigned sizes = c.Parts().store.SizeChanges(), passes = c.Parts().store.LayoutPasses();
    const int laidOut = c.Parts().store.LaidOutWidth();
    const bool inputsChanged = c.Parts().store.LayoutInputsChanged(), complete = c.Parts().store.LayoutComplete();
    const int before = ScrollPos();
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(c.hwnd, SB_VERT, &info);
    // The view shows the end of the list when its last row is the list's
    // last one; a list that fits its view is at its top, not its end.
    const long long list = static_cast<long long>(info.nMax) + 1, view = ClientH();
    const long long last = view <= 0 && list > 0 ? list - 1 : list - view;
    const bool atEnd = last >= 0 && before >= last;
    // The first message that reaches the top of the view, as it stands now.
    int index = 0;
    while (index < n - 1 && static_cast<long long>(c.messages[static_cast<size_t>(index)].top) +
                                    c.messages[static_cast<size_t>(index)].height < before)
        ++index;
    int gap = 0;
    double fraction = 0;
    if (n > 0) {
        const cMsg& msg = c.messages[static_cast<size_t>(index)];
        if (before < msg.top) gap = before - msg.top;
        else if (msg.height > 0) fraction = static_cast<double>(before - msg.top) / msg.height;
    }

    action();

    const bool sized = c.Parts().store.SizeChanges() != sizes;
    const bool relaid = sized && !(ClientW() == laidOut && !inputsChanged && complete);
    if (relaid != (c.Parts().store.LayoutPasses() != passes)) {
        ADD_FAILURE() << trail.Describe() << what << (relaid ? " laid nothing out" : " laid the messages out")
                      << " (client width " << ClientW() << ", laid out for " << laidOut << ", inputs "
                      << (inputsChanged ? "changed" : "kept") << ")";
        return;
    }
    int expected = ScrollBarClamp(before);
    if (relaid && n > 0 && static_cast<int>(c.messages.size()) > index) {
        long long position = static_cast<long long>(c.totalHeight) - ClientH();
        if (!atEnd) {
            const cMsg& msg = c.messages[static_cast<size_t>(index)];
            position = gap < 0 ? static_cast<long long>(msg.top) + gap
                               : msg.top + static_cast<long long>(fraction * msg.height + 0.5);
        }
        expected = ScrollBarClamp(ListMsgsLimits::Clamp(position, 0, ListMsgsLimits::maxListHeight));
    }
    ExpectScroll(expected, what + (relaid ? (atEnd ? " (at the end)" : " (message " + std::to_string(index) + ")")
                                          : std::string()));
}

void Stress::ExpectScroll(int expected, const std::string& what) {
    int position = ScrollPos();
    if (position != expected)
        ADD_FAILURE() << trail.Describe() << what << " left the scroll position at " << position
                      << ", expected " << expected << " (totalHeight " << control->totalHeight
                      << ", client height " << ClientH() << ")";
}

std::vector<PictureCall> Stress::ExpectedPictures(bool tick) {
    std::vector<PictureCall> calls;
    const cListMsgs& c = *control;
    if (!c.hwnd || !c.backBuffer) return calls;
    const int p = ScrollPos();
    // A repaint paints the messages that meet the back buffer's rows (it is
    // the screen's size at most), or every one in view when a message may
    // draw outside its box; a tick animates those that meet the rows.
    bool outside = c.separatorWidth < 0 || c.totalHeight >= ListMsgsLimits::maxListHeight;
    for (const cMsgStyle& style : c.styles)
        outside = outside || style.gap < 0 || style.margins.left < 0 || style.margins.top < 0 ||
                  style.margins.right < 0 || style.margins.bottom < 0 ||
                  TextHeight(style.timeFont, "ABC") > TextHeight(style.titleFont, "ABC");
    const int rows = std::min(ClientH(), c.Parts().view.BackBufferHeight());
    const int band = !tick && outside ? ClientH() : rows;
    for (size_t i = 0; i < c.messages.size(); ++i) {
        const cMsg& msg = c.messages[i];
        int bottom = msg.top + msg.height;
        bool visible = (p <= msg.top && msg.top <= p + band) || (p <= bottom && bottom <= p + band) ||
                       (msg.top <= p && p + band <= bottom);
        if (!visible) continue;
        const int yOffset = msg.top - p;
        const cMsgStyle& style = c.styles[static_cast<size_t>(msg.style)];
        if (!tick && style.iconProc) {
            int x = style.margins.left + style.frameWidth;
            int y = yOffset + style.margins.top + style.frameWidth + TitleHeightOf(i) + style.gap;
            calls.push_back({{x, y, x + 16, y + 16}, static_cast<unsigned>(style.iconPicture), 0});
        }
        for (const cMsgItem& item : msg.items) {
            if (item.kind != ItemKind::Emoticon || !item.emoticon) continue;
            const cEmoticon& e = *item.emoticon;
            if (tick && e.frameCount <= 1) continue;
            int x = msg.bodyRect.left + item.x;
            int y = yOffset + msg.bodyRect.top + item.y;
            unsigned frame = tick ? c.animationTick % e.frameCount : e.currentFrame;
            calls.push_back({{x, y, x + e.width, y + e.height}, static_cast<unsigned>(e.pictureIndex), frame});
        }
    }
    return calls;
}

template <typename Action>
void Stress::ExpectPaint(const std::string& what, bool tick, Action action) {
    std::vector<PictureCall> calls;
    recordedPictures = &calls;
    action();
    recordedPictures = nullptr;
    std::vector<PictureCall> expected = ExpectedPictures(tick);
    picturesChecked += static_cast<long>(expected.size());
    size_t same = 0;
    while (same < calls.size() && same < expected.size() &&
           EqualRect(&calls[same].rect, &expected[same].rect) &&
           calls[same].picture == expected[same].picture && calls[same].frame == expected[same].frame)
        ++same;
    if (same == calls.size() && same == expected.size()) return;
    std::ostringstream out;
    out << what << " drew " << calls.size() << " pictures, expected " << expected.size()
        << "; the first difference at call " << same << ": ";
    auto show = [&](const std::vector<PictureCall>& v) {
        if (same >= v.size()) return std::string("none");
        const PictureCall& call = v[same];
        return "picture " + std::to_string(call.picture) + " frame " + std::to_string(call.frame) +
               " at " + std::to_string(call.rect.left) + "," + std::to_string(call.rect.top) + "," +
               std::to_string(call.rect.right) + "," + std::to_string(call.rect.bottom);
    };
    out << show(calls) << ", expected " << show(expected);
    ADD_FAILURE() << trail.Describe() << out.str();
}

template <typename Action>
void Stress::ExpectAppendPaint(Action action) {
    std::vector<PictureCall> calls;
    recordedPictures = &calls;
    action();
    recordedPictures = nullptr;
    std::vector<DWORD> appended = BackBufferPixels(*control);
    std::vector<PictureCall> expected = ExpectedPictures(false);
    picturesChecked += static_cast<long>(calls.size());
    std::vector<DWORD> whole = WholeRepaintPixels(*control);
    if (appended == whole) return;
    size_t at = 0;
    while (at < appended.size() && at < whole.size() && appended[at] == whole[at]) ++at;
    // The pixels are the rows the back buffer covers.
    int w = std::max(std::min(ClientW(), control->Parts().view.BackBufferWidth()), 1);
    // Which message stands at that row, to tell a band left out from a
    // message drawn outside its own box.
    const int row = static_cast<int>(at / static_cast<size_t>(w));
    const int msgAt = ModelMessageAt(*control, ScrollPos() + row);
    ADD_FAILURE() << trail.Describe() << "AddMessage left a picture unlike a whole repaint, first at x "
                  << at % w << ", y " << row << " (" << calls.size() << " pictures drawn, "
                  << expected.size() << " in view; scroll " << ScrollPos() << ", client " << ClientW() << "x"
                  << ClientH() << ", back buffer " << control->Parts().view.BackBufferWidth() << "x"
                  << control->Parts().view.BackBufferHeight() << ", message " << msgAt << " there)";
}

POINT Stress::RandomPoint(Random& r) {
    const int p = ScrollPos();
    const int w = ClientW(), h = ClientH();
    const int n = static_cast<int>(control->messages.size());
    int kind = r.Int(0, 9);
    if (n > 0 && kind < 6) {
        // On or around an element of a message, mostly of a visible one.
        int m = r.Int(0, n - 1);
        if (r.Percent(70)) {
            std::vector<int> visible;
            for (int i = 0; i < n; ++i)
                if (control->messages[i].IntersectsBand(p, h)) visible.push_back(i);
            if (!visible.empty()) m = r.Pick(visible);
        }
        const cMsg& msg = control->messages[static_cast<size_t>(m)];
        const cMsgItem& item = msg.items[static_cast<size_t>(r.Int(0, msg.ItemCount() - 1))];
        int x = msg.bodyRect.left + item.x + r.Int(-2, std::max(0, item.cx) + 2);
        // Past the height limit a cut message's items may stand further down
        // than an int reaches from its top.
        long long y = static_cast<long long>(msg.top) + msg.bodyRect.top + item.y +
                      r.Int(-2, std::max(0, item.cy) + 2) - p;
        if (r.Percent(15)) x = r.Pick(std::vector<int>{0, msg.bodyRect.left - 1, msg.bodyRect.right + 1, w + 5});
        return {x, static_cast<LONG>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, y)))};
    }
    if (n > 0 && kind < 8) {
        // Between messages, on the edges of one, above the first, below the last.
        const cMsg& msg = control->messages[static_cast<size_t>(r.Int(0, n - 1))];
        int y = r.Pick(std::vector<int>{msg.top - 1, msg.top, msg.top + msg.height,
                                        msg.top + msg.height + 1,
                                        msg.top + msg.height + control->separatorWidth,
                                        -1, control->totalHeight + 1});
        return {r.Int(-5, w + 5), y - p};
    }
    if (kind == 8) return {r.Int(0, std::max(0, w)), r.Int(0, std::max(0, h))};
    // Outside the window, negative ones included.
    return {r.Pick(std::vector<int>{-32768, -1000, -1, w, w + 1, 32767, r.Int(-100, w + 100)}),
            r.Pick(std::vector<int>{-32768, -1000, -1, h, h + 1, 32767, r.Int(-100, h + 100)})};
}

void Stress::Relay(UINT message, WPARAM wParam, POINT p) {
    if (::testing::Test::HasFailure()) return;
    static const char* const names[] = {"move", "down", "up", "dblclk"};
    int which = message == WM_MOUSEMOVE ? 0 : message == WM_LBUTTONDOWN ? 1 : message == WM_LBUTTONUP ? 2 : 3;
    int x = std::max(-32768, std::min(32767, static_cast<int>(p.x)));
    int y = std::max(-32768, std::min(32767, static_cast<int>(p.y)));
    int scroll = ScrollPos();
    trail.Note(std::string("mouse ") + names[which] + " " + std::to_string(x) + "," +
               std::to_string(y) + " (scroll " + std::to_string(scroll) + ")");
    const cListMsgs& c = *control;
    int contentY = y + scroll;
    switch (which) {
        case 0: model.Move(c, x, contentY); break;
        case 1: model.Press(c, x, contentY); break;
        case 2: model.Release(c, x, contentY); break;
        default: model.DoubleClick(c, x, contentY); break;
    }
    SendMessageA(control->hwnd, message, wParam, PointParam(x, y));
    std::string differences = model.Compare(c, linkClicks);
    if (!differences.empty()) {
        ADD_FAILURE() << trail.Describe() << "after the mouse " << names[which] << ": " << differences;
        return;
    }
    if (which == 0 && !c.messages.empty()) {
        int m = ModelMessageAt(c, contentY);
        bool overLink = m >= 0 && ModelLinkAt(c.messages[static_cast<size_t>(m)], x,
                                              contentY - c.messages[static_cast<size_t>(m)].top) >= 0;
        HCURSOR expected = LoadCursorA(nullptr, overLink ? IDC_HAND : IDC_IBEAM);
        HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(control->hwnd, GCLP_HCURSOR));
        if (cursor != expected)
            ADD_FAILURE() << trail.Describe() << "the cursor after a move is not the "
                          << (overLink ? "hand" : "text beam");
    }
}

void Stress::MouseSequence(Random& r) {
    model.Load(*control, linkClicks);
    int events = r.Int(1, 8);
    for (int e = 0; e < events; ++e) {
        int kind = r.Int(0, 99);
        POINT p = RandomPoint(r);
        if (kind < 20) {
            Relay(WM_LBUTTONDOWN, MK_LBUTTON, p);
        } else if (kind < 65) {
            Relay(WM_MOUSEMOVE, r.Percent(80) ? MK_LBUTTON : 0, p);
        } else if (kind < 85) {
            Relay(WM_LBUTTONUP, 0, p);
        } else if (kind < 93) {
            // A double click as the system delivers it.
            Relay(WM_LBUTTONDOWN, MK_LBUTTON, p);
            Relay(WM_LBUTTONUP, 0, p);
            Relay(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
            Relay(WM_LBUTTONUP, 0, p);
        } else {
            Relay(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
        }
        if (::testing::Test::HasFailure()) return;
        std::string problem = CheckInvariants();
        if (!problem.empty()) {
            ADD_FAILURE() << trail.Describe() << problem;
            return;
        }
    }
}

// Copies (CopySelection, or Ctrl+C through OnKeyDown) and compares the
// clipboard with the selection's text; with nothing selected the clipboard
// keeps what it had.
std::string Stress::CheckCopy(Random& r, bool byKey) {
    std::string sentinel = "sentinel " + std::to_string(steps) + " " + std::to_string(r.Int(0, 999));
    if (!PutClipboardText(parent, sentinel)) return "the test could not put text on the clipboard";
    bool nothing = control->selLastMsg == -1;
    std::string expected;
    control->GetSelectedText(expected);
    if (byKey) {
        SetCtrlDown(true);
        control->OnKeyDown('C', 0);
        SetCtrlDown(false);
    } else {
        control->CopySelection();
    }
    ++copies;
    std::string got;
    if (!utf8) {
        ReadClipboardText(parent, got);
        std::string want = nothing ? sentinel : WithCrLf(expected);
        if (got != want)
            return "clipboard after copying holds " + Shown(got, 200) + ", expected " + Shown(want, 200);
    } else {
        // The copy text as UTF-16, and the same in the ANSI code page.
        std::wstring wantWide = nothing ? AnsiToWide(sentinel) : DecodeUtf8(WithCrLf(expected));
        std::wstring gotWide;
        ReadClipboardUnicode(parent, gotWide);
        if (gotWide != wantWide)
            return "CF_UNICODETEXT after copying holds " + ShownWide(gotWide, 200) + ", expected " +
                   ShownWide(wantWide, 200) + " (the UTF-8 " + Shown(WithCrLf(expected), 200) + ")";
        std::wstring selected;
        control->GetSelectedTextW(selected);
        std::wstring selectedCrLf;
        for (wchar_t c : selected) {
            if (c == L'\n') selectedCrLf += L'\r';
            selectedCrLf += c;
        }
        if (!nothing && selectedCrLf != gotWide)
            return "CF_UNICODETEXT holds " + ShownWide(gotWide, 200) + ", GetSelectedTextW gives " +
                   ShownWide(selectedCrLf, 200);
        ReadClipboardText(parent, got);
        std::string want = nothing ? sentinel : WideToAnsi(wantWide);
        if (got != want)
            return "CF_TEXT after copying holds " + Shown(got, 200) + ", expected " + Shown(want, 200);
    }
    if (!nothing) {
        std::string html;
        if (!ReadClipboardHtml(parent, html)) return "no HTML Format on the clipboard after copying";
        std::string problem = HtmlProblem(html);
        if (!problem.empty()) return "the HTML Format block: " + problem + ": " + Shown(html, 300);
    }
    return "";
}

std::string Stress::CheckInvariants() {
    std::ostringstream fail;
    cListMsgs& c = *control;
    const int n = static_cast<int>(c.messages.size());
    const int s = c.separatorWidth;
    const int W = ClientW();
    const int H = ClientH();

    // With a negative separator tops need not grow, and the searches over
    // them must not assume they do.
    if (n > 0 && s >= 0 && !c.Parts().store.LayoutComplete())
        return "the last layout stopped early although no WM_SIZE was waiting";
    if (n > 0 && s < 0 && c.Parts().store.LayoutComplete()) return "layoutComplete with separator " + std::to_string(s);
    if (n == 0 && !c.Parts().store.LayoutComplete()) return "layoutComplete false with no messages";

    // What the control stored must lie in the ranges it promises.
    const long long limit = ListMsgsLimits::maxListHeight;
    if (s < -ListMsgsLimits::maxDistance || s > ListMsgsLimits::maxDistance)
        return "separator " + std::to_string(s) + " outside the limits";
    for (const cMsgStyle& style : c.styles) {
        const int values[] = {style.margins.left, style.margins.top, style.margins.right, style.margins.bottom,
                              style.gap};
        for (int v : values)
            if (v < -ListMsgsLimits::maxDistance || v > ListMsgsLimits::maxDistance)
                return "style " + std::to_string(style.number) + " keeps a margin or gap of " + std::to_string(v);
        if (style.frameWidth < 0 || style.frameWidth > ListMsgsLimits::maxSize)
            return "style " + std::to_string(style.number) + " keeps a frame of " + std::to_string(style.frameWidth);
    }

    std::set<const cEmoticon*> registered;
    for (auto& entry : c.emoticons) {
        registered.insert(&entry.second);
        const cEmoticon& e = entry.second;
        if (e.width < 0 || e.width > ListMsgsLimits::maxSize || e.height < 0 || e.height > ListMsgsLimits::maxSize)
            return "emoticon " + entry.first + " keeps a size of " + std::to_string(e.width) + "x" +
                   std::to_string(e.height);
    }

    for (int i = 0; i < n; ++i) {
        const cMsg& msg = c.messages[static_cast<size_t>(i)];
        fail << "message " << i << " (" << Shown(msg.body) << ", style " << msg.style << "): ";
        if (msg.index != i) return fail.str() + "index " + std::to_string(msg.index);
        // Tops follow each other exactly until the limit, which holds every
        // top and bottom.
        long long expectedTop = 0;
        if (i > 0) {
            const cMsg& previous = c.messages[static_cast<size_t>(i - 1)];
            expectedTop = std::max(0LL, std::min(limit, static_cast<long long>(previous.top) + previous.height + s));
        }
        if (msg.top != expectedTop)
            return fail.str() + "top " + std::to_string(msg.top) + ", expected " + std::to_string(expectedTop);
        const long long bottom = static_cast<long long>(msg.top) + msg.height;
        if (msg.height < 0 || bottom > limit)
            return fail.str() + "height " + std::to_string(msg.height) + " at top " + std::to_string(msg.top) +
                   " passes the limit " + std::to_string(limit);
        // Cut short there: its body may be shorter than its items reach.
        const bool cut = bottom == limit;

        const cMsgStyle& style = c.styles[static_cast<size_t>(msg.style)];
        const int L = style.margins.left, T = style.margins.top, R = style.margins.right,
                  B = style.margins.bottom, F = style.frameWidth, G = style.gap;
        const int Wa = W - L - R - 2 * F - 2 * G - 16;
        const int Hh = headerHeights[static_cast<size_t>(msg.style)];
        // The title as the style's title font measures it now (the Title
        // item keeps the size it had when the message was parsed).
        const int Ht = TitleHeightOf(static_cast<size_t>(i));
        const bool ownTitleHeight = titleHeights[static_cast<size_t>(i)] < 0;
        if (ownTitleHeight && (Ht < Hh || Ht > 2 * Hh + 4))
            return fail.str() + "title " + Shown(msg.title) + " measured " + std::to_string(Ht) +
                   " high in a font " + std::to_string(Hh) + " high";
        // A title that other fonts help draw may be taller than the font's
        // own line: the body starts below it and must still hold every item.
        const long long Hb = static_cast<long long>(msg.height) -
                             (static_cast<long long>(T) + B + 2LL * F + G + (ownTitleHeight ? Ht : Hh));
        if (!cut && Hb < 16)
            return fail.str() + "height " + std::to_string(msg.height) + " leaves a body of " + std::to_string(Hb);

        const int count = msg.ItemCount();
        if (count < 2) return fail.str() + "fewer than two items";
        if (msg.items[0].kind != ItemKind::Title) return fail.str() + "item 0 is not the Title";
        if (msg.items[1].kind != ItemKind::Time) return fail.str() + "item 1 is not the Time";
        RECT expectedBody = {L + F + 2 * G + 16, T + F + Ht + G, W - F - R, msg.height - F - B};
        // A cut message keeps the body of the height it was laid out for,
        // which is at most the limit.
        RECT body = msg.bodyRect;
        if (cut && body.bottom >= expectedBody.bottom && body.bottom <= limit - F - B)
            body.bottom = expectedBody.bottom;
        if (!EqualRect(&body, &expectedBody)) {
            fail << "bodyRect " << msg.bodyRect.left << "," << msg.bodyRect.top << ","
                 << msg.bodyRect.right << "," << msg.bodyRect.bottom << ", expected "
                 << expectedBody.left << "," << expectedBody.top << "," << expectedBody.right << ","
                 << expectedBody.bottom
                 << (cut ? " (at most " + std::to_string(limit - F - B) + " at the bottom)" : "");
            return fail.str();
        }

        const int bodyLength = static_cast<int>(msg.body.size());
        int pieceStart = -1, pieceEnd = -1;  // span covered by the pieces just before
        for (int j = 2; j < count; ++j) {
            const cMsgItem& item = msg.items[static_cast<size_t>(j)];
            auto where = [&]() {
                return fail.str() + "item " + std::to_string(j) + " of " + std::to_string(count) +
                       " (kind " + std::to_string(item.kind) + ", x " + std::to_string(item.x) +
                       " y " + std::to_string(item.y) + " cx " + std::to_string(item.cx) + " cy " +
                       std::to_string(item.cy) + ", text " + std::to_string(item.textStart) + "+" +
                       std::to_string(item.textLength) + ", Wa " + std::to_string(Wa) + ")" +
                       (item.HasTextSpan() && item.textStart >= 0 && item.textStart < bodyLength
                            ? " " + Shown(msg.body.substr(static_cast<size_t>(item.textStart),
                                                          static_cast<size_t>(std::max(0, item.textLength))),
                                          40)
                            : std::string()) +
                       ": ";
            };
            switch (item.kind) {
                case ItemKind::Text: case ItemKind::Emoticon: case ItemKind::LineBreak:
                case ItemKind::Hidden: case ItemKind::Piece: case ItemKind::Link:
                    break;
                default:
                    return where() + "a header or unknown kind among the body items";
            }
            if (item.HasTextSpan()) {
                if (item.textStart < 0 || item.textLength < 1 || item.textStart > bodyLength ||
                    item.textLength > bodyLength - item.textStart)
                    return where() + "text span outside the body of " + std::to_string(bodyLength);
            }
            bool placed = item.kind == ItemKind::Text || item.kind == ItemKind::Link ||
                          item.kind == ItemKind::Piece || item.kind == ItemKind::Emoticon;
            if (placed) {
                if (item.x < 0 || item.y < 0) return where() + "placed left of or above the body";
                // A piece of one character (UTF-8: one grapheme) may be
                // wider than the line.
                bool excused = (item.kind == ItemKind::Piece &&
                                (item.textLength == 1 ||
                                 (utf8 && OneGrapheme(msg.body, static_cast<size_t>(item.textStart),
                                                      static_cast<size_t>(item.textStart + item.textLength))))) ||
                               (item.kind == ItemKind::Emoticon && item.cx > Wa);
                if (!excused && item.x + item.cx > Wa) return where() + "ends past the line width";
                if (!cut && item.y + item.cy > Hb)
                    return where() + "ends below the body height " + std::to_string(Hb);
                // Lines are centred after their y is kept at the limit: half
                // a line further at most.
                if (cut && item.y > limit + ListMsgsLimits::maxDistance)
                    return where() + "stands far below the height limit";
            }
            if (item.kind == ItemKind::Emoticon) {
                if (!registered.count(item.emoticon)) return where() + "points at no registry entry";
                if (item.cx != item.emoticon->width + 1 || item.cy != item.emoticon->height)
                    return where() + "size differs from its entry";
            }
            // Pieces stand right before the hidden run they cover, in order.
            if (item.kind == ItemKind::Piece) {
                if (utf8) {
                    // Cut between code points (whole maximal pieces of what
                    // is no UTF-8), and in valid UTF-8 between graphemes.
                    const size_t from = static_cast<size_t>(item.textStart), to = from + item.textLength;
                    if (InsideUtf8Unit(msg.body, from) || InsideUtf8Unit(msg.body, to))
                        return where() + "piece cut inside a UTF-8 sequence: " +
                               Shown(msg.body.substr(from > 3 ? from - 3 : 0, item.textLength + 6));
                    std::string cut = pieceStart >= 0 && bodyValid[static_cast<size_t>(i)]
                                          ? GraphemeCutProblem(msg.body, from)
                                          : "";
                    if (!cut.empty())
                        return where() + "piece cut " + cut + ": " +
                               Shown(msg.body.substr(from > 8 ? from - 8 : 0, 16));
                }
                if (pieceStart < 0) {
                    pieceStart = item.textStart;
                } else if (item.textStart != pieceEnd) {
                    return where() + "piece does not follow the one before it";
                }
                pieceEnd = item.textStart + item.textLength;
            } else {
                if (pieceStart >= 0) {
                    if (item.kind != ItemKind::Hidden || item.textStart != pieceStart ||
                        item.textStart + item.textLength != pieceEnd)
                        return where() + "pieces are not followed by the hidden run they cover";
                } else if (item.kind == ItemKind::Hidden && msg.body[static_cast<size_t>(item.textStart)] != ' ') {
                    return where() + "hidden without pieces, yet not a run of spaces";
                }
                pieceStart = pieceEnd = -1;
            }
        }
        if (pieceStart >= 0) return fail.str() + "pieces at the end of the items";

        bool none = msg.selFirst == -1 && msg.selLast == -1;
        bool range = msg.selFirst >= 0 && msg.selFirst <= msg.selLast && msg.selLast < count;
        if (!none && !range)
            return fail.str() + "selection " + std::to_string(msg.selFirst) + ".." +
                   std::to_string(msg.selLast) + " with " + std::to_string(count) + " items";
        fail.str("");
    }
    long long total = n == 0 ? 0 : static_cast<long long>(c.messages.back().top) + c.messages.back().height;
    if (c.totalHeight != total)
        return "totalHeight " + std::to_string(c.totalHeight) + ", expected " + std::to_string(total);

    for (int index : {c.selFirstMsg, c.selLastMsg, c.dragFirstMsg, c.dragLastMsg, c.pressedLinkMsg})
        if (index < -1 || index >= n)
            return "a message index of the selection is " + std::to_string(index) + " with " +
                   std::to_string(n) + " messages";

    int p = ScrollPos();
    int highest = std::max(0, c.totalHeight - std::max(1, H));
    if (p < 0 || p > highest)
        return "scroll position " + std::to_string(p) + " outside 0.." + std::to_string(highest);

    std::string text;
    int result = c.GetSelectedText(text);
    if (result != (n == 0 ? 1 : 0)) return "GetSelectedText returned " + std::to_string(result);
    {
        std::wstring wide;
        int wideResult = c.GetSelectedTextW(wide);
        std::wstring expected = utf8 ? DecodeUtf8(text) : AnsiToWide(text);
        if (wideResult != result || wide != expected)
            return "GetSelectedTextW returned " + std::to_string(wideResult) + " and " + ShownWide(wide, 120) +
                   ", expected " + ShownWide(expected, 120) + " for " + Shown(text, 120);
    }
    for (unsigned char ch : text)
        if (!textBytes[ch] && ch != '\r' && ch != '\n' && ch != ' ')
            return "the selection's text " + Shown(text, 120) + " holds a byte that no message has: " +
                   std::to_string(ch);
    size_t bound = 0;
    bool known = true;
    std::string modelText, part;
    for (int i = std::max(0, c.selFirstMsg); i <= std::min(c.selLastMsg, n - 1); ++i) {
        const cMsg& msg = c.messages[static_cast<size_t>(i)];
        bound += msg.title.size() + msg.time.size() + msg.body.size() + 4;
        std::string own;
        msg.GetSelectedText(own);
        if (ModelMessageText(msg, part)) {
            if (own != part)
                return "message " + std::to_string(i) + " copies " + Shown(own, 120) + ", expected " +
                       Shown(part, 120) + " (range " + std::to_string(msg.selFirst) + ".." +
                       std::to_string(msg.selLast) + ")";
        } else {
            known = false;
            // Left open where the range ends on an emoticon or a line break;
            // still the body part must be one stretch of the body.
            std::string rest = own;
            if (msg.selFirst == 0 && rest.compare(0, msg.title.size() + 1, msg.title + ' ') == 0)
                rest.erase(0, msg.title.size() + 1);
            if (msg.selFirst <= 1 && 1 <= msg.selLast && rest.compare(0, msg.time.size() + 1, msg.time + '\n') == 0)
                rest.erase(0, msg.time.size() + 1);
            if (msg.selLast == msg.ItemCount() - 1 && !rest.empty() && rest.back() == '\n') rest.pop_back();
            if (!rest.empty() && msg.body.find(rest) == std::string::npos)
                return "message " + std::to_string(i) + " copies " + Shown(own, 120) +
                       ", which is no stretch of its body";
            part = own;
        }
        modelText += part + '\n';
    }
    while (!modelText.empty() && modelText.back() == '\n') modelText.pop_back();
    if (known && text != modelText)
        return "the selection's text is " + Shown(text, 120) + ", expected " + Shown(modelText, 120);
    if (text.size() > bound)
        return "the selection's text is " + std::to_string(text.size()) +
               " bytes, more than its messages hold (" + std::to_string(bound) + ")";
    return "";
}

void Stress::Step(Random& r) {
    if (Overgrown() || r.Int(0, 2999) == 0) {
        NewControl(r);
        return;
    }
    int pick = r.Int(0, 999);
    lastPick = pick;
    if (pick < 130) {
        AddRandomMessage(r);
    } else if (pick < 132) {
        AddWithMissingStyle(r);
    } else if (pick < 200) {
        ResizeRandomly(r);
    } else if (pick < 210) {
        Restyle(r);
    } else if (pick < 320) {
        ScrollBar(r);
    } else if (pick < 390) {
        PressKey(r);
    } else if (pick < 440) {
        Wheel(r);
    } else if (pick < 800) {
        MouseSequence(r);
    } else if (pick < 830) {
        std::string problem = CheckCopy(r, false);
        trail.Note("CopySelection");
        EXPECT_EQ(problem, "") << trail.Describe();
    } else if (pick < 900) {
        trail.Note("OnTimer");
        bool direct = r.Percent(50);
        ExpectPaint("OnTimer", true, [&] {
            if (direct)
                control->OnTimer();
            else
                SendMessageA(control->hwnd, WM_TIMER, 0, 0);
        });
    } else if (pick < 925) {
        trail.Note("PumpMessages");
        PumpMessages();
    } else if (pick < 940) {
        SendDuringRelayout(r);
    } else if (pick < 960) {
        trail.Note("RedrawBackBuffer, ScrollToBottom");
        ExpectPaint("RedrawBackBuffer", false, [&] { control->RedrawBackBuffer(); });
        if (r.Percent(50)) {
            ExpectPaint("ScrollToBottom", false, [&] { control->ScrollToBottom(); });
            ExpectScroll(ScrollBarClamp(control->totalHeight - ClientH()), "ScrollToBottom");
        }
        bool bottom = control->IsScrolledToBottom();
        // A client of height 0 is at its end one short of totalHeight.
        int end = control->totalHeight - ClientH();
        if (ClientH() <= 0 && control->totalHeight > 0) end = control->totalHeight - 1;
        if (bottom != (ScrollPos() == end))
            ADD_FAILURE() << trail.Describe() << "IsScrolledToBottom says " << bottom;
    } else {
        // Several messages in a row, as a host replaying a log.
        int burst = r.Int(2, 6);
        for (int i = 0; i < burst && !HasFailure(); ++i) AddRandomMessage(r);
    }
}

TEST_F(Stress, RandomStepsKeepEveryInvariant) {
    std::string seedText = Env("LISTMSGS_STRESS_SEED");
    std::string stepsText = Env("LISTMSGS_STRESS_STEPS");
    std::string secondsText = Env("LISTMSGS_STRESS_SECONDS");
    uint64_t seed = seedText.empty() ? 1 : std::strtoull(seedText.c_str(), nullptr, 0);
    long maxSteps = stepsText.empty() ? -1 : std::strtol(stepsText.c_str(), nullptr, 0);
    double seconds = !secondsText.empty() ? std::strtod(secondsText.c_str(), nullptr)
                                          : (stepsText.empty() ? 15.0 : 0.0);
    trail.seed = seed;
    trail.trace = Env("LISTMSGS_STRESS_TRACE") == "1" || Env("LISTMSGS_STRESS_TRACE") == "2";
    trail.whole = Env("LISTMSGS_STRESS_TRACE") == "2";
    std::string encoding = Env("LISTMSGS_STRESS_ENCODING");
    if (encoding == "ansi") encodingMode = 1;
    else if (encoding == "utf8") encodingMode = 2;
    else if (!encoding.empty() && encoding != "mixed") FAIL() << "LISTMSGS_STRESS_ENCODING is ansi, utf8 or mixed";
    if (encodingMode != 0) trail.replayEnv = " LISTMSGS_STRESS_ENCODING=" + encoding;
    encodingPicker.seed(seed ^ 0x5555AAAA5555AAAAULL);
    hostilePicker = Random(seed ^ 0x3C3C3C3CA5A5A5A5ULL);
    activeTrail = &trail;
    std::signal(SIGABRT, OnAbort);
    SetUnhandledExceptionFilter(OnCrash);
    std::printf("stress seed %llu, %s steps, time limit %s\n", static_cast<unsigned long long>(seed),
                maxSteps < 0 ? "unbounded" : std::to_string(maxSteps).c_str(),
                seconds > 0 ? (std::to_string(seconds) + " s").c_str() : "none");
    std::fflush(stdout);

    Random r(seed);
    auto start = std::chrono::steady_clock::now();
    StartSender();
    // In the multithreaded apartment the reader gets the list's own object,
    // not a proxy; in one of its own, a proxy.
    // LISTMSGS_STRESS_READER=0 leaves it out (to tell its effects apart).
    if (Env("LISTMSGS_STRESS_READER") != "0") reader.Start(seed ^ 0x0F0F0F0F0F0F0F0FULL, (seed & 1) == 0);
    NewControl(r);
    for (steps = 0; maxSteps < 0 || steps < maxSteps; ++steps) {
        trail.step = steps;
        // Every step: one in a UTF-8 control may take a second.
        if (seconds > 0) {
            std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            if (spent.count() > seconds) break;
        }
        auto before = std::chrono::steady_clock::now();
        lastPick = -1;
        Step(r);
        auto between = std::chrono::steady_clock::now();
        if (HasFailure()) break;
        std::string problem = CheckInvariants();
        checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - between).count();
        {
            // The ranges of Step's picks and the kind each one counts as.
            static const int bounds[] = {130, 132, 200, 210, 320, 390, 440, 800, 830, 925, 940, 1000};
            static const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9};
            int kind = 9;
            for (size_t k = 0; k < sizeof bounds / sizeof bounds[0]; ++k)
                if (lastPick >= 0 && lastPick < bounds[k]) { kind = kinds[k]; break; }
            const double spentOnStep = std::chrono::duration<double>(between - before).count();
            pickSeconds[kind] += spentOnStep;
            ++pickCounts[kind];
            if (spentOnStep > slowestSeconds) {
                slowestSeconds = spentOnStep;
                slowestStep = steps;
                slowestAction = trail.recent.empty() ? "" : trail.recent.back();
            }
        }
        if (AtHeightLimit()) ++limitSteps;
        if (!problem.empty()) {
            ADD_FAILURE() << trail.Describe() << problem;
            break;
        }
        if (steps % 100000 == 99999) {
            std::printf("  %ld steps\n", steps + 1);
            std::fflush(stdout);
        }
    }
    if (!StopSender()) ADD_FAILURE() << trail.Describe() << "the sending thread did not end in 2 s";
    if (!reader.Stop(5.0, PumpMessages)) ADD_FAILURE() << trail.Describe() << "the reading thread did not end in 5 s";
    if (reader.Odd() != 0)
        ADD_FAILURE() << trail.Describe() << reader.Odd() << " calls of the reading thread failed oddly; the first: "
                      << reader.FirstOdd();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("stress seed %llu: %ld steps in %.1f s; %ld messages added (%ld wide), %ld copies, %ld controls "
                "(%ld UTF-8), %ld link clicks, %ld pictures, %ld sends, %ld extreme sizes, %ld steps at the "
                "height limit, %ld hostile words, %ld calls of a reader (%ld disconnected)\n",
                static_cast<unsigned long long>(seed), steps, spent.count(), added, wideAdds, copies,
                recreated + 1, utf8Controls, linkClicks, picturesChecked, sends, extremes, limitSteps,
                hostileWords, reader.Calls(), reader.Disconnected());
    if (Env("LISTMSGS_STRESS_PROFILE") == "1") {
        static const char* const kinds[pickKinds] = {"add", "missing style", "resize", "restyle", "scroll bar",
                                                     "key", "wheel", "mouse", "copy", "other", "send"};
        for (int k = 0; k < pickKinds; ++k)
            std::printf("  %-14s %7ld steps %8.2f s\n", kinds[k], pickCounts[k], pickSeconds[k]);
        std::printf("  %-14s %7ld       %8.2f s\n", "checks", steps, checkSeconds);
        std::printf("  slowest step %ld, %.2f s, ending with %s\n", slowestStep, slowestSeconds,
                    Shown(slowestAction, 300).c_str());
    }
    std::fflush(stdout);
    Destroy();
    EXPECT_EQ(ListMsgsLiveGdiObjects(), live) << trail.Describe();
    activeTrail = nullptr;
}
