// Mirrored characters in right-to-left text: brackets that stand at an odd
// level are drawn as their mirror images; left to right and ANSI text keep
// theirs. A right-to-left title reads right to left.
#include <usp10.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "RtlLines.h"
#include "text/Measure.h"
#include "text/TextEncoding.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    text::Utf8ToUtf16(utf8.data(), static_cast<int>(utf8.size()), out);
    return out;
}

// `text` drawn by Uniscribe at bidi level `level` in `font`, its top left
// corner at (x, 0) of a cx x cy picture over `back`, no fallback: what
// the text looks like in that font read in that direction.
std::vector<DWORD> UniscribeAt(const std::wstring& text, int level, HFONT font, COLORREF color, COLORREF back,
                               int x, int cx, int cy, std::vector<DWORD>* into = nullptr) {
    Canvas canvas(nullptr, cx, cy);
    HDC dc = canvas.dc();
    RECT all = {0, 0, cx, cy};
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    SCRIPT_STATE state = {};
    state.uBidiLevel = static_cast<WORD>(level);
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    const int n = static_cast<int>(text.size());
    if (SUCCEEDED(ScriptStringAnalyse(dc, text.data(), n, 2 * n + 16, -1, SSA_GLYPHS, 0, nullptr, &state,
                                      nullptr, nullptr, nullptr, &ssa))) {
        ScriptStringOut(ssa, x, 0, 0, nullptr, 0, 0, FALSE);
        ScriptStringFree(&ssa);
    }
    SelectObject(dc, old);
    std::vector<DWORD> pixels = canvas.Pixels();
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    if (into) *into = pixels;
    return pixels;
}

// Runs of text, each in its font at its bidi level from its x, drawn by
// Uniscribe one after the other over `back` in a cx x cy picture.
struct Run {
    std::wstring text;
    HFONT font;
    int level;
};
std::vector<DWORD> RunsFromTheLeft(const std::vector<Run>& runs, COLORREF color, COLORREF back, int cx, int cy) {
    Canvas canvas(nullptr, cx, cy);
    HDC dc = canvas.dc();
    RECT all = {0, 0, cx, cy};
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    HGDIOBJ old = GetCurrentObject(dc, OBJ_FONT);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    int x = 0;
    for (const Run& run : runs) {
        SelectObject(dc, run.font);
        SCRIPT_STATE state = {};
        state.uBidiLevel = static_cast<WORD>(run.level);
        SCRIPT_STRING_ANALYSIS ssa = nullptr;
        const int n = static_cast<int>(run.text.size());
        if (SUCCEEDED(ScriptStringAnalyse(dc, run.text.data(), n, 2 * n + 16, -1, SSA_GLYPHS, 0, nullptr, &state,
                                          nullptr, nullptr, nullptr, &ssa))) {
            ScriptStringOut(ssa, x, 0, 0, nullptr, 0, 0, FALSE);
            x += ScriptString_pSize(ssa)->cx;
            ScriptStringFree(&ssa);
        }
    }
    SelectObject(dc, old);
    std::vector<DWORD> pixels = canvas.Pixels();
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// `font` in the face that holds the Hebrew letters the style's fonts lack.
HFONT HebrewLike(HFONT font) {
    LOGFONTW like = {};
    GetObjectW(font, sizeof like, &like);
    lstrcpynW(like.lfFaceName, L"DejaVu Sans", LF_FACESIZE);
    like.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectW(&like);
}

// The cx x cy pixels at (left, top) of the control's back buffer.
std::vector<DWORD> Box(const std::vector<DWORD>& screen, int screenWidth, int left, int top, int cx, int cy) {
    std::vector<DWORD> out;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            out.push_back(screen[static_cast<size_t>(top + y) * screenWidth + left + x] & 0xFFFFFF);
    return out;
}

// Colours as a DIB holds them.
std::vector<DWORD> Dib(const std::vector<COLORREF>& colors) {
    std::vector<DWORD> out;
    for (COLORREF c : colors) out.push_back(static_cast<DWORD>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c));
    return out;
}

struct BracketCase {
    const char* name;
    std::string body;
    // The bracket elements, and the level they stand at.
    std::vector<std::string> brackets;
    int level;
};

}  // namespace

TEST_F(RtlTest, BracketsAtAnOddLevelAreDrawnMirroredAndAtAnEvenOneAsTheyAre) {
    const std::vector<BracketCase> cases = {
        {"Hebrew body", u8"אמר (שלום) ושאל [מה]", {"(", ")", "[", "]"}, 1},
        {"Polish body", u8"Zosia (kot) i [pies] też", {"(kot)", "[pies]"}, 0},
    };
    for (const BracketCase& c : cases) Add("Zosia", c.body);
    ASSERT_EQ(0, control->RedrawBackBuffer());
    const std::vector<DWORD> screen = BackBufferPixels(*control);
    const cMsgStyle& s = Style(style);
    for (size_t m = 0; m < cases.size(); ++m) {
        const BracketCase& c = cases[m];
        SCOPED_TRACE(c.name);
        const cMsg& msg = Msg(static_cast<int>(m));
        for (const std::string& bracket : c.brackets) {
            SCOPED_TRACE(bracket);
            const int i = FindItem(msg, bracket);
            ASSERT_GE(i, 2) << Describe(msg);
            const cMsgItem& item = msg.items[static_cast<size_t>(i)];
            EXPECT_EQ(c.level, msg.ItemLevel(i)) << Describe(msg);
            const std::wstring wide = Wide(bracket);
            // Measured as drawn: the width the layout gave it.
            {
                Canvas probe(nullptr, 1, 1);
                HGDIOBJ old = SelectObject(probe.dc(), s.fontRegular);
                EXPECT_EQ(item.cx, MeasureTextRun(probe.dc(), bracket.data(), static_cast<int>(bracket.size()), true,
                                                  control->Parts().text.Fallback(), (c.level & 1) != 0)
                                       .cx);
                SelectObject(probe.dc(), old);
            }
            // Right to left: as Uniscribe draws the bracket at its level (not
            // as it draws it at an even one); left to right: as GDI does.
            std::vector<DWORD> expected;
            if (c.level & 1) {
                expected = UniscribeAt(wide, c.level, s.fontRegular, s.textColor, s.backgroundColor, 0, item.cx, item.cy);
                EXPECT_NE(expected, UniscribeAt(wide, c.level ^ 1, s.fontRegular, s.textColor, s.backgroundColor, 0,
                                                item.cx, item.cy));
            } else {
                expected = Dib(ReferenceText(control->Parts().view.BackBufferDC(), s.fontRegular, s.textColor, s.backgroundColor, bracket, item.cx,
                                             item.cy));
            }
            const int left = msg.bodyRect.left + item.x;
            const int top = msg.top + msg.bodyRect.top + item.y - ScrollPos();
            EXPECT_EQ(expected, Box(screen, ClientWidth(), left, top, item.cx, item.cy)) << Describe(msg);
        }
    }
}

// A link is never cut: drawn whole at an odd level, its brackets take their
// mirror images and its runs in other fonts stand in right-to-left order.
TEST_F(RtlTest, ALinkInBracketsAtAnOddLevelReadsRightToLeft) {
    const cMsg& msg = Add("Zosia", u8"ראה <a https://example.com/>(קישור)</a> עכשיו");
    ASSERT_EQ(0, control->RedrawBackBuffer());
    const std::vector<DWORD> screen = BackBufferPixels(*control);
    const cMsgStyle& s = Style(style);
    const int i = FindItem(msg, u8"(קישור)");
    ASSERT_GE(i, 2) << Describe(msg);
    const cMsgItem& item = msg.items[static_cast<size_t>(i)];
    ASSERT_EQ(ItemKind::Link, item.kind);
    EXPECT_EQ(1, msg.ItemLevel(i));
    HFONT font = s.BodyFont(0, 0, 1);
    HFONT hebrew = HebrewLike(font);
    ASSERT_NE(nullptr, hebrew);
    const std::wstring word = Wide(u8"קישור");
    // From the left: the closing bracket, the word, the opening one.
    const std::vector<DWORD> expected = RunsFromTheLeft(
        {{L")", font, 1}, {word, hebrew, 0}, {L"(", font, 1}}, s.linkColor, s.backgroundColor, item.cx, item.cy);
    // Mirrored but left in their stored order, the brackets face away.
    const std::vector<DWORD> inStoredOrder = RunsFromTheLeft(
        {{L"(", font, 1}, {word, hebrew, 0}, {L")", font, 1}}, s.linkColor, s.backgroundColor, item.cx, item.cy);
    DeleteObject(hebrew);
    ASSERT_NE(expected, inStoredOrder);
    const int left = msg.bodyRect.left + item.x;
    const int top = msg.top + msg.bodyRect.top + item.y - ScrollPos();
    EXPECT_EQ(expected, Box(screen, ClientWidth(), left, top, item.cx, item.cy)) << Describe(msg);
}

TEST_F(ControlTest, AnsiBracketsAreDrawnAsTheyAre) {
    const int st = AddStyle();
    ASSERT_EQ(0, control->AddMessage("Zosia", "Zosia (kot) i [pies]", st));
    ASSERT_EQ(0, control->RedrawBackBuffer());
    const std::vector<DWORD> screen = BackBufferPixels(*control);
    const cMsgStyle& s = Style(st);
    const cMsg& msg = Msg(0);
    for (const char* word : {"(kot)", "[pies]"}) {
        SCOPED_TRACE(word);
        const int i = FindItem(msg, word);
        ASSERT_GE(i, 2);
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        EXPECT_EQ(0, msg.ItemLevel(i));
        const std::vector<DWORD> wanted = Dib(ReferenceText(control->Parts().view.BackBufferDC(), s.fontRegular,
                                                            s.textColor, s.backgroundColor, word, item.cx, item.cy));
        const int left = msg.bodyRect.left + item.x;
        const int top = msg.top + msg.bodyRect.top + item.y - ScrollPos();
        EXPECT_EQ(wanted, Box(screen, ClientWidth(), left, top, item.cx, item.cy));
    }
}

// The title is drawn as one run in its own order: its Hebrew letters from
// the right (in the fallback face, the colon in the title's own font after
// them), not in the order they are stored.
TEST_F(RtlTest, ARightToLeftTitleReadsRightToLeft) {
    const std::string title = u8"שלום:";
    const cMsg& msg = Add(title, u8"מה שלומך");
    ASSERT_EQ(0, control->RedrawBackBuffer());
    const std::vector<DWORD> screen = BackBufferPixels(*control);
    const cMsgStyle& s = Style(style);
    const cMsgItem& item = msg.items[0];
    ASSERT_EQ(ItemKind::Title, item.kind);
    LOGFONTW like = {};
    ASSERT_EQ(static_cast<int>(sizeof like), GetObjectW(s.titleFont, sizeof like, &like));
    lstrcpynW(like.lfFaceName, L"DejaVu Sans", LF_FACESIZE);
    like.lfCharSet = DEFAULT_CHARSET;
    HFONT hebrew = CreateFontIndirectW(&like);
    ASSERT_NE(nullptr, hebrew);
    const std::wstring letters = Wide(u8"שלום");
    const std::wstring stored(letters.rbegin(), letters.rend());
    auto drawn = [&](const std::wstring& shown) {
        std::vector<DWORD> pixels =
            UniscribeAt(shown, 0, hebrew, s.titleColor, s.backgroundColor, 0, item.cx, item.cy);
        SIZE size = {0, 0};
        {
            Canvas probe(nullptr, 1, 1);
            HGDIOBJ old = SelectObject(probe.dc(), hebrew);
            GetTextExtentPoint32W(probe.dc(), shown.data(), static_cast<int>(shown.size()), &size);
            SelectObject(probe.dc(), old);
        }
        // The colon over the letters' picture, in the title's font.
        std::vector<DWORD> colon =
            UniscribeAt(L":", 0, s.titleFont, s.titleColor, s.backgroundColor, size.cx, item.cx, item.cy);
        for (size_t k = 0; k < pixels.size(); ++k)
            if (colon[k] != (s.backgroundColor & 0xFFFFFF) && static_cast<int>(k % item.cx) >= size.cx)
                pixels[k] = colon[k];
        return pixels;
    };
    const std::vector<DWORD> rightToLeft = drawn(letters);
    const std::vector<DWORD> storedOrder = drawn(stored);
    DeleteObject(hebrew);
    const int left = msg.bodyRect.left + item.x;
    const int top = msg.top + msg.bodyRect.top + item.y - ScrollPos();
    const std::vector<DWORD> shown = Box(screen, ClientWidth(), left, top, item.cx, item.cy);
    // Where ink stands: the title's edges are smoothed in shades that
    // drawing it over itself (header and element) darkens.
    auto ink = [&](const std::vector<DWORD>& pixels) {
        std::vector<bool> out;
        for (DWORD p : pixels) out.push_back(p != (s.backgroundColor & 0xFFFFFF));
        return out;
    };
    ASSERT_NE(ink(rightToLeft), ink(storedOrder));
    EXPECT_EQ(ink(rightToLeft), ink(shown));
    EXPECT_NE(ink(storedOrder), ink(shown));
}
