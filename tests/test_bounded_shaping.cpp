// What one call into Uniscribe gets: long graphemes and words go in bounded
// parts, so that Wine's analysis, whose cost grows with the square of one
// string's length, costs in proportion to the text; text below the bound
// is measured and drawn exactly as one string.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/TextEncoding.h"
#include "text/TextParts.h"

namespace {

std::string Utf8(const std::wstring& text) { return text::Utf16ToUtf8(text.data(), static_cast<int>(text.size())); }

struct LongInput {
    const char* what;
    std::function<std::wstring(int)> make;
};

const LongInput longInputs[] = {
    {"a chain of people joined by zero-width joiners",
     [](int n) {
         std::wstring s;
         for (int i = 0; i < n; ++i) {
             if (i) Put(s, 0x200D);
             Put(s, i % 2 ? 0x1F469 : 0x1F468);
         }
         return s;
     }},
    {"a thumb with a run of skin tones",
     [](int n) {
         std::wstring s;
         Put(s, 0x1F44D);
         for (int i = 0; i < n; ++i) Put(s, 0x1F3FB + static_cast<unsigned long>(i % 5));
         return s;
     }},
    {"a black flag with a run of tags",
     [](int n) {
         std::wstring s;
         Put(s, 0x1F3F4);
         for (int i = 0; i < n; ++i) Put(s, 0xE0061 + static_cast<unsigned long>(i % 26));
         Put(s, 0xE007F);
         return s;
     }},
    {"a letter with a run of acute accents",
     [](int n) {
         std::wstring s = L"e";
         Put(s, 0x0301, n);
         return s;
     }},
    {"one word of emoji",
     [](int n) {
         std::wstring s;
         for (int i = 0; i < n; ++i) Put(s, 0x1F600 + static_cast<unsigned long>(i % 40));
         return s;
     }},
    {"one word of Arabic letters",
     [](int n) {
         std::wstring s;
         const unsigned long letters[] = {0x0628, 0x0633, 0x0645, 0x0644, 0x0647};
         for (int i = 0; i < n; ++i) Put(s, letters[i % 5]);
         return s;
     }},
};

class BoundedShaping : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        AddStyle();
    }
    // Wine's analysis cost of adding the message to an empty list, painting
    // it, and laying it out at two other widths.
    long long WorkFor(const std::wstring& body) {
        Destroy();
        Create(300, 400);
        EXPECT_EQ(0, control->SetTextEncoding(CP_UTF8));
        AddStyle();
        const long long before = uniscribe::ShapingWork();
        EXPECT_EQ(0, control->AddMessage("Ala:", Utf8(body).c_str(), 0));
        control->RedrawBackBuffer();
        Resize(200, 400);
        control->RedrawBackBuffer();
        Resize(300, 400);
        return uniscribe::ShapingWork() - before;
    }
};

}  // namespace

TEST_F(BoundedShaping, LongGraphemesAndWordsCostInProportionToTheirLength) {
    for (const LongInput& input : longInputs) {
        const long long once = WorkFor(input.make(2000));
        const long long twice = WorkFor(input.make(4000));
        EXPECT_GT(once, 0) << input.what;
        EXPECT_LE(static_cast<double>(twice), 2.2 * static_cast<double>(once))
            << input.what << ": " << once << " at 2000, " << twice << " at 4000";
    }
    EXPECT_LE(uniscribe::LongestShaped(), uniscribe::longestPart);
}

namespace {

std::vector<DWORD> Drawing(HFONT font, int width, const std::function<void(HDC)>& draw) {
    Canvas canvas(nullptr, width, 40);
    RECT all = {0, 0, width, 40};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), 0x000000);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    draw(canvas.dc());
    SelectObject(canvas.dc(), old);
    return canvas.Pixels();
}

// Words a chat holds, each far below the bound, and longer texts whose
// characters shape on their own, written left to right (CJK with its
// punctuation, emoji, Thai with its marks): cut into parts or not, they
// must measure, break and draw alike. (A right-to-left word longer than
// the bound has its parts placed from the right; Wine places the marks
// where two parts meet a few pixels apart from where it would in one
// string.)
std::vector<std::wstring> OrdinaryTexts() {
    std::vector<std::wstring> texts = {
        L"\u0645\u0631\u062D\u0628\u0627",                      // Arabic
        L"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650",  // vowelled Arabic
        L"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",          // pointed Hebrew
        L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A",  // Thai
        L"\u0928\u092E\u0938\u094D\u0924\u0947",                // Devanagari
        L"\u0396\u03B5\u03CD\u03C2",                            // Greek
        L"e\u0301\u0302\u0303",                                 // stacked Latin marks
        L"\u6F22\u5B57\u3002\u304B\u306A",                      // CJK
    };
    std::wstring family;
    for (unsigned long c : {0x1F468ul, 0x200Dul, 0x1F469ul, 0x200Dul, 0x1F467ul, 0x200Dul, 0x1F466ul}) Put(family, c);
    texts.push_back(family);
    std::wstring flags;
    for (unsigned long c : {0x1F1F5ul, 0x1F1F1ul, 0x1F1FAul, 0x1F1E6ul}) Put(flags, c);
    texts.push_back(flags);
    std::wstring thumbs;
    Put(thumbs, 0x1F44D);
    Put(thumbs, 0x1F3FD);
    texts.push_back(thumbs);
    std::wstring cjk;
    for (int i = 0; i < 400; ++i) Put(cjk, i % 7 == 6 ? 0x3002 : 0x4E00 + static_cast<unsigned long>(i % 50));
    texts.push_back(cjk);
    std::wstring emoji;
    for (int i = 0; i < 300; ++i) Put(emoji, 0x1F600 + static_cast<unsigned long>(i % 40));
    texts.push_back(emoji);
    std::wstring thai;
    for (int i = 0; i < 150; ++i) {
        Put(thai, 0x0E01 + static_cast<unsigned long>(i % 30));
        Put(thai, 0x0E48 + static_cast<unsigned long>(i % 3));
    }
    texts.push_back(thai);
    return texts;
}

}  // namespace

TEST_F(BoundedShaping, TextMeasuresBreaksAndDrawsAsOneStringWould) {
    LOGFONTA body = BodyLogFont();
    HFONT font = CreateFontIndirectA(&body);
    uniscribe::FontFallback fallback;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    for (const std::wstring& text : OrdinaryTexts()) {
        const int n = static_cast<int>(text.size());
        const std::string what = Utf8(text.substr(0, 12)) + " (" + std::to_string(n) + " units)";
        const SIZE bounded = uniscribe::Measure(dc, text.data(), n, fallback);
        const SIZE whole = uniscribe::MeasurePart(dc, text.data(), n, fallback);
        EXPECT_EQ(whole.cx, bounded.cx) << what;
        EXPECT_EQ(whole.cy, bounded.cy) << what;
        uniscribe::Breaks inParts, asOne;
        uniscribe::Analyse(dc, text.data(), n, inParts, fallback);
        uniscribe::AnalysePart(dc, text.data(), n, asOne, fallback);
        EXPECT_TRUE(inParts.widths == asOne.widths) << what;
        EXPECT_TRUE(inParts.charStop == asOne.charStop) << what;
        EXPECT_TRUE(inParts.softBreak == asOne.softBreak) << what;
        const int width = whole.cx + 16;
        const std::vector<DWORD> drawn =
            Drawing(font, width, [&](HDC to) { uniscribe::Draw(to, 4, 4, text.data(), n, nullptr, fallback); });
        const std::vector<DWORD> reference =
            Drawing(font, width, [&](HDC to) { uniscribe::DrawPart(to, 4, 4, text.data(), n, nullptr, fallback); });
        EXPECT_TRUE(drawn == reference) << what;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}

// A word of right-to-left letters longer than the bound still reads from
// the right: its first part stands at the right end, as in one string.
// Only the marks where two parts meet may sit apart (Wine places them a few
// pixels off in one string); parts placed left to right would move every
// letter. (Hebrew: Arabic letters join, and the two letters where parts
// meet take the forms of a word's ends.)
TEST_F(BoundedShaping, ALongRightToLeftWordReadsFromTheRight) {
    LOGFONTA body = BodyLogFont();
    HFONT font = CreateFontIndirectA(&body);
    uniscribe::FontFallback fallback;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    for (unsigned long point : {0x05B8ul, 0x05B4ul}) {
        std::wstring word;
        for (int i = 0; i < 3 * uniscribe::longestPart / 4; ++i) {
            Put(word, 0x05D0 + static_cast<unsigned long>(i % 20));
            Put(word, point);
        }
        const int n = static_cast<int>(word.size());
        const int width = uniscribe::MeasurePart(dc, word.data(), n, fallback).cx + 16;
        const std::vector<DWORD> drawn =
            Drawing(font, width, [&](HDC to) { uniscribe::Draw(to, 4, 4, word.data(), n, nullptr, fallback); });
        const std::vector<DWORD> reference =
            Drawing(font, width, [&](HDC to) { uniscribe::DrawPart(to, 4, 4, word.data(), n, nullptr, fallback); });
        int inked = 0, apart = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            inked += (reference[i] & 0xFFFFFF) != 0xFFFFFF;
            apart += drawn[i] != reference[i];
        }
        EXPECT_GT(inked, 100);
        EXPECT_LT(apart, inked / 20) << apart << " of " << inked << " pixels apart, point " << point;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}
