// Line breaking: message geometry, filling lines, space runs at a wrap,
// vertical centring, cutting over-long words, and re-layout at other widths.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"

namespace {

// These tests lay out messages at chosen client widths and compare the resulting item list with
// positions worked out from independently measured text sizes. Anonymous helpers rebuild the lines
// from item coordinates, and CheckLayout tests general rules on them and returns their summed
// height. The fixture supplies one shared style, four emoticons and measured font heights, which
// HeightFor turns into an expected message height. Tests usually build a message with Make, look
// at particular items, then pass the message to CheckLayout with the same line width it was laid
// out at. Body items are read from index 2 on, so expected item counts include two leading
// entries.
const char* const kStamp = "[12:34]";
const char* const kLongWord = "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów";


// The line width a style leaves at client width w, from its own numbers.
int AvailableWidth(const cMsgStyle& s, int w) {
    // Written out separately from cMsgStyle::LineWidth so that the tests have their own figure to
    // compare with. With margins of 3, a frame of 1 and a gap of 3, a client width of 300 leaves
    // 300 - 3 - 3 - 2 - 6 - 16 = 270.
    return w - s.margins.left - s.margins.right - 2 * s.frameWidth - 2 * s.gap - 16;
}
// The client width at which a style leaves exactly `wa` for a line.
int ClientWidthFor(const cMsgStyle& s, int wa) {
    // Exact inverse of AvailableWidth, so both must change together. It does not clamp: a zero or
    // negative `wa` gives a client width smaller than the style's fixed parts, which the
    // narrow-line tests need.
    return wa + s.margins.left + s.margins.right + 2 * s.frameWidth + 2 * s.gap + 16;
}

// Hidden items and line breaks take no room on a line, so their coordinates must not be used when
// lines are rebuilt or stacked.
bool IsPlaced(const cMsgItem& it) {
    return it.kind == ItemKind::Text || it.kind == ItemKind::Link ||
           it.kind == ItemKind::Emoticon || it.kind == ItemKind::Piece;
}

std::string Span(const cMsg& msg, const cMsgItem& it) {
    return msg.body.substr(it.textStart, it.textLength);
}

// Looks at the first character alone, which relies on a text item being either a run of spaces or
// a word. The span and length tests come first because they guard the index into the body.
bool IsSpaceRun(const cMsg& msg, const cMsgItem& it) {
    return it.HasTextSpan() && it.textLength > 0 && msg.body[it.textStart] == ' ';
}


// A line as found in the laid-out items: each line's first item stands at
// x = 0, and no item has zero width.
struct Line {
    // Indexes into msg.items rather than copies, because CheckLayout also has to inspect the
    // unplaced items that lie between two lines.
    std::vector<size_t> members;
    int top = 0;
    int height = 0;
    int width = 0;
};

// Recovers lines from coordinates alone, without asking the code under test where it wrapped. The
// result holds indexes, so it goes stale once the message is laid out again.
std::vector<Line> LinesOf(const cMsg& msg) {
    std::vector<Line> lines;
    for (size_t i = 2; i < msg.items.size(); ++i) {
        const cMsgItem& it = msg.items[i];
        if (!IsPlaced(it)) continue;
        // The test for an empty list gives a misplaced first item a line to go into, so a wrong x
        // shows up as a failed expectation instead of an access to a missing line.
        if (it.x == 0 || lines.empty()) lines.emplace_back();
        lines.back().members.push_back(i);
    }
    for (Line& line : lines) {
        for (size_t i : line.members) line.height = std::max(line.height, msg.items[i].cy);
        // Centring gives the tallest item an offset of zero, so its y is the top of the line.
        // Shorter items sit lower and would give a wrong top. The height must therefore be final
        // before this loop runs.
        for (size_t i : line.members)
            if (msg.items[i].cy == line.height) line.top = msg.items[i].y;
        const cMsgItem& last = msg.items[line.members.back()];
        line.width = last.x + last.cx;
    }
    return lines;
}

// Everything a layout at line width `wa` must satisfy; returns the body
// height the lines add up to.
int CheckLayout(const cMsg& msg, int wa) {
    // Expectations here are non-fatal, so one bad layout reports each broken rule; the trace adds
    // the line width and an item dump to those reports.
    SCOPED_TRACE("Wa " + std::to_string(wa) + "\n" + Describe(msg));
    const int bodyLength = static_cast<int>(msg.body.size());
    for (size_t i = 2; i < msg.items.size(); ++i) {
        const cMsgItem& it = msg.items[i];
        if (it.HasTextSpan()) {
            EXPECT_GE(it.textStart, 0) << "item " << i;
            EXPECT_GE(it.textLength, 1) << "item " << i;
            EXPECT_LE(it.textStart + it.textLength, bodyLength) << "item " << i;
        }
        if (it.kind == ItemKind::Piece) {
            EXPECT_TRUE(it.linkTarget.empty()) << "item " << i;
            // Pieces stand right before the item they cut, and cover it in order.
            size_t j = i;
            while (j < msg.items.size() && msg.items[j].kind == ItemKind::Piece) ++j;
            // A run of pieces must be followed by the Hidden word it was cut from. Reaching the
            // end of the list means the word is gone and could not be restored at a larger width.
            EXPECT_LT(j, msg.items.size());
            if (j < msg.items.size()) {
                EXPECT_EQ(int(msg.items[j].kind), int(ItemKind::Hidden));
            }
        }
    }

    std::vector<Line> lines = LinesOf(msg);
    int y = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        SCOPED_TRACE("line " + std::to_string(k));
        // Lines must stack without gaps or overlap: each top equals the sum of the heights before
        // it. For heights 13, 30 and 13 the tops are 0, 13 and 43.
        EXPECT_EQ(line.top, y);
        int x = 0;
        for (size_t i : line.members) {
            const cMsgItem& it = msg.items[i];
            EXPECT_EQ(it.x, x) << "item " << i << " packed after the previous one";
            EXPECT_EQ(it.y, line.top + (line.height - it.cy) / 2) << "item " << i << " centred";
            x += it.cx;
        }
        bool alone = line.members.size() == 1;
        const cMsgItem& first = msg.items[line.members[0]];
        // A single character and an emoticon cannot be divided further, so either may stick out
        // when it stands alone. Without this exception a line width of zero or less could never be
        // met.
        bool overWide = alone && ((first.kind == ItemKind::Piece && first.textLength == 1) ||
                                  first.kind == ItemKind::Emoticon);
        if (!overWide) {
            EXPECT_LE(line.width, wa);
        }

        // A line ends at a line break, or because the next thing did not fit.
        if (k + 1 < lines.size()) {
            size_t next = lines[k + 1].members[0];
            const cMsgItem* candidate = nullptr;
            bool broken = false;
            // Searches from the last placed item to the start of the next line for what ended this
            // one. A dropped space run comes before the next word in the list, so it is found
            // first and is the thing that did not fit. A line break ends the search, since such a
            // line may be short.
            for (size_t j = line.members.back() + 1; j <= next && !candidate && !broken; ++j) {
                const cMsgItem& it = msg.items[j];
                // A Hidden word is passed over here: it follows its own pieces, so it says nothing
                // about why the line ended.
                if (it.kind == ItemKind::LineBreak) broken = true;
                else if (it.kind == ItemKind::Hidden && IsSpaceRun(msg, it)) candidate = &it;
                else if (j == next) candidate = &it;
            }
            if (!broken && candidate && candidate->kind == ItemKind::Piece) {
                size_t h = next;
                while (msg.items[h].kind == ItemKind::Piece) ++h;
                // Two neighbouring pieces with no Hidden item between them belong to one word.
                // That split is measured by CheckCut, so no test is made here. For the first piece
                // of a new word the whole word's width counts, because a word is cut only after it
                // failed to fit whole.
                bool sameWord = msg.items[line.members.back()].kind == ItemKind::Piece &&
                                line.members.back() + 1 < msg.items.size() &&
                                msg.items[line.members.back() + 1].kind == ItemKind::Piece;
                candidate = sameWord ? nullptr : &msg.items[h];
            }
            if (!broken && candidate) {
                // Unplaced items must keep their measured cx for this sum. Take a line of width
                // 40, a dropped run of 20 and a `wa` of 59: 40 + 20 = 60 is greater than 59, so
                // the wrap was due.
                EXPECT_GT(line.width + candidate->cx, wa) << "line " << k << " ended too early";
            }
        }
        y += line.height;
    }
    return y;
}

}  // namespace

// Holds one style for the test to alter and build messages with. The helpers measure text through
// the style's own fonts, so expectations follow whatever fonts are installed.
class LineBreaking : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle(1, 3, 3);
        control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 19, 18);
        control->RegisterEmoticon("sad", RecordingPicture, 1, 1, 15, 15);
        control->RegisterEmoticon("tall", RecordingPicture, 2, 1, 10, 30);
        control->RegisterEmoticon("wide", RecordingPicture, 3, 1, 200, 20);
        // Any non-empty sample will do, since the height of a single line depends on the font and
        // not on the letters. The style must exist before this point.
        bodyCy = MeasureText(S().fontRegular, "ala").cy;
        headerCy = MeasureText(S().titleFont, "ABC").cy;
    }

    // Returns a reference, so a change made through it affects messages built afterwards. Change
    // the style before calling Make, because a message is laid out on construction.
    cMsgStyle& S() { return Style(style); }
    cMsg Make(const std::string& body, int width, const char* title = "Jan:") {
        return cMsg(control.get(), title, body.c_str(), style, 0, width, 0, kStamp);
    }
    // Measures in the font variant that the flags select. Positions of bold or italic words have
    // to be computed with matching flags.
    int Width(const std::string& text, int bold = 0, int italic = 0, int underline = 0) {
        return MeasureText(ExpectedBodyFont(S(), bold, italic, underline), text).cx;
    }
    // The expected height of a message whose lines add up to `lines`.
    int HeightFor(int lines) {
        const cMsgStyle& s = S();
        return s.margins.top + s.frameWidth + headerCy + s.gap + std::max(lines, 16) +
               s.frameWidth + s.margins.bottom;
    }
    // The pieces of the word that item `hidden` was cut into.
    std::vector<const cMsgItem*> PiecesBefore(const cMsg& msg, size_t hidden) {
        std::vector<const cMsgItem*> pieces;
        size_t i = hidden;
        while (i > 0 && msg.items[i - 1].kind == ItemKind::Piece) --i;
        for (; i < hidden; ++i) pieces.push_back(&msg.items[i]);
        return pieces;
    }
    // Checks that the Hidden item `hidden` was cut into longest-fitting pieces
    // measured in its own font.
    void CheckCut(const cMsg& msg, size_t hidden, int wa) {
        const cMsgItem& word = msg.items[hidden];
        ASSERT_EQ(int(word.kind), int(ItemKind::Hidden));
        std::vector<const cMsgItem*> pieces = PiecesBefore(msg, hidden);
        ASSERT_FALSE(pieces.empty()) << Describe(msg);
        HFONT font = ExpectedBodyFont(S(), word.bold, word.italic, word.underline);
        std::string whole = Span(msg, word);
        // Running position in the body: each piece must start where the one before it ended, which
        // rules out both gaps and repeated characters.
        int at = word.textStart;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const cMsgItem& p = *pieces[k];
            SCOPED_TRACE("piece " + std::to_string(k) + " '" + Span(msg, p) + "'");
            EXPECT_EQ(p.textStart, at);
            at += p.textLength;
            SIZE size = MeasureText(font, Span(msg, p));
            EXPECT_EQ(p.cx, size.cx);
            EXPECT_EQ(p.cy, size.cy);
            EXPECT_TRUE(p.cx <= wa || p.textLength == 1);
            // The last piece is left out because it is simply the remainder and may be short. For
            // the others, the extra character in `longer` comes from the start of the next piece,
            // so it is still inside the word.
            if (k + 1 < pieces.size()) {
                // The longest run that fits: one character more would not.
                std::string longer = msg.body.substr(p.textStart, p.textLength + 1);
                EXPECT_GT(MeasureText(font, longer).cx, wa);
                EXPECT_EQ(p.x, 0);
                // Each piece but the last on a line of its own; the last one
                // shares its line and may be centred lower in it.
                if (k + 2 < pieces.size()) {
                    // The next piece is not the last either, so it is alone on its line and has no
                    // centring offset. Only the final piece can share a line with something
                    // taller.
                    EXPECT_EQ(pieces[k + 1]->y, p.y + p.cy);
                } else {
                    EXPECT_GE(pieces[k + 1]->y, p.y + p.cy);
                }
            }
            EXPECT_EQ(p.color, word.color);
            EXPECT_EQ(p.colorDepth, word.colorDepth);
            EXPECT_EQ(p.bold, word.bold);
            EXPECT_EQ(p.italic, word.italic);
            EXPECT_EQ(p.underline, word.underline);
        }
        EXPECT_EQ(at, word.textStart + word.textLength) << "pieces cover the word";
        // The Hidden item keeps the width of the whole word, and that width must exceed the line,
        // or there was no reason to cut.
        EXPECT_GT(word.cx, wa);
    }

    int style = 0;
    int bodyCy = 0;
    int headerCy = 0;
};

TEST_F(LineBreaking, GeometryFollowsTheStyleAndTheWidth) {
    struct StyleCase {
        // The four styles use unequal margins so that swapping two sides changes the result. The
        // last one at width 157 gives 157 - 9 - 2 - 6 - 0 - 16 = 124.
        int frame, left, top, right, bottom, gap;
    } styles[] = {{1, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 0, 0}, {2, 4, 6, 8, 10, 5}, {3, 9, 1, 2, 7, 0}};
    struct BodyCase {
        const char* body;
        int lines;  // the sum of the line heights, in body-font lines or pixels
        bool pixels;
    } bodies[] = {{"", 0, true},           {"\n\n", 0, true},   {"ala ma kota", 1, false},
                  {"ala\nkot", 2, false},  {"a<tall>", 30, true}, {"a\n\n\nb\n", 2, false}};
    const char* titles[] = {"Jan:", ""};
    for (const StyleCase& sc : styles) {
        S().SetFrame(sc.frame, 0);
        S().SetMargins(sc.left, sc.top, sc.right, sc.bottom);
        S().SetGap(sc.gap);
        for (int width : {300, 157}) {
            EXPECT_EQ(S().LineWidth(width),
                      width - sc.left - sc.right - 2 * sc.frame - 2 * sc.gap - 16);
            for (const BodyCase& bc : bodies) {
                for (const char* title : titles) {
                    SCOPED_TRACE(std::string("style F") + std::to_string(sc.frame) + " L" +
                                 std::to_string(sc.left) + " T" + std::to_string(sc.top) + " R" +
                                 std::to_string(sc.right) + " B" + std::to_string(sc.bottom) +
                                 " G" + std::to_string(sc.gap) + ", width " +
                                 std::to_string(width) + ", body \"" + bc.body + "\", title \"" +
                                 title + "\"");
                    cMsg msg = Make(bc.body, width, title);
                    int hb = bc.pixels ? bc.lines : bc.lines * bodyCy;
                    int h = HeightFor(hb);
                    EXPECT_EQ(msg.height, h);
                    // Breaking an already laid-out message again at the same width must give the
                    // same height, so a second run may not build on leftovers of the first.
                    EXPECT_EQ(S().BreakLines(msg, width), h);
                    // Taken from the actual title, which may be empty, whereas HeightFor uses the
                    // fixed header height. The body's top and the message height are thus checked
                    // from different measurements.
                    int ht = MeasureText(S().titleFont, title).cy;
                    EXPECT_EQ(msg.bodyRect.left, sc.left + sc.frame + 2 * sc.gap + 16);
                    EXPECT_EQ(msg.bodyRect.top, sc.top + sc.frame + ht + sc.gap);
                    EXPECT_EQ(msg.bodyRect.right, width - sc.frame - sc.right);
                    EXPECT_EQ(msg.bodyRect.bottom, h - sc.frame - sc.bottom);

                    // The body rectangle shrinks whatever rectangle it is given.
                    RECT outer = {10, 20, 10 + width, 20 + h};
                    HDC dc = GetDC(nullptr);
                    S().ComputeBodyRect(dc, msg, outer);
                    ReleaseDC(nullptr, dc);
                    EXPECT_EQ(outer.left, 10 + msg.bodyRect.left);
                    EXPECT_EQ(outer.top, 20 + msg.bodyRect.top);
                    EXPECT_EQ(outer.right, 10 + msg.bodyRect.right);
                    EXPECT_EQ(outer.bottom, 20 + msg.bodyRect.bottom);
                }
            }
        }
    }
}

TEST_F(LineBreaking, DefaultStyleAtWidth300) {
    cMsgStyle& s = Style(control->AddStyle());
    LOGFONTA title = TitleLogFont(), body = BodyLogFont(), time = TimeLogFont();
    s.SetTitleFont(&title, 0);
    s.SetTextFonts(&body, 0);
    s.SetTimeFont(&time, 0);
    cMsg msg(control.get(), "Jan:", "ala", s.number, 0, 300, 0, kStamp);
    int ht = MeasureText(s.titleFont, "Jan:").cy;
    // The body rectangle is exactly one line width across: 296 - 26 = 270.
    EXPECT_EQ(s.LineWidth(300), 270);
    EXPECT_EQ(msg.bodyRect.left, 26);
    EXPECT_EQ(msg.bodyRect.right, 296);
    EXPECT_EQ(msg.bodyRect.top, ht + 7);
    EXPECT_EQ(msg.bodyRect.bottom, msg.height - 4);
    // headerCy and bodyCy were measured in the fixture's style, so this holds only while both
    // styles have fonts of equal height. The 11 is two margins of 3, two frame lines of 1 and a
    // gap of 3.
    EXPECT_EQ(msg.height, headerCy + std::max(16, bodyCy) + 11);
}

TEST_F(LineBreaking, LayoutStoresTopHeightAndBodyRectButNotWidth) {
    cMsg msg = Make(std::string("ala ma kota ") + kLongWord, 300);
    cMsg narrow = Make(std::string("ala ma kota ") + kLongWord, 120);
    // If both widths gave the same height, the comparisons below would pass even when Layout did
    // nothing.
    ASSERT_GT(narrow.height, msg.height);
    EXPECT_EQ(msg.Layout(120, 77), narrow.height);
    EXPECT_EQ(msg.top, 77);
    EXPECT_EQ(msg.height, narrow.height);
    // Layout uses the width it is given but leaves the stored one alone; updating it is up to the
    // caller.
    EXPECT_EQ(msg.width, 300);
    EXPECT_EQ(msg.bodyRect.left, narrow.bodyRect.left);
    EXPECT_EQ(msg.bodyRect.top, narrow.bodyRect.top);
    EXPECT_EQ(msg.bodyRect.right, narrow.bodyRect.right);
    EXPECT_EQ(msg.bodyRect.bottom, narrow.bodyRect.bottom);
}

TEST_F(LineBreaking, LinesFillUpToTheAvailableWidth) {
    const std::string body =
        "Ala <b>ma</b> <i>kota</i>,   a <col ff0000>kot</col> ma <a http://x.pl>Alę i psa</a>"
        "<smile> oraz\n  <u>wcięcie</u> <tall> i " + std::string(kLongWord) +
        " <b>" + kLongWord + "</b><sad><sad> koniec.";
    // The step of 11 gives 44 widths, from 40 to 513, so wraps fall at many different places in
    // the mixed body. No single position is expected; CheckLayout's rules and the height formula
    // must hold at each width.
    for (int width = 40; width <= 520; width += 11) {
        SCOPED_TRACE("width " + std::to_string(width));
        cMsg msg = Make(body, width);
        int wa = AvailableWidth(S(), width);
        int hb = CheckLayout(msg, wa);
        EXPECT_EQ(msg.height, HeightFor(hb));
    }
}

TEST_F(LineBreaking, AnItemExactlyAsWideAsTheRestOfTheLineFits) {
    // Summed item by item, because the layout measures each item separately; measuring "ala kot"
    // as one string could give another width.
    int wa = Width("ala") + Width(" ") + Width("kot");
    cMsg fits = Make("ala kot", ClientWidthFor(S(), wa));
    ASSERT_EQ(fits.items.size(), 5u);
    EXPECT_EQ(fits.items[4].x, Width("ala") + Width(" "));
    EXPECT_EQ(fits.items[4].y, 0);

    cMsg wraps = Make("ala kot", ClientWidthFor(S(), wa - 1));
    ASSERT_EQ(wraps.items.size(), 5u);
    // One pixel too few affects just the last word. The space was placed before that word was
    // tried, so it stays at the end of the first line.
    EXPECT_EQ(int(wraps.items[3].kind), int(ItemKind::Text)) << "the space fits and stays";
    EXPECT_EQ(wraps.items[4].x, 0);
    EXPECT_EQ(wraps.items[4].y, bodyCy);

    // A word exactly as wide as a line stands whole; one pixel less cuts it.
    int word = Width(kLongWord);
    cMsg whole = Make(std::string("a ") + kLongWord, ClientWidthFor(S(), word));
    ASSERT_EQ(whole.items.size(), 5u) << Describe(whole);
    EXPECT_EQ(int(whole.items[4].kind), int(ItemKind::Text));
    EXPECT_EQ(whole.items[4].x, 0);
    EXPECT_EQ(whole.items[4].y, bodyCy);
    // The last item is the Hidden original, since pieces are inserted in front of the word they
    // replace.
    cMsg cut = Make(kLongWord, ClientWidthFor(S(), word - 1));
    EXPECT_EQ(int(cut.items.back().kind), int(ItemKind::Hidden)) << Describe(cut);
}

TEST_F(LineBreaking, SpaceRunsVanishOnlyWhenTheyWouldBeginAWrappedLine) {
    const int wa = Width("aaaa"), ws = Width("     "), wb = Width("bb");
    // These make sure that "bb" fits on a line of its own in the "aaaa" cases and that "a" fits on
    // the line as wide as the spaces. Otherwise a cut word would disturb the expected positions.
    ASSERT_LT(wb, wa);
    ASSERT_LT(Width("a"), ws);
    struct Case {
        const char* what;
        std::string body;
        int wa;
        unsigned char spaceKind;
        // For cases that expect a Hidden run these two are fillers and are not compared.
        int spaceX, spaceY;  // of a placed space run
        int wordX, wordY;    // of "bb"
    } cases[] = {
        {"all on one line", "aaaa     bb", wa + ws + wb, ItemKind::Text, wa, 0, wa + ws, 0},
        {"the spaces fit at the line end", "aaaa     bb", wa + ws, ItemKind::Text, wa, 0, 0, bodyCy},
        {"the spaces do not fit", "aaaa     bb", wa + ws - 1, ItemKind::Hidden, 0, 0, 0, bodyCy},
        {"the line is full before them", "aaaa     bb", wa, ItemKind::Hidden, 0, 0, 0, bodyCy},
        {"after a line break they indent", "aaaa\n     bb", wa + ws + wb, ItemKind::Text, 0,
         bodyCy, ws, bodyCy},
        {"after a line break on a narrow line", "a\n     bb", ws, ItemKind::Text, 0, bodyCy, 0,
         2 * bodyCy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMsg msg = Make(c.body, ClientWidthFor(S(), c.wa));
        // Zero means not found, which is unambiguous because the search starts at item 2.
        size_t space = 0, word = 0;
        for (size_t i = 2; i < msg.items.size(); ++i) {
            if (msg.items[i].HasTextSpan() && Span(msg, msg.items[i]) == "     ") space = i;
            if (msg.items[i].HasTextSpan() && Span(msg, msg.items[i]) == "bb") word = i;
        }
        ASSERT_TRUE(space && word) << Describe(msg);
        const cMsgItem& s = msg.items[space];
        EXPECT_EQ(int(s.kind), int(c.spaceKind)) << Describe(msg);
        if (c.spaceKind != ItemKind::Hidden) {
            EXPECT_EQ(s.x, c.spaceX);
            EXPECT_EQ(s.y, c.spaceY);
        } else {
            // The original kind is kept beside Hidden, so that a wider layout can bring the run
            // back.
            EXPECT_EQ(int(s.hiddenKind), int(ItemKind::Text));
        }
        EXPECT_EQ(int(msg.items[word].kind), int(ItemKind::Text));
        EXPECT_EQ(msg.items[word].x, c.wordX);
        EXPECT_EQ(msg.items[word].y, c.wordY);
        CheckLayout(msg, c.wa);
    }

    // The line after a dropped run has the whole width: "bb bb" exactly fills it.
    int line = wb + Width(" ") + wb;
    ASSERT_LE(Width("aaa"), line);
    ASSERT_GT(Width("aaa") + ws, line);
    cMsg full = Make("aaa     bb bb", ClientWidthFor(S(), line));
    ASSERT_EQ(full.items.size(), 7u) << Describe(full);
    EXPECT_EQ(int(full.items[3].kind), int(ItemKind::Hidden));
    EXPECT_EQ(full.items[6].x, wb + Width(" "));
    EXPECT_EQ(full.items[6].y, bodyCy);
}

TEST_F(LineBreaking, ItemsAreCentredInTheirLineRoundingDown) {
    for (int extra : {7, 8, 0}) {
        SCOPED_TRACE("emoticon " + std::to_string(extra) + " px taller than the text");
        std::string name = "e" + std::to_string(extra);
        control->RegisterEmoticon(name, RecordingPicture, 0, 1, 10, bodyCy + extra);
        cMsg msg = Make("ala<" + name + ">kot\nala", 300);
        ASSERT_EQ(msg.items.size(), 7u) << Describe(msg);
        // Integer division rounds down: 7 extra pixels give an offset of 3, 8 give 4 and 0 gives
        // 0. The emoticon is the tallest item, so it stays at the top of the line.
        EXPECT_EQ(msg.items[2].y, extra / 2);
        EXPECT_EQ(msg.items[3].y, 0);
        EXPECT_EQ(msg.items[4].y, extra / 2);
        EXPECT_EQ(msg.items[6].y, bodyCy + extra) << "the next line starts below the tall one";
        EXPECT_EQ(msg.height, HeightFor(bodyCy + extra + bodyCy));
    }
    // A 20-pixel emoticon beside 13-pixel text: (20 - 13) / 2 = 3.
    control->RegisterEmoticon("twenty", RecordingPicture, 0, 1, 20, 20);
    cMsg msg = Make("ala <twenty>", 300);
    ASSERT_EQ(msg.items.size(), 5u);
    EXPECT_EQ(msg.items[2].y, (20 - bodyCy) / 2);
    EXPECT_EQ(msg.items[4].y, 0);
}

TEST_F(LineBreaking, OneOrTwoLineBreaksGiveTheSameLines) {
    cMsg one = Make("ala\nkot", 300);
    cMsg two = Make("ala\n\nkot", 300);
    ASSERT_EQ(one.items.size(), 5u);
    // Both breaks stay in the item list, so the counts differ although the lines do not.
    ASSERT_EQ(two.items.size(), 6u);
    EXPECT_EQ(one.items[4].x, 0);
    EXPECT_EQ(one.items[4].y, bodyCy);
    EXPECT_EQ(two.items[5].x, 0);
    EXPECT_EQ(two.items[5].y, bodyCy);
    EXPECT_EQ(one.height, two.height);
    cMsg leading = Make("\n\nala", 300);
    // Breaks before any text do not open empty lines, so the first word still stands at the top.
    EXPECT_EQ(leading.items.back().y, 0);
}

TEST_F(LineBreaking, OverLongWordsAreCutInTheirOwnFont) {
    struct Case {
        const char* open;
        unsigned char kind;
        int bold, italic, underline;
    } cases[] = {
        {"", ItemKind::Text, 0, 0, 0},          {"<b>", ItemKind::Text, 1, 0, 0},
        {"<i>", ItemKind::Text, 0, 1, 0},       {"<b><i><u>", ItemKind::Text, 1, 1, 1},
        {"<col ff0000>", ItemKind::Text, 0, 0, 0}, {"<a cel>", ItemKind::Link, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int width : {90, 150, 260}) {
            SCOPED_TRACE(std::string("\"") + c.open + "\" at width " + std::to_string(width));
            // The tag is left open, so it covers the word to the end of the body and the Hidden
            // word is the last item. The "x " in front puts something on the first line, which
            // shows that a cut starts on a fresh line instead of filling the rest.
            cMsg msg = Make(std::string("x ") + c.open + kLongWord, width);
            int wa = AvailableWidth(S(), width);
            size_t hidden = msg.items.size() - 1;
            const cMsgItem& word = msg.items[hidden];
            ASSERT_EQ(int(word.kind), int(ItemKind::Hidden)) << Describe(msg);
            EXPECT_EQ(int(word.hiddenKind), int(c.kind));
            EXPECT_EQ(word.bold, c.bold);
            EXPECT_EQ(word.italic, c.italic);
            EXPECT_EQ(word.underline, c.underline);
            CheckCut(msg, hidden, wa);
            std::vector<const cMsgItem*> pieces = PiecesBefore(msg, hidden);
            ASSERT_GE(pieces.size(), 2u);
            EXPECT_EQ(pieces.front()->y, bodyCy) << "the cut starts on a new line";
            for (const cMsgItem* p : pieces) {
                EXPECT_EQ(int(p->kind), int(ItemKind::Piece));
                EXPECT_TRUE(p->linkTarget.empty());
            }
            CheckLayout(msg, wa);
        }
    }
    // The bold cut differs from a regular one somewhere, or the case tells nothing.
    bool differs = false;
    for (int width : {90, 150, 260}) {
        cMsg plain = Make(kLongWord, width), bold = Make(std::string("<b>") + kLongWord, width);
        differs = differs || plain.items.size() != bold.items.size() ||
                  plain.items[2].textLength != bold.items[2].textLength;
    }
    EXPECT_TRUE(differs);
}

TEST_F(LineBreaking, EmoticonFollowsTheLastPieceWhenItFits) {
    const std::string body =
        "toJestJakaśStrasznieDługaWiadomośćDoTestowania<sad>PrzecinaniaWyrazów";
    // An emoticon takes up one pixel more across than its registered width.
    const int sadCx = control->FindEmoticon("sad")->width + 1;
    int followed = 0, wrapped = 0;
    for (int width = 80; width <= 300; width += 3) {
        SCOPED_TRACE("width " + std::to_string(width));
        cMsg msg = Make(body, width);
        int wa = AvailableWidth(S(), width);
        CheckLayout(msg, wa);
        size_t emoticon = 0;
        for (size_t i = 2; i < msg.items.size(); ++i)
            if (msg.items[i].kind == ItemKind::Emoticon) emoticon = i;
        ASSERT_GT(emoticon, 2u);
        const cMsgItem& e = msg.items[emoticon];
        const cMsgItem& word = msg.items[emoticon - 1];
        if (word.kind != ItemKind::Hidden) continue;  // the first word was not cut
        CheckCut(msg, emoticon - 1, wa);
        const cMsgItem& last = *PiecesBefore(msg, emoticon - 1).back();
        int lineHeight = std::max(last.cy, e.cy);
        // Undoes the centring of the last piece to get the top of the shared line. With 13-pixel
        // text and a 15-pixel emoticon the piece is lowered by (15 - 13) / 2 = 1, so the top is
        // last.y - 1.
        int lineTop = last.y - (lineHeight - last.cy) / 2;
        if (last.cx + sadCx <= wa) {
            ++followed;
            EXPECT_EQ(e.x, last.cx);
            EXPECT_EQ(e.y, lineTop + (lineHeight - e.cy) / 2);
        } else {
            ++wrapped;
            EXPECT_EQ(e.x, 0);
            EXPECT_GE(e.y, last.y + last.cy) << "it begins the next line";
        }
    }
    // Both counters must move, or the range of widths never reached one of the two branches.
    EXPECT_GT(followed, 0);
    EXPECT_GT(wrapped, 0);
}

TEST_F(LineBreaking, LinesNarrowerThanACharacterStillAdvance) {
    const std::string body = "MMM <b>WW</b> x<smile>\n  y";
    std::vector<int> lineWidths = {3, 1, 0, -1, -40};
    for (int wa : lineWidths) {
        SCOPED_TRACE("Wa " + std::to_string(wa));
        cMsg msg = Make(body, ClientWidthFor(S(), wa));
        EXPECT_EQ(AvailableWidth(S(), msg.width), wa);
        int hb = CheckLayout(msg, wa);
        EXPECT_EQ(msg.height, HeightFor(hb));
        std::string shown;
        for (size_t i = 2; i < msg.items.size(); ++i) {
            const cMsgItem& it = msg.items[i];
            if (it.kind == ItemKind::Piece) {
                EXPECT_EQ(it.textLength, 1);
                EXPECT_EQ(it.x, 0);
                shown += Span(msg, it);
            }
            if (it.kind == ItemKind::Emoticon) {
                EXPECT_EQ(it.x, 0);
            }
            if (it.kind == ItemKind::Text) ADD_FAILURE() << "nothing fits whole:\n" << Describe(msg);
        }
        // No spaces appear here: with nothing fitting, the runs become Hidden, even the one after
        // the line break that would otherwise indent.
        EXPECT_EQ(shown, "MMMWWxy");
        // Every character on a line of its own, and the emoticon too.
        EXPECT_EQ(LinesOf(msg).size(), 8u) << Describe(msg);
    }
    // Client widths of 0 and 1: the whole control is narrower than its margins.
    for (int width : {0, 1}) {
        cMsg msg = Make(kLongWord, width);
        CheckLayout(msg, AvailableWidth(S(), width));
        // Two leading items, the Hidden word, and one piece for each character of the string.
        EXPECT_EQ(msg.items.size(), 3 + std::string(kLongWord).size());
    }
}

TEST_F(LineBreaking, EmoticonWiderThanALineStandsWholeOnItsOwn) {
    const int wideCx = control->FindEmoticon("wide")->width + 1;
    for (int wa : {wideCx - 1, 50, 0, -10}) {
        SCOPED_TRACE("Wa " + std::to_string(wa));
        cMsg msg = Make("<wide>a<wide><wide>", ClientWidthFor(S(), wa));
        // Two leading items plus four body items. When "a" is itself wider than the line it is cut
        // into one piece and also kept as Hidden, which adds one entry.
        ASSERT_EQ(msg.items.size(), 6u + (Width("a") > wa ? 1 : 0)) << Describe(msg);
        int y = 0;
        for (size_t i = 2; i < msg.items.size(); ++i) {
            const cMsgItem& it = msg.items[i];
            if (it.kind == ItemKind::Hidden) continue;
            EXPECT_EQ(it.x, 0) << "item " << i;
            EXPECT_EQ(it.y, y) << "item " << i;
            y += it.cy;
        }
        EXPECT_EQ(CheckLayout(msg, wa), y);
    }
    // Where it fits, it shares the line.
    cMsg msg = Make("a<wide>", ClientWidthFor(S(), Width("a") + wideCx));
    EXPECT_EQ(msg.items[3].x, Width("a"));
}

TEST_F(LineBreaking, GrowingAgainRestoresWordsLinksAndSpaces) {
    const std::string body = "aaaa     bbbb " + std::string(kLongWord) +
                             " <a http://cel.pl>linkDoBardzoDalekiegoMiejscaWSieciŚwiatowej</a> "
                             "<b>" + kLongWord + "</b> koniec";
    cMsg msg = Make(body, 2000);
    // A copy is needed, because Layout rewrites the item list in place.
    const std::vector<cMsgItem> wide = msg.items;
    for (const cMsgItem& it : wide) {
        EXPECT_NE(int(it.kind), int(ItemKind::Hidden));
        EXPECT_NE(int(it.kind), int(ItemKind::Piece));
    }
    int wideHeight = msg.height;

    // One pixel short of "aaaa" and its spaces together, so the space run is certain to be dropped
    // at the first wrap.
    const int narrow = ClientWidthFor(S(), Width("aaaa") + Width("     ") - 1);
    int narrowHeight = msg.Layout(narrow, 0);
    size_t hidden = 0, pieces = 0, linkPieces = 0;
    for (size_t i = 0; i < msg.items.size(); ++i) {
        const cMsgItem& it = msg.items[i];
        if (it.kind == ItemKind::Hidden) ++hidden;
        if (it.kind == ItemKind::Piece) {
            ++pieces;
            EXPECT_TRUE(it.linkTarget.empty());
            // The first piece of the link begins with "link" in the body, so a match proves that
            // the link word was cut. The target stays on the Hidden original and not on the
            // pieces.
            if (msg.body.compare(it.textStart, 4, "link") == 0) ++linkPieces;
        }
    }
    EXPECT_GE(hidden, 4u) << "the space run and three cut runs\n" << Describe(msg);
    EXPECT_GT(linkPieces, 0u);
    CheckLayout(msg, AvailableWidth(S(), narrow));
    const std::vector<cMsgItem> first = msg.items;

    // The same width again: the same layout, no pieces left over.
    EXPECT_EQ(msg.Layout(narrow, 0), narrowHeight);
    ASSERT_EQ(msg.items.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(int(msg.items[i].kind), int(first[i].kind)) << "item " << i;
        EXPECT_EQ(msg.items[i].x, first[i].x) << "item " << i;
        EXPECT_EQ(msg.items[i].y, first[i].y) << "item " << i;
    }

    EXPECT_EQ(msg.Layout(2000, 0), wideHeight);
    // Equal counts show that the pieces were removed and not merely skipped. The loop then checks
    // that kinds, sizes, spans, link targets and the bold flag came back as well.
    ASSERT_EQ(msg.items.size(), wide.size()) << Describe(msg);
    for (size_t i = 0; i < wide.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const cMsgItem& a = msg.items[i];
        const cMsgItem& b = wide[i];
        EXPECT_EQ(int(a.kind), int(b.kind));
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.cx, b.cx);
        EXPECT_EQ(a.cy, b.cy);
        EXPECT_EQ(a.textStart, b.textStart);
        EXPECT_EQ(a.textLength, b.textLength);
        EXPECT_EQ(a.linkTarget, b.linkTarget);
        EXPECT_EQ(a.bold, b.bold);
    }
}
