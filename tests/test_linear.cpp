// Hostile bodies cost work in proportion to their length: parsing, the first
// layout and a re-layout at another width, counted without a clock, each
// case at two sizes. Words cut from kept widths stand exactly where
// measuring puts them; the header line is measured in its own font whatever
// the DC holds; and sizes a host wrote beyond their ranges overflow nothing.
#include <windows.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "text/Measure.h"
#include "text/Uniscribe.h"

namespace {

const char* const kStamp = "[12:34]";

// Everything the counters say was done so far.
long long WorkSoFar() {
    return cMeasurer::CharactersMeasured() + cMsgStyle::BytesParsed() + cMsgStyle::LineBreakSteps() +
           cKeptWidths::BytesRead() + uniscribe::GraphemeUnitsRead();
}

std::string Repeated(const std::string& unit, int n) {
    std::string out;
    out.reserve(unit.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

// Word i of a body: its number in letters, then enough letters to be wider
// than a narrow line (no two words alike, so none is found kept).
std::string LongWord(int i) {
    std::string word;
    for (int k = 0, rest = i; k < 4; ++k, rest /= 26) word += static_cast<char>('a' + rest % 26);
    return word + "bcdefghijklmnopqrstuvw";
}

std::string LongWords(int n) {
    std::string body;
    for (int i = 0; i < n; ++i) body += LongWord(i) + " ";
    return body;
}

std::string ShortWords(int n, const std::string& between = " ") {
    std::string body;
    for (int i = 0; i < n; ++i) body += "ab" + between;
    return body;
}

struct LinearCase {
    const char* name;
    std::function<std::string(int n)> body;
    int n;           // the smaller size; the larger is twice it
    int width;       // the control's, for the first layout
    int otherWidth;  // of the re-layout
    // ANSI text only: the re-layout finds every cut word's widths kept.
    bool keptWidths;
};

std::vector<LinearCase> LinearCases() {
    return {
        {"a body of '<'", [](int n) { return std::string(static_cast<size_t>(n), '<'); }, 16000, 300, 200, false},
        {"'<' then words and a final '>'",
         [](int n) { return std::string(static_cast<size_t>(n), '<') + ShortWords(n) + ">"; }, 8000, 300, 200,
         false},
        {"'<' before tags that name nothing",
         [](int n) { return std::string(static_cast<size_t>(n), '<') + ShortWords(n, "<x> ") + "<b>"; }, 4000, 300,
         200, false},
        {"words wider than a line", LongWords, 4000, 110, 137, true},
        {"bold words wider than a line", [](int n) { return "<b>" + LongWords(n) + "</b>"; }, 4000, 110, 95, true},
        {"words on one very long line", [](int n) { return ShortWords(n); }, 4000, 110, 1 << 30, false},
        {"words between long runs of spaces", [](int n) { return ShortWords(n, std::string(300, ' ')); }, 4000, 110,
         137, false},
        {"a link target of 100 kB over the words",
         [](int n) { return "<a " + std::string(100000, 'x') + ">" + ShortWords(n) + "</a> " + LongWords(n); }, 4000,
         110, 137, true},
    };
}

// UTF-8 bodies that finding graphemes could make cost the square of their
// length: words of lone continuation bytes, runs of joiners, words of
// regional indicators; their painting is counted too.
std::vector<LinearCase> GraphemeCases() {
    return {
        {"a word of lone continuation bytes", [](int n) { return std::string(static_cast<size_t>(n), '\x80'); },
         4000, 300, 137, false},
        {"continuation bytes after a letter",
         [](int n) { return std::string("a").append(static_cast<size_t>(n), '\xBF'); }, 4000, 110, 300, false},
        {"continuation bytes between truncated sequences",
         [](int n) { return Repeated("\xE2\x82" + std::string(40, '\x80'), n / 42); }, 4000, 300, 137, false},
        {"a message of joiners", [](int n) { return Repeated(u8"\u200D", n); }, 4000, 300, 137, false},
        {"a letter and joiners", [](int n) { return std::string("a").append(Repeated(u8"\u200D", n)); }, 4000, 300,
         137, false},
        {"marks that Wine's items cut off, one after another",
         [](int n) { return Repeated(u8"\u0627\U0001F3FB\u064E", n / 4); }, 4000, 300, 137, false},
        {"a word of flags", [](int n) { return Repeated(u8"\U0001F1F5\U0001F1F1", n / 2); }, 2000, 300, 137, false},
        {"a word of one regional indicator", [](int n) { return Repeated(u8"\U0001F1FA", n); }, 2000, 300, 137,
         false},
    };
}

struct Work {
    long long build = 0;
    long long relayout = 0;
    long long relayoutMeasured = 0;
    long long paint = 0;
};

class Linear : public ControlTest {
protected:
    // The work of adding a message with the body of `c` at size n to a
    // fresh control (parsing and the first layout), and of laying it out
    // again at the other width.
    Work WorkOf(const LinearCase& c, int n, bool utf8) {
        Destroy();
        Create(c.width, 400);
        if (utf8) {
            EXPECT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        }
        const int style = AddStyle();
        const std::string body = c.body(n);
        Work work;
        long long before = WorkSoFar();
        EXPECT_EQ(control->AddMessage("Ala:", body.c_str(), style), 0);
        work.build = WorkSoFar() - before;
        cMsg& msg = control->messages.back();
        before = WorkSoFar();
        const long long measured = cMeasurer::CharactersMeasured();
        msg.Layout(c.otherWidth, msg.top);
        work.relayout = WorkSoFar() - before;
        work.relayoutMeasured = cMeasurer::CharactersMeasured() - measured;
        // Back as the list laid it out, so that the store stays sound.
        msg.Layout(ClientWidth(), msg.top);
        before = WorkSoFar();
        WholeRepaintPixels(*control);
        work.paint = WorkSoFar() - before;
        EXPECT_EQ(StoreProblem(*control), "");
        return work;
    }

    void CheckLinear(const std::vector<LinearCase>& cases, bool utf8, bool painting = false) {
        for (const LinearCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Work single = WorkOf(c, c.n, utf8);
            const Work twice = WorkOf(c, 2 * c.n, utf8);
            EXPECT_LE(twice.build, 2.2 * single.build) << "first layout: " << single.build << ", then " << twice.build;
            EXPECT_LE(twice.relayout, 2.2 * single.relayout)
                << "re-layout: " << single.relayout << ", then " << twice.relayout;
            if (painting)
                EXPECT_LE(twice.paint, 2.2 * single.paint) << "painting: " << single.paint << ", then " << twice.paint;
            if (c.keptWidths && !utf8) {
                EXPECT_EQ(single.relayoutMeasured, 0) << "the cut words were measured again";
                EXPECT_EQ(twice.relayoutMeasured, 0) << "the cut words were measured again";
            }
        }
    }
};

}  // namespace

TEST_F(Linear, HostileBodiesCostInProportionToTheirLength) { CheckLinear(LinearCases(), false); }

TEST_F(Linear, Utf8HostileBodiesCostInProportionToTheirLength) { CheckLinear(LinearCases(), true); }

TEST_F(Linear, HostileGraphemesCostInProportionToTheirLength) { CheckLinear(GraphemeCases(), true, true); }

// One search finds each '>': a body of '<' has each byte read a few times,
// not the rest of the body at every '<'.
TEST_F(Linear, ParsingReadsEachByteOfABodyOfAnglesAFewTimes) {
    const int style = AddStyle();
    const std::string angles(20000, '<');
    for (const std::string& body : {angles, angles + "<b> " + ShortWords(5000) + ">"}) {
        const long long before = cMsgStyle::BytesParsed();
        cMsg msg(control.get(), "Ala:", body.c_str(), style, 0, 300, 0, kStamp);
        EXPECT_LE(cMsgStyle::BytesParsed() - before, 3LL * static_cast<long long>(body.size()));
    }
}

// A link's words share one copy of its target, however many there are.
TEST_F(Linear, TheWordsOfALinkShareOneTarget) {
    const int style = AddStyle();
    const std::string target(100000, 'x');
    const std::string body = "<a " + target + ">" + ShortWords(4000) + "</a> <a inny>cel</a>";
    cMsg msg(control.get(), "Ala:", body.c_str(), style, 0, 300, 0, kStamp);
    const cMsgItem* first = nullptr;
    int words = 0;
    for (const cMsgItem& it : msg.items) {
        if (it.kind != ItemKind::Link || it.linkTarget != target) continue;
        if (!first) first = &it;
        EXPECT_TRUE(it.linkTarget.SharesTextWith(first->linkTarget));
        ++words;
    }
    EXPECT_EQ(words, 4000);
    EXPECT_EQ(msg.items[static_cast<size_t>(FindItem(msg, "cel"))].linkTarget, "inny");
}

namespace {

// The items as compared: everything a layout decides. A hidden item keeps
// the place a layout before gave it (it is neither drawn nor hit): only its
// kind, size and span count.
std::string Items(const cMsg& msg) {
    std::string out;
    for (const cMsgItem& it : msg.items) {
        out += std::to_string(it.kind) + " ";
        if (it.kind != ItemKind::Hidden) out += std::to_string(it.x) + "," + std::to_string(it.y) + " ";
        out += std::to_string(it.cx) + "x" + std::to_string(it.cy) + " " + std::to_string(it.textStart) + "+" +
               std::to_string(it.textLength) + "\n";
    }
    return out;
}

const char* const kCutBodies[] = {
    "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów i reszta",
    "<b>pogrubionyBardzoDługiWyrazDoPocięcia</b> <i>pochylonyBardzoDługiWyrazDoPocięcia</i> "
    "<u>podkreślonyBardzoDługiWyrazDoPocięcia</u> <b><i><u>wszystkoNaraz_wszystkoNaraz</u></i></b>",
    "krótkie <smile> WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii\n"
    "<a http://example.com/x>http://example.com/a/very/long/address/that/is/cut</a>   spacje",
    "ąęśćżźółń_ĄĘŚĆŻŹÓŁŃ_!@#$%^&*()_+{}|:\"<>?~`-=[]\\;',./_0123456789_0123456789",
};

}  // namespace

// A re-layout that cuts words from kept widths gives exactly what measuring
// the pieces gives (a measurer of another DC than the control's keeps no
// widths and measures as before), and what a fresh control gives at that
// width.
TEST_F(Linear, WordsCutFromKeptWidthsStandWhereMeasuringPutsThem) {
    const int style = AddStyle();
    control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 19, 18);
    const int widths[] = {300, 110, 137, 60, 33, 1, 0, -40, 95, 2000};
    for (const char* body : kCutBodies) {
        SCOPED_TRACE(body);
        cMsg kept(control.get(), "Ala:", body, style, 0, 300, 0, kStamp);
        for (int width : widths) {
            SCOPED_TRACE("width " + std::to_string(width));
            const long long measured = cMeasurer::CharactersMeasured();
            kept.Layout(width, 0);
            const bool again = cMeasurer::CharactersMeasured() != measured;

            cMsg measuring(control.get(), "Ala:", body, style, 0, 300, 0, kStamp);
            cMeasurer screen(nullptr);
            ASSERT_NE(screen.dc(), control->Parts().text.MeasureDC());
            measuring.Layout(width, 0, screen);
            EXPECT_EQ(Items(kept), Items(measuring));
            EXPECT_EQ(kept.height, measuring.height);
            EXPECT_EQ(kept.bodyRect.bottom, measuring.bodyRect.bottom);

            cMsg fresh(control.get(), "Ala:", body, style, 0, width, 0, kStamp);
            EXPECT_EQ(Items(kept), Items(fresh));
            EXPECT_EQ(kept.height, fresh.height);
            // Every width after the first few cuts words seen before.
            if (width == 95 || width == 2000) {
                EXPECT_FALSE(again) << "kept widths were measured again";
            }
        }
    }
}

// What keeping widths rests on: in ANSI text the partial extents of one
// measurement are the widths whole-run measurements give the prefixes.
TEST_F(Linear, PartialExtentsAreTheWidthsOfThePrefixes) {
    AddStyle();
    std::string text;
    for (int c = 32; c < 256; ++c) text += static_cast<char>(c);
    text += "WiWiWi..llll";
    const cMsgStyle& s = Style(0);
    HDC dc = CreateCompatibleDC(nullptr);
    for (HFONT font : {s.fontRegular, s.fontBold, s.fontItalic, s.fontUnderline, s.fontBoldItalic,
                       s.fontBoldUnderline, s.fontItalicUnderline, s.fontBoldItalicUnderline, s.titleFont}) {
        HGDIOBJ old = SelectObject(dc, font);
        const int n = static_cast<int>(text.size());
        std::vector<INT> extents(static_cast<size_t>(n));
        INT fit = 0;
        SIZE whole = {0, 0};
        ASSERT_TRUE(GetTextExtentExPointA(dc, text.data(), n, INT_MAX, &fit, extents.data(), &whole));
        ASSERT_EQ(fit, n);
        for (int k = 1; k <= n; ++k) {
            SIZE prefix = {0, 0};
            GetTextExtentPoint32A(dc, text.data(), k, &prefix);
            ASSERT_EQ(extents[k - 1], prefix.cx) << "prefix of " << k;
            ASSERT_EQ(whole.cy, prefix.cy);
        }
        SelectObject(dc, old);
    }
    DeleteDC(dc);
}

// A changed font is measured anew: the widths kept in the old one are not
// used, and the pieces are those a fresh message gets in the new font (the
// parsed words keep the sizes of their parse).
TEST_F(Linear, AChangedFontIsMeasuredAnew) {
    const int style = AddStyle();
    Resize(110, 400);
    const std::string body = LongWords(20);
    control->AddMessage("Ala:", body.c_str(), style);
    LOGFONTA wider = BodyLogFont();
    wider.lfHeight = 19;
    Style(style).SetTextFonts(&wider, 0);
    const long long before = cMeasurer::CharactersMeasured();
    Resize(137, 400);
    EXPECT_GT(cMeasurer::CharactersMeasured(), before);
    cMsg fresh(control.get(), "Ala:", body.c_str(), style, 0, ClientWidth(), 0, kStamp);
    auto pieces = [](const cMsg& msg) {
        std::string out;
        for (const cMsgItem& it : msg.items)
            if (it.kind == ItemKind::Piece)
                out += std::to_string(it.cx) + "x" + std::to_string(it.cy) + " " + std::to_string(it.textStart) + "+" +
                       std::to_string(it.textLength) + "\n";
        return out;
    };
    EXPECT_EQ(pieces(control->messages[0]), pieces(fresh));
    EXPECT_EQ(StoreProblem(*control), "");
}

// Widths are kept only for words a line cut, and within a room of their
// own: a message without such words keeps nothing, nor does UTF-8 text; past
// the room, and for very long words, cutting measures as before.
TEST_F(Linear, WidthsAreKeptOnlyForCutWordsAndWithinTheirRoom) {
    int style = AddStyle();
    Resize(110, 400);
    control->AddMessage("Ala:", "Ala ma kota, a kot ma Alę", style);
    EXPECT_EQ(Style(style).keptWidths, nullptr);
    control->AddMessage("Ala:", LongWords(3).c_str(), style);
    ASSERT_NE(Style(style).keptWidths, nullptr);
    EXPECT_EQ(Style(style).keptWidths->KeptBytes(), 3 * LongWord(0).size());

    std::string body;
    for (int i = 0; i < 600; ++i) body += LongWord(i) + std::string(974, 'x') + " ";
    body += std::string(cKeptWidths::longestWord + 1, 'y');
    control->AddMessage("Ala:", body.c_str(), style);
    EXPECT_LE(Style(style).keptWidths->KeptBytes(), cKeptWidths::mostBytes);
    EXPECT_GT(Style(style).keptWidths->KeptBytes(), cKeptWidths::mostBytes / 2);
    cMsg& msg = control->messages.back();
    msg.Layout(137, msg.top);
    cMsg measuring(control.get(), "Ala:", body.c_str(), style, 0, 300, 0, kStamp);
    cMeasurer screen(nullptr);
    measuring.Layout(137, 0, screen);
    EXPECT_EQ(Items(msg), Items(measuring));

    Destroy();
    Create(110, 400);
    ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
    style = AddStyle();
    control->AddMessage("Ala:", LongWords(3).c_str(), style);
    EXPECT_EQ(Style(style).keptWidths, nullptr);
}

namespace {

HFONT BigFont() {
    LOGFONTA big = BodyLogFont();
    big.lfHeight = 60;
    return CreateFontIndirectA(&big);
}

}  // namespace

// A style without fonts has its header line measured in the font a fresh
// screen DC holds, whatever font something else left in the measuring DC.
TEST_F(Linear, HeaderLineOfAStyleWithoutFontsIsMeasuredInTheScreensFont) {
    const int bare = control->AddStyle();
    HFONT big = BigFont();
    HGDIOBJ old = SelectObject(control->Parts().text.MeasureDC(), big);
    ASSERT_EQ(control->AddMessage("Ala:", "ma kota", bare), 0);
    SelectObject(control->Parts().text.MeasureDC(), old);
    DeleteObject(big);
    const HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(Style(bare).headerLineHeight, MeasureText(system, "ABC").cy);
    EXPECT_EQ(Style(bare).timeLineHeight, MeasureText(system, "ABC").cy);
}

// A measurer that believes the title font selected, while something behind
// its back selected another, measures the header line in the title font.
TEST_F(Linear, HeaderLineIsMeasuredInTheTitleFontWhateverTheDcHolds) {
    const int style = AddStyle();
    cMsgStyle& s = Style(style);
    HFONT big = BigFont();
    {
        cMeasurer measurer(control->Parts().text.MeasureDC());
        measurer.Select(s.titleFont);
        SelectObject(control->Parts().text.MeasureDC(), big);
        s.headerLineHeight = -1;
        EXPECT_EQ(s.HeaderLineHeight(measurer), MeasureText(s.titleFont, "ABC").cy);
        measurer.Select(s.timeFont);
        SelectObject(control->Parts().text.MeasureDC(), big);
        s.timeLineHeight = -1;
        EXPECT_EQ(s.TimeLineHeight(measurer), MeasureText(s.timeFont, "ABC").cy);
    }
    DeleteObject(big);
}

namespace {

// A size of a style or emoticon that a host writes directly.
struct ExtremeField {
    const char* name;
    std::function<void(cMsgStyle&, cEmoticon&, int)> write;
};

}  // namespace

// Sizes a host wrote directly beyond their ranges count as their ranges'
// ends: the layout's sums overflow nothing (the trap build stops at any
// signed overflow), and heights, sizes and the body's place stay sound.
TEST_F(Linear, SizesWrittenBeyondTheirRangesOverflowNothing) {
    const int style = AddStyle();
    control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 19, 18);
    cEmoticon& smile = control->emoticons["smile"];
    const std::vector<ExtremeField> fields = {
        {"left margin", [](cMsgStyle& s, cEmoticon&, int v) { s.margins.left = v; }},
        {"top margin", [](cMsgStyle& s, cEmoticon&, int v) { s.margins.top = v; }},
        {"right margin", [](cMsgStyle& s, cEmoticon&, int v) { s.margins.right = v; }},
        {"bottom margin", [](cMsgStyle& s, cEmoticon&, int v) { s.margins.bottom = v; }},
        {"gap", [](cMsgStyle& s, cEmoticon&, int v) { s.gap = v; }},
        {"frame width", [](cMsgStyle& s, cEmoticon&, int v) { s.frameWidth = v; }},
        {"emoticon width", [](cMsgStyle&, cEmoticon& e, int v) { e.width = v; }},
        {"emoticon height", [](cMsgStyle&, cEmoticon& e, int v) { e.height = v; }},
        {"everything",
         [](cMsgStyle& s, cEmoticon& e, int v) {
             s.margins = {v, v, v, v};
             s.gap = s.frameWidth = e.width = e.height = v;
         }},
    };
    const char* const body = "Ala <smile> ma kota toJestJakaśStrasznieDługaWiadomośćDoTestowania\n<smile><smile>";
    cMsgStyle& s = Style(style);
    const RECT margins = s.margins;
    const int gap = s.gap, frameWidth = s.frameWidth, smileWidth = smile.width, smileHeight = smile.height;
    for (const ExtremeField& f : fields) {
        for (int value : {INT_MAX, INT_MIN, 40000, -40000}) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(value));
            f.write(s, smile, value);
            const int left = ListMsgsLimits::Distance(s.margins.left), top = ListMsgsLimits::Distance(s.margins.top);
            const int right = ListMsgsLimits::Distance(s.margins.right);
            const int bottom = ListMsgsLimits::Distance(s.margins.bottom);
            const int frame = ListMsgsLimits::Size(s.frameWidth), between = ListMsgsLimits::Distance(s.gap);
            for (int width : {300, 110, 0, -1, INT_MAX, INT_MIN}) {
                SCOPED_TRACE("width " + std::to_string(width));
                cMsg msg(control.get(), "Ala:", body, style, 0, width, 0, kStamp);
                for (int layout = 0; layout < 2; ++layout) {
                    EXPECT_GE(msg.height, 0);
                    EXPECT_LE(msg.height, ListMsgsLimits::maxListHeight);
                    for (size_t i = 2; i < msg.items.size(); ++i) {
                        const cMsgItem& it = msg.items[i];
                        EXPECT_GE(it.cx, 0) << "item " << i;
                        EXPECT_GE(it.cy, 0) << "item " << i;
                        EXPECT_GE(it.x, 0) << "item " << i;
                        EXPECT_GE(it.y, 0) << "item " << i;
                        if (it.kind == ItemKind::Emoticon) {
                            EXPECT_EQ(it.cx, ListMsgsLimits::Size(smile.width) + 1);
                            EXPECT_EQ(it.cy, ListMsgsLimits::Size(smile.height));
                        }
                    }
                    const int laidOut = layout == 0 ? width : 137;
                    const long long lineWidth =
                        static_cast<long long>(laidOut) - left - right - 2LL * frame - 2LL * between - 16;
                    EXPECT_EQ(s.LineWidth(laidOut), ListMsgsLimits::Clamp(lineWidth, INT_MIN, INT_MAX));
                    // The body's edges, as the sizes at their ranges' ends give them.
                    EXPECT_EQ(msg.bodyRect.left, left + 2 * between + 16 + frame);
                    EXPECT_EQ(msg.bodyRect.top, frame + top + msg.titleHeight + between);
                    EXPECT_EQ(msg.bodyRect.right,
                              ListMsgsLimits::Clamp(static_cast<long long>(laidOut) - frame - right, INT_MIN, INT_MAX));
                    EXPECT_EQ(msg.bodyRect.bottom, msg.height - bottom - frame);
                    msg.Layout(137, 0);
                }
            }
            s.margins = margins;
            s.gap = gap;
            s.frameWidth = frameWidth;
            smile.width = smileWidth;
            smile.height = smileHeight;
        }
    }
    // In range, the sizes are what they always were.
    cMsg msg(control.get(), "Ala:", "<smile>", style, 0, 300, 0, kStamp);
    EXPECT_EQ(msg.items[2].cx, 20);
    EXPECT_EQ(msg.items[2].cy, 18);
    EXPECT_EQ(s.LineWidth(300), 300 - 3 - 3 - 2 - 6 - 16);
}
