// Caret stops of a run, where a selection by characters may start or end:
// grapheme boundaries in UTF-8 (never inside a cluster), every character in
// ANSI text, and the x of each where Uniscribe's own carets put it.
#include <usp10.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/Measure.h"
#include "text/TextEncoding.h"
#include "text/Uniscribe.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    text::Utf8ToUtf16(utf8.data(), static_cast<int>(utf8.size()), out);
    return out;
}

// A run written as its graphemes, one string each.
struct Sample {
    const char* name;
    std::vector<const char*> graphemes;
    // Drawn in the DC's font alone, through Uniscribe, right to left: its
    // carets are those of one ScriptStringAnalyse of it.
    bool rightToLeft;
};

const Sample samples[] = {
    {"Polish", {u8"Z", u8"a", u8"ż", u8"ó", u8"ł", u8"ć", u8" ", u8"g", u8"ę", u8"ś", u8"l", u8"ą"}, false},
    {"Polish decomposed", {u8"z", u8"a", u8"z\u0307", u8"o\u0301", u8"\u0142", u8"c\u0301", u8"n\u0301"}, false},
    {"Hindi", {u8"न", u8"म", u8"स्ते", u8" ", u8"कि", u8"ता", u8"ब", u8" ", u8"क्ष", u8"त्र", u8"ज्ञ"}, false},
    {"Hindi matras", {u8"हि", u8"न्दी", u8"को", u8"ठी"}, false},
    {"Arabic", {u8"م", u8"ر", u8"ح", u8"ب", u8"ا"}, true},
    {"Arabic with marks", {u8"مَ", u8"رْ", u8"حَ", u8"بً", u8"ا"}, true},
    {"Arabic lam-alef ligature", {u8"ل", u8"ا", u8"ل", u8"ا"}, true},
    {"emoji ZWJ family", {u8"a", u8"👨\u200d👩\u200d👧", u8"b"}, false},
    {"emoji flags", {u8"x", u8"🇵🇱", u8"🇩🇪", u8"y"}, false},
    {"emoji skin tones", {u8"👍🏽", u8"👩🏿\u200d💻", u8"o", u8"k"}, false},
    {"emoji keycap", {u8"1\ufe0f\u20e3", u8"!"}, false},
};

// Offsets of the grapheme starts a table row gives, and its end.
std::vector<int> Starts(const Sample& run, std::string& text) {
    std::vector<int> starts;
    text.clear();
    for (const char* g : run.graphemes) {
        starts.push_back(static_cast<int>(text.size()));
        text += g;
    }
    starts.push_back(static_cast<int>(text.size()));
    return starts;
}

// The byte offsets where both Unicode's grapheme rules and Uniscribe's
// ScriptBreak let a caret stand, computed here from the UTF-16 text.
std::vector<int> BreakStarts(const std::string& text) {
    const std::wstring wide = Wide(text);
    const int n = static_cast<int>(wide.size());
    std::vector<unsigned char> graphemes;
    uniscribe::GraphemeStarts(wide.data(), n, graphemes);
    std::vector<SCRIPT_ITEM> items(static_cast<size_t>(n) + 2);
    int count = 0;
    std::vector<unsigned char> stops(static_cast<size_t>(n), 1);
    if (SUCCEEDED(ScriptItemize(wide.data(), n, n + 1, nullptr, nullptr, items.data(), &count))) {
        for (int k = 0; k < count; ++k) {
            const int start = items[k].iCharPos, end = items[k + 1].iCharPos;
            std::vector<SCRIPT_LOGATTR> attributes(static_cast<size_t>(end - start));
            if (SUCCEEDED(ScriptBreak(wide.data() + start, end - start, &items[k].a, attributes.data())))
                for (int i = 1; i < end - start; ++i) stops[static_cast<size_t>(start + i)] = attributes[i].fCharStop;
        }
    }
    // Units to bytes.
    std::vector<int> offsets;
    int bytes = 0;
    for (int i = 0; i < n; ++i) {
        if (graphemes[static_cast<size_t>(i)] && stops[static_cast<size_t>(i)]) offsets.push_back(bytes);
        const unsigned c = wide[static_cast<size_t>(i)];
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c <= 0xDBFF) ? 4 : (c >= 0xDC00 && c <= 0xDFFF) ? 0 : 3;
    }
    offsets.push_back(bytes);
    return offsets;
}

// Uniscribe's caret before each unit and after the last, of the text as one
// string in the DC's font.
std::vector<int> UniscribeCarets(HDC dc, const std::wstring& wide) {
    const int n = static_cast<int>(wide.size());
    std::vector<int> carets;
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    if (FAILED(ScriptStringAnalyse(dc, wide.data(), n, 2 * n + 16, -1, SSA_GLYPHS, 0, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &ssa)))
        return carets;
    for (int i = 0; i < n; ++i) {
        int x = 0;
        ScriptStringCPtoX(ssa, i, FALSE, &x);
        carets.push_back(x);
    }
    int x = 0;
    ScriptStringCPtoX(ssa, n - 1, TRUE, &x);
    carets.push_back(x);
    ScriptStringFree(&ssa);
    return carets;
}

int UnitOf(const std::string& text, int offset) {
    return static_cast<int>(Wide(text.substr(0, static_cast<size_t>(offset))).size());
}

class Carets : public ::testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        LOGFONTA body = BodyLogFont();
        font = CreateFontIndirectA(&body);
        old = SelectObject(dc, font);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    uniscribe::FontFallback fallback;
};

}  // namespace

TEST_F(Carets, Utf8StopsAreTheGraphemeStarts) {
    for (const Sample& run : samples) {
        SCOPED_TRACE(run.name);
        std::string text;
        const std::vector<int> starts = Starts(run, text);
        cMeasurer measurer(dc, true, &fallback);
        std::vector<int> offsets, xs;
        measurer.CaretStops(text.data(), static_cast<int>(text.size()), offsets, xs);
        EXPECT_EQ(offsets, starts);
        EXPECT_EQ(offsets, BreakStarts(text));
        ASSERT_EQ(xs.size(), offsets.size());
        // Each grapheme takes room, on the side its direction gives.
        const int width = measurer.Measure(text.data(), static_cast<int>(text.size())).cx;
        EXPECT_EQ(run.rightToLeft ? xs.front() : xs.back(), width);
        EXPECT_EQ(run.rightToLeft ? xs.back() : xs.front(), 0);
        for (size_t k = 1; k < xs.size(); ++k) {
            if (run.rightToLeft)
                EXPECT_LT(xs[k], xs[k - 1]) << k;
            else
                EXPECT_GT(xs[k], xs[k - 1]) << k;
        }
    }
}

TEST_F(Carets, RightToLeftStopsStandWhereUniscribePutsItsCarets) {
    // Ligatures included: lam and alef make one glyph, whose width the
    // carets share.
    for (const Sample& run : samples) {
        if (!run.rightToLeft) continue;
        SCOPED_TRACE(run.name);
        std::string text;
        Starts(run, text);
        const std::vector<int> carets = UniscribeCarets(dc, Wide(text));
        ASSERT_FALSE(carets.empty());
        cMeasurer measurer(dc, true, &fallback);
        std::vector<int> offsets, xs;
        measurer.CaretStops(text.data(), static_cast<int>(text.size()), offsets, xs);
        for (size_t k = 0; k < offsets.size(); ++k)
            EXPECT_EQ(xs[k], carets[static_cast<size_t>(UnitOf(text, offsets[k]))]) << "stop " << k;
    }
}

TEST_F(Carets, TheLamAlefLigatureIsOneGlyphSplitBetweenItsLetters) {
    // What the case above relies on: Uniscribe shapes the pair into one glyph.
    const std::wstring pair = Wide(u8"لا");
    SCRIPT_ITEM items[4];
    int count = 0;
    ASSERT_TRUE(SUCCEEDED(ScriptItemize(pair.data(), 2, 3, nullptr, nullptr, items, &count)));
    SCRIPT_CACHE cache = nullptr;
    WORD glyphs[8], clusters[2];
    SCRIPT_VISATTR attributes[8];
    int glyphCount = 0;
    ASSERT_TRUE(SUCCEEDED(ScriptShape(dc, &cache, pair.data(), 2, 8, &items[0].a, glyphs, clusters, attributes,
                                      &glyphCount)));
    ScriptFreeCache(&cache);
    EXPECT_EQ(glyphCount, 1);
    cMeasurer measurer(dc, true, &fallback);
    std::vector<int> offsets, xs;
    const std::string text = u8"لا";
    measurer.CaretStops(text.data(), static_cast<int>(text.size()), offsets, xs);
    EXPECT_EQ(offsets, (std::vector<int>{0, 2, 4}));
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_GT(xs[0], xs[1]);
    EXPECT_GT(xs[1], xs[2]);
}

TEST_F(Carets, LatinIsDrawnByGdiWithoutLigatures) {
    // Latin text needs no shaping and goes to GDI, which forms no "fi"
    // ligature: every letter is a stop at GDI's own extents.
    const std::string text = "fifl office";
    const std::wstring wide = Wide(text);
    std::vector<INT> extents(wide.size());
    SIZE size;
    ASSERT_TRUE(GetTextExtentExPointW(dc, wide.data(), static_cast<int>(wide.size()), 0, nullptr, extents.data(), &size));
    cMeasurer measurer(dc, true, &fallback);
    std::vector<int> offsets, xs;
    measurer.CaretStops(text.data(), static_cast<int>(text.size()), offsets, xs);
    ASSERT_EQ(offsets.size(), text.size() + 1);
    for (size_t k = 1; k <= text.size(); ++k) {
        EXPECT_EQ(offsets[k], static_cast<int>(k));
        EXPECT_EQ(xs[k], extents[k - 1]) << k;
    }
}

TEST_F(Carets, AnsiGivesEveryByte) {
    const std::string texts[] = {"Zażółć gęślą jaźń", "fifl", "a  b", "x"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<INT> extents(text.size());
        SIZE size;
        ASSERT_TRUE(GetTextExtentExPointA(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, extents.data(),
                                          &size));
        cMeasurer measurer(dc, false, nullptr);
        std::vector<int> offsets, xs;
        measurer.CaretStops(text.data(), static_cast<int>(text.size()), offsets, xs);
        ASSERT_EQ(offsets.size(), text.size() + 1);
        EXPECT_EQ(xs.front(), 0);
        for (size_t k = 1; k <= text.size(); ++k) {
            EXPECT_EQ(offsets[k], static_cast<int>(k));
            EXPECT_GT(xs[k], xs[k - 1]);
            if (k < text.size()) EXPECT_EQ(xs[k], extents[k - 1]) << k;
        }
        EXPECT_EQ(xs.back(), size.cx);
    }
}

TEST_F(Carets, EachGraphemeHasTheColumnsItIsDrawnIn) {
    // Left to right, a grapheme's columns lie between its two stops; in
    // right-to-left and mixed text they are its own units' columns as
    // Uniscribe places them ("!" after Arabic goes the line's way).
    std::vector<Sample> all(std::begin(samples), std::end(samples));
    all.push_back({"Arabic then Latin", {u8"م", u8"ر", u8"ح", u8"ب", u8"ا", u8"!"}, true});
    all.push_back({"Arabic in brackets", {u8"(", u8"م", u8"ر", u8"ح", u8"ب", u8"ا", u8")"}, true});
    for (const Sample& run : all) {
        SCOPED_TRACE(run.name);
        std::string text;
        const std::vector<int> starts = Starts(run, text);
        const int length = static_cast<int>(text.size());
        cMeasurer measurer(dc, true, &fallback);
        std::vector<int> offsets, xs, lefts, rights, columnOffsets;
        measurer.CaretStops(text.data(), length, offsets, xs);
        measurer.GraphemeColumns(text.data(), length, columnOffsets, lefts, rights);
        EXPECT_EQ(columnOffsets, starts);
        ASSERT_EQ(lefts.size(), starts.size() - 1);
        ASSERT_EQ(rights.size(), lefts.size());
        if (!run.rightToLeft) {
            for (size_t k = 0; k < lefts.size(); ++k) {
                EXPECT_EQ(lefts[k], xs[k]) << k;
                EXPECT_EQ(rights[k], xs[k + 1]) << k;
            }
            continue;
        }
        const std::wstring wide = Wide(text);
        SCRIPT_STRING_ANALYSIS ssa = nullptr;
        const int n = static_cast<int>(wide.size());
        ASSERT_TRUE(SUCCEEDED(ScriptStringAnalyse(dc, wide.data(), n, 2 * n + 16, -1, SSA_GLYPHS, 0, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, &ssa)));
        for (size_t k = 0; k < lefts.size(); ++k) {
            int left = INT_MAX, right = INT_MIN;
            for (int unit = UnitOf(text, starts[k]); unit < UnitOf(text, starts[k + 1]); ++unit) {
                int a = 0, b = 0;
                ScriptStringCPtoX(ssa, unit, FALSE, &a);
                ScriptStringCPtoX(ssa, unit, TRUE, &b);
                left = std::min({left, a, b});
                right = std::max({right, a, b});
            }
            EXPECT_EQ(lefts[k], left) << k;
            EXPECT_EQ(rights[k], right) << k;
        }
        ScriptStringFree(&ssa);
    }
}
