// Right-to-left and mixed bodies in UTF-8 mode: direction, the visual order
// of every line and its alignment.
#include <algorithm>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RtlLines.h"
#include "model/Bidi.h"
#include "text/Measure.h"

namespace {

// One body and what its layout must give. The test adds the body as UTF-8 and compares both
// expectations with what the message reports, and `name` only labels a failure.
struct OrderCase {
    const char* name;
    std::string body;
    // 1 is right to left and 0 is left to right, compared with `Direction()`.
    int direction;
    // The words of the one line, as they stand from the left (spaces left out).
    std::vector<std::string> visual;
};

// The expected words run from the left edge, so a right-to-left body is listed backwards: its
// first word comes last, while "25" and "Linux" keep their own inner order. Punctuation in those
// bodies is expected as separate elements, one per mark ("..." gives three), whereas the
// left-to-right body keeps "..." whole.
const std::vector<OrderCase>& OrderCases() {
    static const std::vector<OrderCase> cases = {
        {"pure Hebrew", u8"שלום מה שלומך", 1, {u8"שלומך", u8"מה", u8"שלום"}},
        {"Arabic with joining", u8"مرحبا بالعالم", 1, {u8"بالعالم", u8"مرحبا"}},
        {"punctuation at both ends", u8"שלום! מה שלומך היום?", 1,
         {u8"?", u8"היום", u8"שלומך", u8"מה", u8"!", u8"שלום"}},
        {"Hebrew with digits and a Latin word", u8"יש לי 25 ספרים על Linux היום", 1,
         {u8"היום", u8"Linux", u8"על", u8"ספרים", u8"25", u8"לי", u8"יש"}},
        {"Polish with a Hebrew phrase", u8"Zosia powiedziała שלום עולם i wyszła", 0,
         {u8"Zosia", u8"powiedziała", u8"עולם", u8"שלום", u8"i", u8"wyszła"}},
        {"markup inside right-to-left text", u8"שלום <b>מה</b> <col ff0000>שלומך</col> <a https://example.com/>קישור</a>!", 1,
         {u8"!", u8"קישור", u8"שלומך", u8"מה", u8"שלום"}},
        {"a leading neutral takes the first strong letter's direction", u8"... שלום world", 1,
         {u8"world", u8"שלום", u8".", u8".", u8"."}},
        {"Latin first stays left to right", u8"hello שלום", 0, {u8"hello", u8"שלום"}},
        {"no strong letter is left to right", u8"123 ... 456", 0, {u8"123", u8"...", u8"456"}},
    };
    return cases;
}

}  // namespace

TEST_F(RtlTest, EachLineStandsInTheBidiOrderAndRightToLeftLinesEndAtTheRightEdge) {
    for (const OrderCase& c : OrderCases()) {
        SCOPED_TRACE(c.name);
        const cMsg& msg = Add("Zosia", c.body);
        EXPECT_EQ(c.direction, msg.Direction());
        const std::vector<VisualLine> lines = VisualLines(msg);
        // Must stop here on failure, because `lines[0]` is read next. It also makes each body
        // short enough to fit one line a condition of the table.
        ASSERT_EQ(1u, lines.size()) << Describe(msg);
        EXPECT_EQ(c.visual, Words(msg, lines[0])) << Describe(msg);
        ExpectAligned(msg, lines[0]);
        ExpectBidiOrder(msg);
    }
}

TEST_F(RtlTest, RightToLeftLinesBreakInLogicalOrderAtEveryWidth) {
    const std::vector<std::string> bodies = {
        u8"שלום! מה שלומך היום? אני בסדר גמור, תודה רבה לך על השאלה היפה",
        u8"مرحبا بالعالم، كيف حالك اليوم؟ أنا بخير والحمد لله شكرا جزيلا",
        u8"Zosia powiedziała שלום עולם מה שלומך היום i wyszła z domu do sklepu",
        u8"יש לי 25 ספרים על Linux ו-3 על Windows, אבל רק 1 על macOS",
    };
    // Each width is set before its bodies are added, and messages pile up in the one control: four
    // widths by four bodies make sixteen.
    for (int width : {140, 200, 260, 420}) {
        Resize(width, 400);
        for (const std::string& body : bodies) {
            SCOPED_TRACE(std::to_string(width) + ": " + body);
            const cMsg& msg = Add("Zosia", body);
            const std::vector<VisualLine> lines = VisualLines(msg);
            // Below 400 every body must wrap to at least two lines. At 420 one line is enough, so
            // there the check only rules out an empty layout.
            EXPECT_GT(lines.size(), width < 400 ? 1u : 0u) << Describe(msg);
            // The words come line by line in the body's order.
            std::vector<int> logical;
            for (const VisualLine& line : lines) {
                // `line.items` holds indices in visual order, so a copy is sorted by `textStart`
                // to get the line's words back in body order. Elements standing as 12, 5, 0 from
                // the left are appended as 0, 5, 12.
                std::vector<int> byStart(line.items);
                std::sort(byStart.begin(), byStart.end(), [&](int a, int b) {
                    return msg.items[static_cast<size_t>(a)].textStart < msg.items[static_cast<size_t>(b)].textStart;
                });
                for (int i : byStart) logical.push_back(msg.items[static_cast<size_t>(i)].textStart);
                ExpectAligned(msg, line);
                for (int i : line.items) {
                    const cMsgItem& item = msg.items[static_cast<size_t>(i)];
                    EXPECT_GE(item.x, 0);
                    // The right edge may be passed by one pixel at most, the left edge not at all.
                    EXPECT_LE(item.x + item.cx, msg.bodyRect.right - msg.bodyRect.left + 1) << Describe(msg);
                }
            }
            // Sorting happened only within a line, so this fails when a word of a later part of
            // the body lands on an earlier line.
            EXPECT_TRUE(std::is_sorted(logical.begin(), logical.end())) << Describe(msg);
            ExpectBidiOrder(msg);
        }
    }
}

TEST_F(RtlTest, ALongRightToLeftWordIsCutIntoPiecesThatReadFromTheRight) {
    Resize(120, 400);
    std::string word;
    // Twelve times four letters gives a 48-letter word with no space to break at, so at this
    // narrow width it has to be cut inside.
    for (int k = 0; k < 12; ++k) word += u8"שלומ";
    const cMsg& msg = Add("Zosia", word + u8" סוף");
    const std::vector<VisualLine> lines = VisualLines(msg);
    ASSERT_GE(lines.size(), 3u) << Describe(msg);
    // Below every valid offset, so a first element starting at 0 passes the strict comparison.
    int previous = -1;
    for (const VisualLine& line : lines) {
        ExpectAligned(msg, line);
        // The rightmost element of every line goes on where the line above ended.
        const cMsgItem& rightmost = msg.items[static_cast<size_t>(line.items.back())];
        EXPECT_GT(rightmost.textStart, previous) << Describe(msg);
        previous = rightmost.textStart;
    }
    ExpectBidiOrder(msg);
}

// With no right-to-left letter the level list stays empty, and the elements follow each other from
// x = 0 in stored order without gaps.
TEST_F(RtlTest, LeftToRightAndAnsiBodiesKeepTheirLayout) {
    const cMsg& msg = Add("Zosia", u8"Zażółć gęślą jaźń, Привіт 日本");
    EXPECT_EQ(0, msg.Direction());
    EXPECT_TRUE(msg.ItemLevels().empty());
    int x = 0;
    // Body elements start at index 2; the ones before them are not part of the running x.
    for (size_t i = 2; i < msg.items.size(); ++i) {
        EXPECT_EQ(x, msg.items[i].x);
        x += msg.items[i].cx;
    }
}


// What laying out a body costs, counted: bidi steps, characters measured
// and line breaking's steps.
namespace {
// The counters are running totals, so only the difference between two readings means anything.
long long BidiWork() { return bidi::Steps() + cMeasurer::CharactersMeasured() + cMsgStyle::LineBreakSteps(); }
}  // namespace

TEST_F(RtlTest, ReLayoutMeasuresNothingAndCostsInProportionToTheBody) {
    const std::string sentence = u8"שלום! יש לי 25 ספרים על Linux, (תודה) ו-Zosia powiedziała שלום עולם. ";
    struct Work {
        long long first, again, measured;
    };
    // Lays out one message of `copies` sentences at two widths and returns the work of each pass.
    // The last `Layout` puts the message back to the control's own width before another is added.
    auto layOut = [&](int copies) {
        std::string body;
        for (int k = 0; k < copies; ++k) body += sentence;
        cMsg& msg = Add("Zosia", body);
        Work work = {};
        long long before = BidiWork();
        msg.Layout(170, msg.top);
        work.first = BidiWork() - before;
        // Read after the first pass, so `measured` covers the second width alone.
        const long long measured = cMeasurer::CharactersMeasured();
        before = BidiWork();
        msg.Layout(230, msg.top);
        work.again = BidiWork() - before;
        work.measured = cMeasurer::CharactersMeasured() - measured;
        msg.Layout(ClientWidth(), msg.top);
        return work;
    };
    const Work small = layOut(40), large = layOut(80);
    // What no width changes is kept: another width measures nothing.
    EXPECT_EQ(0, small.measured);
    EXPECT_EQ(0, large.measured);
    // Twice the text should cost about twice the work: 1000 steps for 40 copies allow up to 2200
    // for 80, while quadratic growth would come near 4000. A zero count for the small body fails
    // too, since the division then gives infinity or NaN.
    EXPECT_LE(static_cast<double>(large.first) / static_cast<double>(small.first), 2.2);
    EXPECT_LE(static_cast<double>(large.again) / static_cast<double>(small.again), 2.2);
}
