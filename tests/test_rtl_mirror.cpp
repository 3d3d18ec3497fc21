// Mirrored characters in right-to-left text: brackets that stand at an odd
// level are drawn as their mirror images; left to right and ANSI text keep
// theirs.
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
                expected = Dib(ReferenceText(nullptr, s.fontRegular, s.textColor, s.backgroundColor, bracket, item.cx,
                                             item.cy));
            }
            const int left = msg.bodyRect.left + item.x;
            const int top = msg.top + msg.bodyRect.top + item.y - ScrollPos();
            EXPECT_EQ(expected, Box(screen, ClientWidth(), left, top, item.cx, item.cy)) << Describe(msg);
        }
    }
}
