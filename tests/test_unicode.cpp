// The UTF-8 mode: choosing it, wide entry points, invalid UTF-8, cutting
// words on grapheme boundaries, CJK wrapping, glyphs from fallback fonts,
// shaped Arabic, Latin text as in ANSI mode, and copying as UTF-16.
#include <usp10.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/TextEncoding.h"

namespace {

// The expected values of the later tests go through the decoder under test, so they hold only
// while the Utf8Decoding cases below do. Bytes that are not UTF-8 come back as U+FFFD here, not as
// an error.
std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    text::Utf8ToUtf16(utf8.data(), static_cast<int>(utf8.size()), out);
    return out;
}

// The client width at which a style leaves exactly `lineWidth` for a line.
int ClientWidthFor(const cMsgStyle& s, int lineWidth) {
    // The inverse of the width that Layout leaves for text, so it must change together with that
    // sum. With margins of 4 and 4, a frame of 1 and a gap of 2, a line of 100 needs 100 + 8 + 2 +
    // 4 + 16 = 130.
    return lineWidth + s.margins.left + s.margins.right + 2 * s.frameWidth + 2 * s.gap + 16;
}

// A canvas filled with `background`, drawing text transparently.
class Picture : public Canvas {
public:
    // The right and bottom edges of a RECT are exclusive, so {0, 0, width, height} covers every
    // pixel. FillRect paints at once, which lets the brush go right after it. Transparent mode
    // keeps the text calls from filling the character cells with the DC's own background colour.
    Picture(int width, int height, COLORREF background) : Canvas(nullptr, width, height) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all = {0, 0, width, height};
        FillRect(dc(), &all, brush);
        DeleteObject(brush);
        SetBkMode(dc(), TRANSPARENT);
    }
};

// What Uniscribe itself draws for `text` in `font`: the reference.
std::vector<DWORD> UniscribeDrawing(const std::wstring& text, HFONT font, COLORREF color,
                                    COLORREF background, int width, int height) {
    // If the analysis fails the result is bare background, which shows up as differing pixels in
    // the comparing test. The font stays the caller's: it is selected out again before the picture
    // goes.
    Picture picture(width, height, background);
    HGDIOBJ old = SelectObject(picture.dc(), font);
    SetTextColor(picture.dc(), color);
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    int n = static_cast<int>(text.size());
    // The glyph buffer is asked for with room to spare, as shaping can give more glyphs than
    // characters: 5 UTF-16 units ask for 26. The charset of -1 says that the string is UTF-16, and
    // SSA_FALLBACK lets Uniscribe take glyphs from other fonts.
    if (SUCCEEDED(ScriptStringAnalyse(picture.dc(), text.data(), n, 2 * n + 16, -1,
                                      SSA_GLYPHS | SSA_FALLBACK, 0, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &ssa))) {
        ScriptStringOut(ssa, 0, 0, 0, nullptr, 0, 0, FALSE);
        ScriptStringFree(&ssa);
    }
    SelectObject(picture.dc(), old);
    return picture.Pixels();
}

// What plain GDI draws: boxes for what the font lacks.
std::vector<DWORD> PlainDrawing(const std::wstring& text, HFONT font, COLORREF color, COLORREF background,
                                int width, int height) {
    // Same origin, size and colours as UniscribeDrawing, so the two results can be compared index
    // by index; only the text call differs.
    Picture picture(width, height, background);
    HGDIOBJ old = SelectObject(picture.dc(), font);
    SetTextColor(picture.dc(), color);
    ExtTextOutW(picture.dc(), 0, 0, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    SelectObject(picture.dc(), old);
    return picture.Pixels();
}

// Measures with the same flags as UniscribeDrawing, so sizes and pictures agree on the fonts
// chosen. A failed analysis gives {0, 0}, which no visible item matches.
SIZE UniscribeSize(const std::wstring& text, HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    int n = static_cast<int>(text.size());
    if (SUCCEEDED(ScriptStringAnalyse(dc, text.data(), n, 2 * n + 16, -1, SSA_GLYPHS | SSA_FALLBACK, 0,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, &ssa))) {
        // The SIZE belongs to the analysis, so it is copied out before ScriptStringFree.
        size = *ScriptString_pSize(ssa);
        ScriptStringFree(&ssa);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}

// The bracketed texts stand for the ways to fail, so a failed comparison shows which one it was.
// The handle stays the clipboard's: it is locked, copied and unlocked, but not freed.
std::wstring ClipboardUnicode(HWND owner) {
    std::wstring out = L"(no CF_UNICODETEXT)";
    if (!OpenClipboard(owner)) return L"(clipboard held)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            out = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

// Every failure gives an empty string, in which a search for some text then finds nothing.
std::string ClipboardHtml(HWND owner) {
    std::string out;
    // Registering a name that already exists returns the existing format number, so this yields
    // the same format as the one the control registered under that name.
    UINT format = RegisterClipboardFormatA("HTML Format");
    if (!OpenClipboard(owner)) return out;
    if (HANDLE data = GetClipboardData(format)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            out = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

class Utf8Test : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The encoding has to be set before the first message, since the control refuses to change
        // it later. A fatal failure here keeps the test body from running in the wrong mode.
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        style = AddStyle();
    }
    // The reference points into the control's own messages. The tests that keep it add no further
    // message while they use it.
    cMsg& Add(const std::string& title, const std::string& body) {
        EXPECT_EQ(0, control->AddMessage(title.c_str(), body.c_str(), style));
        return control->messages.back();
    }
    // The pieces a run was cut into, in order.
    static std::vector<const cMsgItem*> Pieces(const cMsg& msg) {
        // The pointers lead into msg.items, so they are good only until the next layout. The tests
        // collect them anew after every Layout call.
        std::vector<const cMsgItem*> pieces;
        for (const cMsgItem& item : msg.items)
            if (item.kind == ItemKind::Piece) pieces.push_back(&item);
        return pieces;
    }
    int style = 0;
};

// --- Choosing the encoding -------------------------------------------------

TEST(TextEncodingChoice, OnlyAnsiOrUtf8AndOnlyWhileEmpty) {
    RegisterTestClasses();
    HWND parent = MakeParentWindow(300, 200);
    cListMsgs control(parent, GetModuleHandleA(nullptr));
    control.postQuitOnDestroy = false;
    EXPECT_EQ(static_cast<UINT>(CP_ACP), control.TextEncoding());
    // 1252 is a real ANSI code page but is refused all the same: the mode is chosen by CP_ACP or
    // CP_UTF8. A refusal returns -1 and leaves the encoding as it was.
    EXPECT_EQ(-1, control.SetTextEncoding(1252));
    EXPECT_EQ(-1, control.SetTextEncoding(CP_UTF7));
    EXPECT_EQ(static_cast<UINT>(CP_ACP), control.TextEncoding());
    EXPECT_EQ(0, control.SetTextEncoding(CP_UTF8));
    EXPECT_EQ(static_cast<UINT>(CP_UTF8), control.TextEncoding());
    // While there is no message the mode may be switched back and forth as often as one likes.
    EXPECT_EQ(0, control.SetTextEncoding(CP_ACP));
    EXPECT_EQ(0, control.SetTextEncoding(CP_UTF8));
    control.AddStyle();
    ASSERT_EQ(0, control.AddMessage("a", "b", 0));
    // One message is enough to lock the choice, for its stored bytes are already in the chosen
    // encoding.
    EXPECT_EQ(-1, control.SetTextEncoding(CP_ACP));
    EXPECT_EQ(static_cast<UINT>(CP_UTF8), control.TextEncoding());
    DestroyWindow(parent);
}

// --- Conversions -----------------------------------------------------------

struct DecodeCase {
    // The bytes come from a literal without a length, so a case with a zero byte would end there.
    const char* what;
    std::string bytes;
    std::wstring expected;
};

TEST(Utf8Decoding, InvalidBytesBecomeOneReplacementPerMaximalPiece) {
    const wchar_t r = 0xFFFD;
    // A truncated but well-begun sequence counts once: E2 82 gives one U+FFFD. Where the second
    // byte cannot follow the first, each byte counts: E0 80 AF gives three, as 80 is not allowed
    // after E0. Literals are split where the next letter is a hex digit; "\xFFb" would be read as
    // one escape.
    const std::vector<DecodeCase> cases = {
        {"valid mix", u8"aż€😀", std::wstring(L"a\u017C\u20AC") + L"\xD83D\xDE00"},
        {"lone continuation", "\x80", {r}},
        {"byte FF", "a\xFF" "b", {L'a', r, L'b'}},
        {"truncated two-byte at the end", "a\xC3", {L'a', r}},
        {"truncated three-byte at the end", "\xE2\x82", {r}},
        {"truncated three-byte before ASCII", "\xE2\x82x", {r, L'x'}},
        {"truncated four-byte", "\xF0\x9F\x98" "A", {r, L'A'}},
        {"overlong two-byte", "\xC0\xAF", {r, r}},
        {"overlong three-byte", "\xE0\x80\xAF", {r, r, r}},
        {"encoded surrogate", "\xED\xA0\x80", {r, r, r}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}},
        {"lead bytes F5 and up", "\xF5\x80", {r, r}},
    };
    for (const DecodeCase& c : cases) {
        std::wstring out;
        std::vector<int> offsets;
        text::Utf8ToUtf16(c.bytes.data(), static_cast<int>(c.bytes.size()), out, &offsets);
        EXPECT_EQ(c.expected, out) << c.what;
        // There is one byte offset for each UTF-16 unit and one more for the end: "a\xC3" decodes
        // to 2 units and has 3 offsets, the last being 2. The assertion also makes sure that
        // back() has an element to return.
        ASSERT_EQ(out.size() + 1, offsets.size()) << c.what;
        EXPECT_EQ(static_cast<int>(c.bytes.size()), offsets.back()) << c.what;
        // Equal neighbours are allowed, so that both halves of a surrogate pair may point at the
        // same byte.
        for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LE(offsets[i - 1], offsets[i]) << c.what;
    }
}

TEST(Utf8Decoding, EncodingBackGivesTheSameBytesAndLoneSurrogatesBecomeReplacements) {
    const std::string text = u8"Zażółć Привіт Γειά שלום مرحبا 日本 👨‍👩‍👧 🇵🇱";
    std::wstring wide = Wide(text);
    EXPECT_EQ(text, text::Utf16ToUtf8(wide.data(), static_cast<int>(wide.size())));
    // The length passed below is 4, without the closing zero. D800 is followed by a letter and
    // DC00 has no high half before it, so each becomes EF BF BD on its own.
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0xDC00, 0};
    EXPECT_EQ(std::string("a\xEF\xBF\xBD" "b\xEF\xBF\xBD"), text::Utf16ToUtf8(lone, 4));
}

// --- Wide entry points -----------------------------------------------------

TEST_F(Utf8Test, AddMessageWRoundTripsThroughGetSelectedTextW) {
    const std::wstring title = L"\u041E\u043B\u0435\u043D\u0430";  // Олена
    const std::wstring body = L"Za\u017C\u00F3\u0142\u0107 \u0393\u03B5\u03B9\u03AC \u05E9\u05DC\u05D5\u05DD "
                              L"\u65E5\u672C \xD83D\xDC4D\xD83C\xDFFD";
    // The body mixes two-byte letters, right-to-left text, ideographs and an emoji with a skin
    // tone, so both pairs of surrogates have to survive the way to UTF-8 and back.
    ASSERT_EQ(0, control->AddMessageW(title.c_str(), body.c_str(), style));
    const cMsg& msg = Msg(0);
    EXPECT_EQ(text::Utf16ToUtf8(title.data(), static_cast<int>(title.size())), msg.title);
    EXPECT_EQ(text::Utf16ToUtf8(body.data(), static_cast<int>(body.size())), msg.body);
    control->SelectAll();
    std::wstring copied;
    ASSERT_EQ(0, control->GetSelectedTextW(copied));
    // The time is taken from the message, as the control sets it itself. Lines end in a bare \n
    // here; the clipboard test further down expects \r\n.
    EXPECT_EQ(title + L" " + Wide(msg.time) + L"\n" + body, copied);
    // Null pointers are accepted and stored as empty strings.
    ASSERT_EQ(0, control->AddMessageW(nullptr, nullptr, style));
    EXPECT_EQ("", Msg(1).title);
    EXPECT_EQ("", Msg(1).body);
}

TEST_F(ControlTest, AddMessageWInAnsiModeUsesTheSystemsBestFit) {
    int style = AddStyle();
    const std::wstring body = L"Za\u017C\u00F3\u0142\u0107 \u0393\u03B5\u03B9\u03AC \u65E5";
    ASSERT_EQ(0, control->AddMessageW(L"Ola", body.c_str(), style));
    // U+65E5 is not in a Central European code page. What replaces it is left to the system, so
    // the expected bytes come from the same conversion and are not spelled out.
    EXPECT_EQ(text::Utf16ToCodePage(CP_ACP, body.data(), static_cast<int>(body.size())), Msg(0).body);
    // The Polish letters are in the ANSI code page of the tests (1250).
    EXPECT_EQ(0, Msg(0).body.compare(0, 6, "Za\xBF\xF3\xB3\xE6"));
    control->SelectAll();
    std::wstring copied;
    ASSERT_EQ(0, control->GetSelectedTextW(copied));
    EXPECT_EQ(0u, copied.find(L"Ola ")) << "title first";
    // Only the Polish word is looked for, as the Greek and the ideograph need not survive a trip
    // through an ANSI code page.
    EXPECT_NE(std::wstring::npos, copied.find(L"Za\u017C\u00F3\u0142\u0107"));
}

// --- Invalid UTF-8 ---------------------------------------------------------

TEST_F(Utf8Test, InvalidUtf8IsLaidOutPaintedAndCopiedBackAsItsBytes) {
    // The bodies put bad bytes alone, at the end, inside tags and in a link target. The 300 E2
    // bytes form one word without a space: each is a lead byte followed by another, so it decodes
    // to 300 replacements and has to be cut at the narrow widths.
    const std::vector<std::string> bodies = {
        "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90",
        "abc\xC3",
        "\xE2\x82\xE2\x82\xE2\x82\xE2\x82\xE2\x82\xE2\x82\xE2\x82\xE2\x82\xE2\x82\xE2\x82",
        "over\xC0\xAF\xE0\x80\xAFlong \xED\xA0\x80\xED\xBF\xBFsurrogates \xF4\x90\x80\x80",
        "<b>\xF0\x9F\x98</b> <col ff0000>\xFF\xFE</col> <a \xC3>link\xC3</a> end",
        std::string(300, '\xE2'),
        "\xF0\x9F\x98\x80\xF0\x9F",
    };
    for (const std::string& body : bodies) Add("t\xC3", body);
    // Each width lays out all the messages again, and the store is checked before painting and
    // copying from it.
    for (int width : {40, 90, 300}) {
        Resize(width, 400);
        EXPECT_EQ("", StoreProblem(*control)) << width;
        EXPECT_EQ(0, control->RedrawBackBuffer());
        for (size_t m = 0; m < bodies.size(); ++m) {
            control->ClearSelection();
            // The selection is set by hand to cover one whole message, from its first item to its
            // last. Clearing comes first so that nothing stays selected from the message before.
            control->selFirstMsg = control->selLastMsg = static_cast<int>(m);
            Msg(static_cast<int>(m)).selFirst = 0;
            Msg(static_cast<int>(m)).selLast = Msg(static_cast<int>(m)).ItemCount() - 1;
            std::string copied;
            ASSERT_EQ(0, control->GetSelectedText(copied));
            // The narrow copy returns the stored bytes unchanged, broken sequences and tags
            // included. The wide copy is that same text decoded, so only there do replacements
            // appear.
            EXPECT_EQ("t\xC3 " + Msg(static_cast<int>(m)).time + "\n" + bodies[m], copied) << m;
            std::wstring wide;
            ASSERT_EQ(0, control->GetSelectedTextW(wide));
            EXPECT_EQ(Wide(copied), wide);
            EXPECT_NE(std::wstring::npos, wide.find(L'\xFFFD')) << m;
        }
    }
}

// --- Cutting words ---------------------------------------------------------

struct GraphemeWord {
    // Each entry is one character as a reader sees it, whatever number of code points and bytes it
    // takes.
    const char* what;
    std::vector<std::string> graphemes;
};

// Every piece of a cut word starts and ends where a grapheme does, the
// pieces cover the word in order, and a piece is wider than the line only
// when it is one grapheme.
TEST_F(Utf8Test, CutWordsSplitOnlyBetweenGraphemesAtEveryWidth) {
    const std::vector<GraphemeWord> words = {
        {"Polish", {u8"Z", u8"a", u8"ż", u8"ó", u8"ł", u8"ć", u8"g", u8"ę", u8"ś", u8"l", u8"ą", u8"j", u8"a",
                    u8"ź", u8"ń", u8"Ż", u8"Ó", u8"Ł", u8"Ć"}},
        {"Cyrillic", {u8"П", u8"р", u8"и", u8"в", u8"і", u8"т", u8"а", u8"н", u8"н", u8"я", u8"Ї", u8"ж",
                      u8"щ", u8"Ю", u8"ґ"}},
        {"CJK", {u8"日", u8"本", u8"語", u8"文", u8"章", u8"空", u8"白", u8"書", u8"中", u8"也", u8"是",
                 u8"这", u8"样", u8"写", u8"漢", u8"字", u8"한", u8"국", u8"어"}},
        {"combining marks", {u8"e\u0301", u8"a\u0308", u8"o\u0302\u0323", u8"n\u0303", u8"u\u0304\u0301",
                             u8"c\u030C", u8"i\u0307\u0301", u8"A\u030A"}},
        {"emoji sequences", {u8"👨‍👩‍👧‍👦", u8"👍🏽", u8"🇵🇱", u8"🇺🇦", u8"❤️", u8"1️⃣", u8"🏳️‍🌈",
                             u8"👩🏿‍💻", u8"😀", u8"🇯🇵"}},
    };
    for (const GraphemeWord& word : words) {
        std::string body;
        std::set<int> boundaries = {0};
        for (int repeat = 0; repeat < 3; ++repeat)
            for (const std::string& g : word.graphemes) {
                body += g;
                boundaries.insert(static_cast<int>(body.size()));
            }
        Add("w", body);
    }
    for (size_t m = 0; m < words.size(); ++m) {
        cMsg& msg = Msg(static_cast<int>(m));
        // The body's first item is element 2. Its text starts at byte 0 of the body, which lets
        // item offsets be compared directly with the boundaries built below.
        const int wordStart = msg.items[2].textStart;
        ASSERT_EQ(0, wordStart);
        std::set<int> boundaries = {0};
        int end = 0;
        // The running end is advanced and inserted in one step. For the combining marks, "e" with
        // an acute takes 3 bytes, "a" with a diaeresis 3 and "o" with two marks 5, so the set
        // begins 0, 3, 6, 11.
        for (int repeat = 0; repeat < 3; ++repeat)
            for (const std::string& g : words[m].graphemes) boundaries.insert(end += static_cast<int>(g.size()));
        // The sweep starts at 1 pixel, far too narrow for any of these characters, to show that
        // cutting still moves on by a grapheme at a time.
        for (int lineWidth = 1; lineWidth <= 300; ++lineWidth) {
            // Laying out the one message directly, at the top it already has, spares resizing the
            // window 300 times for each word.
            msg.Layout(ClientWidthFor(Style(style), lineWidth), msg.top);
            std::vector<const cMsgItem*> pieces = Pieces(msg);
            // A word that fits whole stays a Text item and has no pieces; then it only must not be
            // wider than the line.
            if (msg.items[2].kind == ItemKind::Text) {
                EXPECT_LE(msg.items[2].cx, lineWidth) << words[m].what;
                continue;
            }
            ASSERT_FALSE(pieces.empty()) << words[m].what << " at " << lineWidth;
            int at = 0;
            for (const cMsgItem* piece : pieces) {
                // Each piece must begin where the last one ended, so a gap, an overlap or a wrong
                // order fails here.
                EXPECT_EQ(at, piece->textStart) << words[m].what << " at " << lineWidth;
                EXPECT_TRUE(boundaries.count(piece->textStart)) << words[m].what << " at " << lineWidth;
                int pieceEnd = piece->textStart + piece->textLength;
                EXPECT_TRUE(boundaries.count(pieceEnd)) << words[m].what << " at " << lineWidth << ": "
                                                        << msg.body.substr(piece->textStart, piece->textLength);
                if (piece->cx > lineWidth) {
                    // upper_bound gives the first boundary after the piece's start. With
                    // boundaries 0, 3, 6, 11 a piece that starts at 3 and is too wide must end at
                    // 6, as it could not be cut further.
                    auto next = boundaries.upper_bound(piece->textStart);
                    EXPECT_EQ(*next, pieceEnd) << words[m].what << " at " << lineWidth
                                               << ": a piece wider than the line holds one grapheme";
                }
                at = pieceEnd;
            }
            // The last piece has to reach the end of the body, or text was lost.
            EXPECT_EQ(static_cast<int>(msg.body.size()), at) << words[m].what << " at " << lineWidth;
        }
    }
}

// A run of ideographs fills the rest of a line after a Latin word and goes
// on on the next lines; every line is full up to the next character.
TEST_F(Utf8Test, CjkRunsWrapBetweenCharactersFillingEachLine) {
    const std::vector<std::string> chars = {u8"日", u8"本", u8"語", u8"文", u8"章", u8"空", u8"白", u8"書",
                                            u8"中", u8"也", u8"是", u8"这", u8"样", u8"写", u8"漢", u8"字"};
    std::string run;
    for (int repeat = 0; repeat < 2; ++repeat)
        for (const std::string& c : chars) run += c;
    cMsg& msg = Add("w", "Hi " + run);
    HFONT font = Style(style).fontRegular;
    const int lineWidth = 120;
    msg.Layout(ClientWidthFor(Style(style), lineWidth), msg.top);
    std::vector<const cMsgItem*> pieces = Pieces(msg);
    // Three pieces or more give a first line shared with "Hi", a full line that starts at the left
    // edge, and a last line.
    ASSERT_GE(pieces.size(), 3u) << Describe(msg);
    const cMsgItem& hi = msg.items[FindItem(msg, "Hi")];
    const cMsgItem& space = msg.items[FindItem(msg, " ")];
    EXPECT_EQ(space.x + space.cx, pieces[0]->x) << "the run starts on the first line";
    // The heights are compared in steps of 4 pixels, so small differences within a step, such as 0
    // and 3, pass as one line.
    EXPECT_EQ(hi.y / 4, pieces[0]->y / 4) << Describe(msg);
    // "Hi " takes 3 bytes, so the run starts at 3. Each ideograph used here takes 3 bytes as well,
    // so offsets past that point and lengths must be multiples of 3.
    int at = 3;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const cMsgItem& piece = *pieces[i];
        EXPECT_EQ(at, piece.textStart);
        EXPECT_EQ(0, (piece.textStart - 3) % 3) << "pieces hold whole characters";
        EXPECT_EQ(0, piece.textLength % 3);
        EXPECT_LE(piece.x + piece.cx, lineWidth);
        if (i > 0) {
            EXPECT_EQ(0, piece.x);
        }
        at += piece.textLength;
        // By now `at` is the start of the next line's text. If "Hi " ended at 20 and characters
        // were 16 wide, six would reach 116 and a seventh 132, over 120, so the line is full. The
        // last piece has no next character and is left out.
        if (i + 1 < pieces.size()) {
            std::wstring next = Wide(msg.body.substr(at, 3));
            EXPECT_GT(piece.x + piece.cx + UniscribeSize(next, font).cx, lineWidth)
                << "line " << i << " had room for one more character";
        }
    }
    EXPECT_EQ(static_cast<int>(msg.body.size()), at);
}

// --- Drawing ---------------------------------------------------------------

struct ScriptSample {
    const char* what;
    std::string text;
};

TEST_F(Utf8Test, GlyphsOfOtherScriptsComeFromFallbackFontsAsUniscribeDrawsThem) {
    const std::vector<ScriptSample> samples = {
        {"Greek", u8"Καλημέρα"},
        {"Hebrew", u8"שלום"},
        {"CJK", u8"日本語"},
        {"emoji", u8"😀👍"},
    };
    for (const ScriptSample& sample : samples) Add("t", sample.text);
    ASSERT_EQ(0, control->RedrawBackBuffer());
    // All samples are painted together and the pixels taken once, so the loop below only reads
    // from this copy.
    std::vector<DWORD> screen = BackBufferPixels(*control);
    const int screenWidth = ClientWidth();
    const cMsgStyle& s = Style(style);
    for (size_t m = 0; m < samples.size(); ++m) {
        const cMsg& msg = Msg(static_cast<int>(m));
        const cMsgItem& item = msg.items[2];
        ASSERT_EQ(ItemKind::Text, item.kind) << samples[m].what;
        std::wstring wide = Wide(samples[m].text);
        EXPECT_EQ(UniscribeSize(wide, s.fontRegular).cx, item.cx) << samples[m].what;
        // An item's place is relative to its body, the body's to its message, and the message's to
        // the whole list; the scroll position then turns it into window pixels. With msg.top 100,
        // bodyRect.top 20, item.y 0 and a scroll of 50 the row is 70.
        const int left = msg.bodyRect.left + item.x;
        const int top = msg.top + msg.bodyRect.top + item.y - ScrollPos();
        std::vector<DWORD> expected =
            UniscribeDrawing(wide, s.fontRegular, s.textColor, s.backgroundColor, item.cx, item.cy);
        std::vector<DWORD> boxes = PlainDrawing(wide, s.fontRegular, s.textColor, s.backgroundColor, item.cx, item.cy);
        // This checks the reference first: were it the same boxes that plain GDI draws, a match
        // with the screen would say nothing about fallback fonts.
        EXPECT_NE(expected, boxes) << samples[m].what
                                   << ": no fallback font draws these glyphs (the set-up installs them)";
        // Counting rather than stopping at the first difference shows in the message how far off
        // the drawing is. The two pictures have rows of different length, screenWidth and item.cx,
        // and the mask drops the top byte of each pixel, which holds no colour.
        int differing = 0;
        for (int y = 0; y < item.cy; ++y)
            for (int x = 0; x < item.cx; ++x)
                if ((screen[static_cast<size_t>(top + y) * screenWidth + left + x] & 0xFFFFFF) !=
                    (expected[static_cast<size_t>(y) * item.cx + x] & 0xFFFFFF))
                    ++differing;
        EXPECT_EQ(0, differing) << samples[m].what;
    }
}

TEST_F(Utf8Test, ArabicIsMeasuredShaped) {
    const std::string word = u8"مرحبا";
    cMsg& msg = Add("t", word);
    std::wstring wide = Wide(word);
    HFONT font = Style(style).fontRegular;
    SIZE unshaped = {0, 0};
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &unshaped);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Equality with Uniscribe alone could hold in a font without joined forms, so the next check
    // also asks for a width below that of the separate letters.
    EXPECT_EQ(UniscribeSize(wide, font).cx, msg.items[2].cx);
    EXPECT_LT(msg.items[2].cx, unshaped.cx) << "joined forms are narrower than the letters alone";
}

// Plain Latin and Polish text is measured, cut and drawn exactly as in
// ANSI mode.
TEST_F(ControlTest, LatinTextLooksTheSameInBothModes) {
    // The bytes are code page 1250. The \x63 is a plain "c", written so because a "c" after \xEA
    // would be read as part of the escape. The body covers styles, colour, a link, a word too long
    // for a narrow line, a line break and a run of spaces.
    const std::string ansiBody =
        "Za\xBF\xF3\xB3\xE6 <b>g\xEA\x9Cl\xB9</b> <i>ja\x9F\xF1</i> <col 0000ff>kolor</col> "
        "<a http://x>link</a> toJestBardzoD\xB3ugieS\xB3owoDoPrzeci\xEA\x63iaWPo\xB3owie.\nNowy   wiersz";
    // The UTF-8 body is made from the ANSI one, so the two modes get the same characters and tags.
    std::wstring wide = text::CodePageToUtf16(1250, ansiBody.data(), static_cast<int>(ansiBody.size()));
    const std::string utf8Body = text::Utf16ToUtf8(wide.data(), static_cast<int>(wide.size()));
    struct Shot {
        std::vector<cMsgItem> items;
        std::vector<DWORD> pixels;
    };
    auto take = [&](bool utf8, int width) {
        // A fresh control for each picture, as the encoding can only be chosen while there are no
        // messages. The Shot holds copies for the same reason: the control they came from is
        // destroyed by the next call.
        Destroy();
        Create(width, 300);
        if (utf8) {
            EXPECT_EQ(0, control->SetTextEncoding(CP_UTF8));
        }
        int s = AddStyle();
        EXPECT_EQ(0, control->AddMessage(utf8 ? "\xC5\x81ukasz" : "\xA3ukasz",
                                         utf8 ? utf8Body.c_str() : ansiBody.c_str(), s));
        // Two controls may get different times, which would change widths and pixels. The time is
        // therefore replaced by a fixed one after adding, and the items are cleared and formatted
        // again from it.
        control->messages[0].time = "[12:34]";
        control->messages[0].items.clear();
        control->messages[0].Format(width);
        EXPECT_EQ(0, control->RedrawBackBuffer());
        return Shot{control->messages[0].items, BackBufferPixels(*control)};
    };
    for (int width : {90, 160, 300}) {
        Shot ansi = take(false, width);
        Shot utf8 = take(true, width);
        ASSERT_EQ(ansi.items.size(), utf8.items.size()) << width;
        for (size_t i = 0; i < ansi.items.size(); ++i) {
            const cMsgItem& a = ansi.items[i];
            const cMsgItem& u = utf8.items[i];
            // Only kinds and boxes are compared. Text offsets and lengths rightly differ: a Polish
            // letter is one byte in 1250 and two in UTF-8.
            EXPECT_TRUE(a.kind == u.kind && a.x == u.x && a.y == u.y && a.cx == u.cx && a.cy == u.cy)
                << "item " << i << " at width " << width;
        }
        EXPECT_TRUE(ansi.pixels == utf8.pixels) << "width " << width;
    }
}

// --- Markup names and copying ----------------------------------------------

std::string clickedTarget;
// The callback is a plain function, so it leaves the target in a global; the test empties that
// before clicking.
void RememberTarget(void*, cListMsgs*, const std::string& target) { clickedTarget = target; }

TEST_F(Utf8Test, EmoticonNamesAndLinkTargetsAreUtf8) {
    // The picture is registered before the message is added, because the body is turned into items
    // while adding and an unknown name could not become an Emoticon item then.
    control->RegisterEmoticon(u8"uśmiech", RecordingPicture, 3, 1, 16, 16);
    control->linkCallbackEx = RememberTarget;
    cMsg& msg = Add("t", u8"<uśmiech> <a https://example.com/żółw>żółw</a>");
    EXPECT_EQ(ItemKind::Emoticon, msg.items[2].kind);
    int link = FindItem(msg, u8"żółw");
    ASSERT_EQ(ItemKind::Link, msg.items[link].kind);
    clickedTarget.clear();
    // Press and release go to the same point on the link, which makes a click.
    Send(WM_LBUTTONDOWN, At(0, link));
    Send(WM_LBUTTONUP, At(0, link));
    EXPECT_EQ(u8"https://example.com/żółw", clickedTarget);
}

TEST_F(Utf8Test, CopyPutsTheExactUtf16TextOnTheClipboard) {
    const std::string title = u8"Олена";
    const std::string first = u8"Zażółć <b>Γειά</b> שלום مرحبا\n日本語 👨‍👩‍👧 🇵🇱";
    const std::string second = "bad \xC3 byte";
    Add(title, first);
    Add("Ola", second);
    control->SelectAll();
    control->CopySelection();
    // Messages are parted by an empty line, and line breaks become \r\n, also the one inside the
    // first body. The lone C3 is expected as U+FFFD, for UTF-16 has no way to carry the byte.
    std::wstring expected = Wide(title) + L" " + Wide(Msg(0).time) + L"\r\n" + Wide(WithCrLf(first)) +
                            L"\r\n\r\nOla " + Wide(Msg(1).time) + L"\r\n" + Wide(second);
    EXPECT_EQ(expected, ClipboardUnicode(control->hwnd));
    // The ANSI text is expected to be the best fit of the whole UTF-16 text, line ends and all,
    // not a copy of the stored UTF-8 bytes.
    EXPECT_EQ(text::Utf16ToCodePage(CP_ACP, expected.data(), static_cast<int>(expected.size())),
              ClipboardText(control->hwnd));
    // HTML carries UTF-8, with U+FFFD for what is no UTF-8.
    std::string html = ClipboardHtml(control->hwnd);
    const std::string bold = u8"<b>Γειά</b>", replaced = u8"bad \uFFFD byte";
    EXPECT_NE(std::string::npos, html.find(bold)) << html;
    EXPECT_NE(std::string::npos, html.find(replaced)) << html;
}

}  // namespace

namespace {

// Wine's Uniscribe corrupts the heap placing a Hebrew point in a font one or
// two pixels high (the program then dies later, anywhere): text that small
// is measured and drawn by GDI alone.
TEST_F(Utf8Test, MarksInAFontOneOrTwoPixelsHighAreLaidOutAndPainted) {
    // Height 3 is the first one past the tiny sizes, so both sides of the limit are run. A
    // positive lfHeight asks for the height of the whole cell.
    for (int height : {1, 2, 3}) {
        LOGFONTA tiny = BodyLogFont();
        tiny.lfHeight = height;
        Style(style).SetTextFonts(&tiny, 0x000000);
        // Each body has marks that combine with a letter: Hebrew points, an acute and an Arabic
        // vowel sign, and a Devanagari virama between consonants.
        for (const char* body : {u8"\u05D1\u05B0\u05EA", u8"e\u0301\u0627\u064E \u05E9\u05C1\u05B8", u8"\u0928\u094D\u0924"}) {
            ASSERT_EQ(0, control->AddMessage("t", body, style)) << height;
            EXPECT_EQ(0, control->RedrawBackBuffer());
        }
        // Going narrow and back lays out all the messages so far again, those added at the earlier
        // heights too, now in the current font.
        Resize(60, 400);
        Resize(300, 400);
    }
    EXPECT_EQ("", StoreProblem(*control));
    // Memory the heap still hands out whole.
    std::vector<std::string> blocks(64, std::string(4096, 'x'));
    EXPECT_EQ(64u, blocks.size());
}

}  // namespace

namespace {

// The box of element 2 of message m as painted in `screen`, `width` wide.
std::vector<DWORD> ItemPixels(const cListMsgs& control, const std::vector<DWORD>& screen, int screenWidth, int m,
                              int width) {
    // The width is the caller's, not the item's, so that two items can be cut out equally wide.
    // Nothing is clipped: the whole box has to lie inside the painted window.
    const cMsg& msg = control.messages[static_cast<size_t>(m)];
    const cMsgItem& item = msg.items[2];
    const int left = msg.bodyRect.left + item.x;
    const int top = msg.top + msg.bodyRect.top + item.y - control.ScrollPosition();
    std::vector<DWORD> out;
    for (int y = 0; y < item.cy; ++y)
        for (int x = 0; x < width; ++x) out.push_back(screen[static_cast<size_t>(top + y) * screenWidth + left + x] & 0xFFFFFF);
    return out;
}

struct VariationCase {
    // The same text without and with selectors; the two must look alike.
    const char* base;
    const char* withSelector;
};

}  // namespace

// A variation selector chooses how its base looks and draws nothing of its
// own: an emoji or symbol followed by one (text or emoji presentation) is
// as wide as the base alone and shows the same pixels, alone and in a word.
TEST_F(Utf8Test, VariationSelectorsDrawNothingOfTheirOwn) {
    // Besides the emoji selectors FE0E and FE0F there is one from the supplementary range, U+E0100
    // after an ideograph, and one that follows a whole flag tag sequence.
    const std::vector<VariationCase> cases = {
        {u8"\u2764", u8"\u2764\uFE0F"},           {u8"\u263A", u8"\u263A\uFE0F"},
        {u8"\u270C", u8"\u270C\uFE0F"},           {u8"\u2764", u8"\u2764\uFE0E"},
        {u8"\u263A", u8"\u263A\uFE0E"},           {u8"\U0001F600", u8"\U0001F600\uFE0F"},
        {u8"serce\u2764", u8"serce\u2764\uFE0F"}, {u8"a\u270Cb", u8"a\u270C\uFE0Fb"},
        {u8"\u2764\u263A", u8"\u2764\uFE0F\u263A\uFE0F"},
        {u8"\u908A", u8"\u908A\U000E0100"},
        {u8"\U0001F3F4\U000E0067\U000E0062\U000E007F", u8"\U0001F3F4\U000E0067\U000E0062\U000E007F\uFE0F"},
    };
    for (const VariationCase& c : cases) {
        SCOPED_TRACE(c.withSelector);
        // Two messages a list, both in view.
        Destroy();
        // Each case starts with a new control, which also needs its encoding and style set again,
        // as the old ones went with the control before.
        Create(300, 400);
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        style = AddStyle();
        Add("t", c.base);
        Add("t", c.withSelector);
        const cMsgItem& base = Msg(0).items[2];
        const cMsgItem& selected = Msg(1).items[2];
        // A Text item is uncut, so its one box holds the whole word.
        ASSERT_EQ(ItemKind::Text, selected.kind);
        EXPECT_EQ(base.cx, selected.cx);
        // The height matters for the pixels too: ItemPixels takes item.cy rows, so unequal heights
        // would give vectors of unequal length.
        EXPECT_EQ(base.cy, selected.cy);
        ASSERT_EQ(0, ScrollPos());
        ASSERT_EQ(0, control->RedrawBackBuffer());
        const std::vector<DWORD> screen = BackBufferPixels(*control);
        // The wider of the two is used for both, so that a stray glyph drawn for the selector
        // would fall inside the compared area.
        const int width = std::max(base.cx, selected.cx);
        const std::vector<DWORD> drawn = ItemPixels(*control, screen, ClientWidth(), 0, width);
        EXPECT_TRUE(drawn == ItemPixels(*control, screen, ClientWidth(), 1, width));
        // The base itself is drawn from a fallback face, not as the style
        // font's boxes.
        std::vector<DWORD> boxes = PlainDrawing(Wide(c.base), Style(style).fontRegular, Style(style).textColor,
                                                Style(style).backgroundColor, width, base.cy);
        // ItemPixels has already dropped the top byte. Without the same mask here the two could
        // differ in that byte alone, and the check below would pass even for boxes.
        for (DWORD& pixel : boxes) pixel &= 0xFFFFFF;
        EXPECT_FALSE(drawn == boxes);
    }
}
