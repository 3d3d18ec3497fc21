// The search's fold against the system's own comparison: for every letter
// of the Latin, Greek and Cyrillic blocks, paired with its base letter and
// with its other case, CompareStringEx's "equal or not" under each way of
// ignoring case and marks is what FoldForSearch says, but for the letters
// listed here with the reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/SearchFold.h"

namespace {

std::wstring Folded(const std::wstring& text, text::SearchFolding folding) {
    std::wstring out;
    std::vector<int> from;
    text::FoldForSearch(text.data(), static_cast<int>(text.size()), folding, out, from);
    return out;
}

// The letter's canonical decomposition's first unit, by the system.
wchar_t BaseLetter(wchar_t c) {
    wchar_t out[8];
    const int n = NormalizeString(NormalizationD, &c, 1, out, 8);
    return n >= 1 ? out[0] : c;
}

wchar_t OtherCase(wchar_t c) {
    wchar_t upper = c, lower = c;
    CharUpperBuffW(&upper, 1);
    CharLowerBuffW(&lower, 1);
    return upper != c ? upper : lower;
}

struct Way {
    const char* name;
    DWORD flags;
    text::SearchFolding folding;
};

const Way kWays[] = {
    {"exact", 0, {true, true}},
    {"case ignored", NORM_IGNORECASE, {false, true}},
    {"marks ignored", NORM_IGNORENONSPACE, {true, false}},
    {"both ignored", NORM_IGNORECASE | NORM_IGNORENONSPACE, {false, false}},
    {"case ignored, linguistic", LINGUISTIC_IGNORECASE, {false, true}},
    {"marks ignored, linguistic", LINGUISTIC_IGNOREDIACRITIC, {true, false}},
    {"both ignored, linguistic", LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC, {false, false}},
};

struct Block {
    wchar_t first;
    wchar_t last;
};

const Block kBlocks[] = {{0x0041, 0x024F}, {0x1E00, 0x1EFF}, {0x0370, 0x03FF}, {0x1F00, 0x1FFF}, {0x0400, 0x04FF}};

std::string Hex(wchar_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
    return text;
}

// Where the invariant locale's answer is not ours, and why: Wine's case
// tables do not pair Greek yot (U+037F, U+03F3, new in Unicode 7), and its
// NORM_IGNORECASE leaves "Ʀ" and "ʀ" apart though their linguistic
// comparison and CharLowerBuffW pair them. Each is "letter=other" where
// the system says equal and we do not, "letter!other" the other way.
std::vector<std::string> Exceptions(const Way& way) {
    std::vector<std::string> out;
    if (!way.folding.matchCase) {
        if (way.flags & NORM_IGNORECASE) out.push_back("01A6!0280");
        out.push_back("037F!03F3");
        out.push_back("03F3!037F");
    }
    return out;
}

// Under Polish rules the letters of the Polish alphabet with marks are
// letters of their own, even with the marks ignored; a search in a Polish
// chat ignores them all the same ("zolw" finds "żółw"), as the invariant
// locale does.
bool IsPolishLetter(wchar_t c) { return std::wstring(L"\u0104\u0105\u0106\u0107\u0118\u0119\u0143\u0144\u00D3\u00F3\u015A\u015B\u0179\u017A\u017B\u017C").find(c) != std::wstring::npos; }

std::vector<std::string> Differences(LPCWSTR locale, const Way& way, bool polishToo) {
    std::vector<std::string> differ;
    for (const Block& block : kBlocks) {
        for (wchar_t c = block.first; c <= block.last; ++c) {
            if (!IsCharAlphaW(c)) continue;
            if (polishToo && IsPolishLetter(c)) continue;
            for (const wchar_t other : {BaseLetter(c), OtherCase(c)}) {
                if (other == c) continue;
                const wchar_t a[] = {c, 0}, b[] = {other, 0};
                const bool system = CompareStringEx(locale, way.flags, a, 1, b, 1, nullptr, nullptr, 0) == CSTR_EQUAL;
                const bool ours = Folded(a, way.folding) == Folded(b, way.folding);
                if (system != ours) differ.push_back(Hex(c) + (system ? "=" : "!") + Hex(other));
            }
        }
    }
    return differ;
}

TEST(FindFold, AgreesWithTheInvariantLocaleButWhereWineIsWrong) {
    for (const Way& way : kWays) EXPECT_EQ(Differences(LOCALE_NAME_INVARIANT, way, false), Exceptions(way)) << way.name;
}

TEST(FindFold, AgreesWithPolishRulesButForThePolishLettersWithMarks) {
    for (const Way& way : kWays) EXPECT_EQ(Differences(L"pl-PL", way, true), Exceptions(way)) << way.name;
    // Those letters themselves: apart under Polish rules, alike in a search.
    const text::SearchFolding ignored;
    for (const wchar_t c : std::wstring(L"\u0105\u0107\u0119\u0144\u00F3\u015B\u017A\u017C")) {
        const wchar_t a[] = {c, 0}, b[] = {BaseLetter(c), 0};
        EXPECT_NE(CompareStringEx(L"pl-PL", LINGUISTIC_IGNOREDIACRITIC | LINGUISTIC_IGNORECASE, a, 1, b, 1, nullptr, nullptr, 0), CSTR_EQUAL) << Hex(c);
        EXPECT_EQ(Folded(a, ignored), Folded(b, ignored)) << Hex(c);
    }
}

// Letters that carry their mark in their shape have no decomposition: the
// system keeps them apart from their base letter; a search with the marks
// ignored does not ("zolw" finds "ŻÓŁW"), and with them matched does.
TEST(FindFold, LettersWithAStrokeFoldToTheirBaseWhenMarksAreIgnored) {
    const struct {
        wchar_t letter;
        wchar_t base;
    } cases[] = {{0x0141, L'l'}, {0x0142, L'l'}, {0x00D8, L'o'}, {0x00F8, L'o'}, {0x0110, L'd'}, {0x0111, L'd'},
                 {0x0126, L'h'}, {0x0127, L'h'}, {0x0166, L't'}, {0x0167, L't'}, {0x0131, L'i'}, {0x01FE, L'o'},
                 {0x01B6, L'z'}};
    for (const auto& c : cases) {
        const wchar_t a[] = {c.letter, 0}, b[] = {c.base, 0};
        EXPECT_EQ(Folded(a, {false, false}), std::wstring(b)) << Hex(c.letter);
        EXPECT_NE(Folded(a, {false, true}), std::wstring(b)) << Hex(c.letter);
        EXPECT_NE(Folded(a, {true, true}), Folded(b, {true, true})) << Hex(c.letter);
    }
}

// A letter with marks and the same letter followed by the same combining
// marks fold alike, with the marks matched or not (canonically equal);
// with them matched, a letter's marks stay apart from other marks.
TEST(FindFold, PrecomposedAndDecomposedLettersFoldAlike) {
    const struct {
        const wchar_t* precomposed;
        const wchar_t* decomposed;
    } cases[] = {{L"\u017C\u00F3\u0142w", L"z\u0307o\u0301\u0142w"},
                 {L"\u017B\u00D3\u0141W", L"Z\u0307O\u0301\u0141W"},
                 {L"\u03AC", L"\u03B1\u0301"},
                 {L"\u1F71", L"\u03B1\u0301"},
                 {L"\u0439", L"\u0438\u0306"},
                 {L"\u0451", L"\u0435\u0308"},
                 {L"\u1E69", L"s\u0323\u0307"}};
    for (const auto& c : cases)
        for (const Way& way : kWays)
            EXPECT_EQ(Folded(c.precomposed, way.folding), Folded(c.decomposed, way.folding)) << way.name;
    EXPECT_NE(Folded(L"\u00F3", {false, true}), Folded(L"o\u0300", {false, true}));
    EXPECT_EQ(Folded(L"\u00F3", {false, false}), Folded(L"o\u0300", {false, false}));
}

}  // namespace
