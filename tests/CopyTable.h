// Tables of copies: messages written in UTF-8 and added in either of the
// control's encodings, selections given by places named by the text they
// stand at, and what GetSelectedText, GetSelectedTextW and the clipboard's
// CF_TEXT, CF_UNICODETEXT and HTML Format then hold.
#pragma once

#include <windows.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Fixture.h"

namespace copytable {

enum class Encoding { Ansi, Utf8 };

inline const char* Name(Encoding e) { return e == Encoding::Ansi ? "Ansi" : "Utf8"; }

inline std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

inline std::string ToCodePage(UINT codePage, const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// UTF-8 text in the control's encoding.
inline std::string InEncoding(Encoding e, const std::string& utf8) {
    return e == Encoding::Utf8 ? utf8 : ToCodePage(CP_ACP, FromUtf8(utf8));
}

template <class String>
String WithCrLfs(const String& text) {
    String out;
    for (auto c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What the clipboard holds in `format` up to its NUL; "<none>" without it.
inline std::string ClipboardBytes(UINT format) {
    if (!OpenClipboard(nullptr)) return "<not opened>";
    std::string bytes = "<none>";
    if (HANDLE data = GetClipboardData(format)) {
        if (const char* memory = static_cast<const char*>(GlobalLock(data))) {
            bytes.assign(memory, strnlen(memory, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

inline std::wstring ClipboardWide() {
    if (!OpenClipboard(nullptr)) return L"<not opened>";
    std::wstring text = L"<none>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* memory = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(memory, wcsnlen(memory, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The fragment of the clipboard's HTML Format, between its two marks.
inline std::string ClipboardHtmlFragment() {
    const std::string block = ClipboardBytes(RegisterClipboardFormatA("HTML Format"));
    const std::string start = "<!--StartFragment-->", end = "<!--EndFragment-->";
    const size_t from = block.find(start), to = block.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return "<no fragment> " + block;
    return block.substr(from + start.size(), to - from - start.size());
}

// A place named by what stands there: before the title, before the time
// stamp, before or after the first `text` of the body (written in UTF-8),
// or the body's end.
struct Place {
    enum Kind { Title, Time, Before, After, End } kind;
    const char* text;
};
inline Place AtTitle() { return {Place::Title, ""}; }
inline Place AtTime() { return {Place::Time, ""}; }
inline Place Before(const char* text) { return {Place::Before, text}; }
inline Place After(const char* text) { return {Place::After, text}; }
inline Place AtEnd() { return {Place::End, ""}; }

struct Message {
    const char* title;
    const char* body;
};

// A message with every kind of markup, and a word wider than a narrow line.
const Message styled = {"Ala", u8"to <b>gruby</b> tekst <smile> i <a http://przyklad.pl>odnośnik</a>"};
const char* const longWord = u8"toJestJakaśStrasznieDługaWiadomość koniec";

// Case tables print their names, not their bytes.
inline void PrintTo(Encoding e, std::ostream* out) { *out << Name(e); }

// What messages m of a case are replaced by in its expected texts: "{Tm}"
// by message m's time stamp.
inline std::string WithTimes(std::string text, const cListMsgs& control) {
    for (size_t m = 0; m < control.messages.size() && m < 10; ++m) {
        const std::string mark = "{T" + std::to_string(m) + "}";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), control.messages[m].time);
    }
    return text;
}

// A control set up as the copy tests want it: a demo-like style, the
// "smile" emoticon, the encoding chosen before the first message.
class CopyTableTest : public ControlTest {
public:
    using ControlTest::control;
    using ControlTest::Msg;
    using ControlTest::Resize;

    void Start(Encoding e) {
        encoding = e;
        if (e == Encoding::Utf8) {
            ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        }
        style = AddStyle();
        control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
        ASSERT_TRUE(PutClipboardText(parent, "earlier clipboard text"));
    }
    void Add(const std::vector<Message>& messages) {
        for (const Message& m : messages)
            ASSERT_EQ(control->AddMessageW(FromUtf8(m.title).c_str(), FromUtf8(m.body).c_str(), style), 0);
    }
    ListMsgsPosition Position(int m, const Place& p) {
        const std::string& body = Msg(m).body;
        switch (p.kind) {
            case Place::Title: return {m, MsgPlace::Title};
            case Place::Time: return {m, MsgPlace::Time};
            case Place::End: return {m, static_cast<int>(body.size())};
            default: break;
        }
        const std::string text = InEncoding(encoding, p.text);
        const size_t at = body.find(text);
        EXPECT_NE(at, std::string::npos) << "no \"" << p.text << "\" in message " << m;
        if (at == std::string::npos) return {m, 0};
        return {m, static_cast<int>(at + (p.kind == Place::After ? text.size() : 0))};
    }
    int Item(int m, const char* text) { return FindItem(Msg(m), InEncoding(encoding, text)); }

    // What each text format holds for `expectedUtf8` ("{Tm}" marks the time
    // stamps), checked against the control and the clipboard after a copy.
    void ExpectTexts(const std::string& expectedUtf8) {
        const std::wstring wide = FromUtf8(WithTimes(expectedUtf8, *control));
        const std::string narrow =
            encoding == Encoding::Utf8 ? WithTimes(expectedUtf8, *control) : ToCodePage(CP_ACP, wide);
        std::string text = "untouched";
        EXPECT_EQ(control->GetSelectedText(text), 0);
        EXPECT_EQ(text, narrow) << "GetSelectedText";
        std::wstring textW = L"untouched";
        EXPECT_EQ(control->GetSelectedTextW(textW), 0);
        EXPECT_TRUE(textW == wide) << "GetSelectedTextW: " << ToCodePage(CP_UTF8, textW);
        control->CopySelection();
        EXPECT_EQ(ClipboardBytes(CF_TEXT), WithCrLfs(ToCodePage(CP_ACP, wide))) << "CF_TEXT";
        const std::wstring clipboardWide = ClipboardWide();
        EXPECT_TRUE(clipboardWide == WithCrLfs(wide)) << "CF_UNICODETEXT: " << ToCodePage(CP_UTF8, clipboardWide);
    }

    Encoding encoding = Encoding::Ansi;
    int style = 0;
};

}  // namespace copytable
