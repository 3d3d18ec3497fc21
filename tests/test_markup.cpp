// Message content: building a message (cleaned body, time stamp, header items)
// and the markup parser's items for every tag and its edge cases.
#include <cstdio>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Fixture.h"

namespace {

// A fixed stamp keeps the header's text and measured width the same at any time of day.
const char* const kStamp = "[12:34]";


// One item the parser is expected to make.
struct Want {
    // The defaults describe plain text with no tag open, so an expectation names only what
    // differs.
    unsigned char kind = ItemKind::Text;
    std::string text;  // the run's characters, or the emoticon's name
    int bold = 0, italic = 0, underline = 0;
    // Zero is also the colour of a <col> that cannot be read, so only the depth tells it from no
    // colour at all: 1 against 0.
    COLORREF color = 0;
    int depth = 0;
    std::string link;

    // The setters return the object itself so that they can be chained, as in
    // Txt("a").B(1).Col(kRed, 1). The numbers count open tags and are not flags: inside <b><b>
    // bold is 2.
    Want& B(int n) { bold = n; return *this; }
    Want& I(int n) { italic = n; return *this; }
    Want& U(int n) { underline = n; return *this; }
    Want& Col(COLORREF c, int d) { color = c; depth = d; return *this; }
};

Want Txt(const std::string& text) {
    Want w;
    w.text = text;
    return w;
}
// A link of several words becomes one item per word, each carrying the full target.
Want Lnk(const std::string& text, const std::string& target) {
    Want w;
    w.kind = ItemKind::Link;
    w.text = text;
    w.link = target;
    return w;
}
// The name is not compared as text; ExpectItems uses it to look up the registered emoticon.
Want Emo(const std::string& name) {
    Want w;
    w.kind = ItemKind::Emoticon;
    w.text = name;
    return w;
}
Want Br() {
    Want w;
    w.kind = ItemKind::LineBreak;
    return w;
}


class Markup : public ControlTest {
protected:
    // The registered sizes return in the expected item sizes, so a change here alters what the
    // parser has to produce.
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
        control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 19, 18);
        control->RegisterEmoticon("sad", RecordingPicture, 1, 1, 15, 15);
        // A built-in tag wins over an emoticon of the same name.
        control->RegisterEmoticon("b", RecordingPicture, 2, 1, 15, 15);
    }

    // A message whose items are the parser's output alone (no layout yet).
    cMsg Parsed(const std::string& body, const char* title = "Jan:") {
        // The constructor has already parsed and laid out the message. Its items are dropped and
        // parsed anew, so positions are still as the parser left them.
        cMsg msg(control.get(), title, body.c_str(), style, 0, 5000, 0, kStamp);
        msg.items.clear();
        Style(style).Parse(msg);
        return msg;
    }

    // Compares the body's items one by one. Item k of the expectation is item k + 2 of the
    // message, after the title and the time.
    void ExpectItems(const std::string& body, const std::vector<Want>& want) {
        SCOPED_TRACE("body \"" + body + "\"");
        cMsg msg = Parsed(body);
        const cMsgStyle& s = Style(style);
        // The subtraction below is unsigned and would wrap round to a huge count with fewer than
        // two items.
        ASSERT_GE(msg.items.size(), 2u);
        ASSERT_EQ(msg.items.size() - 2, want.size()) << Describe(msg);
        for (size_t k = 0; k < want.size(); ++k) {
            const cMsgItem& it = msg.items[k + 2];
            const Want& w = want[k];
            SCOPED_TRACE("item " + std::to_string(k + 2) + "\n" + Describe(msg));
            ASSERT_EQ(int(it.kind), int(w.kind));
            // Body items stay at the origin until the layout places them.
            EXPECT_EQ(it.x, 0);
            EXPECT_EQ(it.y, 0);
            // A line break has no text, font or size to check.
            if (w.kind == ItemKind::LineBreak) continue;
            if (w.kind == ItemKind::Emoticon) {
                cEmoticon* entry = control->FindEmoticon(w.text);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(it.emoticon, entry);
                // One pixel is added to the width but not to the height: the 15 by 15 "sad" takes
                // 16 across and 15 down.
                EXPECT_EQ(it.cx, entry->width + 1);
                EXPECT_EQ(it.cy, entry->height);
                continue;
            }
            // The range is checked first because substr throws when the start lies past the end of
            // the body.
            ASSERT_GE(it.textStart, 0);
            ASSERT_LE(it.textStart + it.textLength, static_cast<int>(msg.body.size()));
            EXPECT_EQ(msg.body.substr(it.textStart, it.textLength), w.text);
            EXPECT_EQ(it.bold, w.bold);
            EXPECT_EQ(it.italic, w.italic);
            EXPECT_EQ(it.underline, w.underline);
            EXPECT_EQ(it.color, w.color);
            EXPECT_EQ(it.colorDepth, w.depth);
            EXPECT_EQ(it.linkTarget, w.link);
            EXPECT_EQ(it.emoticon, nullptr);
            // The size depends on the font chosen by the open tags, so the expected one is
            // measured with the font for the same state.
            SIZE size = MeasureText(ExpectedBodyFont(s, w.bold, w.italic, w.underline), w.text);
            EXPECT_EQ(it.cx, size.cx);
            EXPECT_EQ(it.cy, size.cy);
        }
    }

    int style = 0;
};

// The tags give red, green, blue, while a COLORREF holds red in its lowest byte. So "ff0000"
// becomes 0x000000FF and "0000d0" becomes 0x00D00000.
constexpr COLORREF kRed = 0x000000FF;    // ff0000
constexpr COLORREF kGreen = 0x0000C000;  // 00c000
constexpr COLORREF kBlue = 0x00D00000;   // 0000d0

// The items leave out the title and the time, which each message has in front.
struct ParseCase {
    const char* what;
    std::string body;
    std::vector<Want> items;
};

}  // namespace

TEST_F(Markup, BodiesYieldTheirItems) {
    // A '<' ends the run before it even when no known tag follows, but the '>' of an unknown tag
    // ends nothing: "<B>gruby</B>" gives "<B>gruby" and "</B>". Spaces are skipped only at the
    // start of the body, not after a line break. An unreadable colour still adds a level, so its
    // </col> has something to close. Inside nested links the first </a> closes only the inner
    // level, and the outer target holds until the second.
    const ParseCase cases[] = {
        {"empty body", "", {}},
        {"spaces only", "     ", {}},
        {"leading spaces are skipped but counted", "   ala  ma", {Txt("ala"), Txt("  "), Txt("ma")}},
        {"unknown tag is a word", "<html>", {Txt("<html>")}},
        {"tag names are case-sensitive", "<B>gruby</B> x",
         {Txt("<B>gruby"), Txt("</B>"), Txt(" "), Txt("x")}},
        {"capital emoticon name", "<SMILE>", {Txt("<SMILE>")}},
        {"brackets around two words", "<ala ma>", {Txt("<ala"), Txt(" "), Txt("ma>")}},
        {"emoticon between words", "ala<smile>kot", {Txt("ala"), Emo("smile"), Txt("kot")}},
        {"two emoticons", "<sad> <smile>", {Emo("sad"), Txt(" "), Emo("smile")}},
        {"built-in tag wins over an emoticon", "<b>x", {Txt("x").B(1)}},
        {"nested bold", "<b><b>raz</b>dwa</b>trzy",
         {Txt("raz").B(2), Txt("dwa").B(1), Txt("trzy")}},
        {"closing tags with nothing open", "</b></i></u></col></a>x", {Txt("x")}},
        {"italic and underline", "<i>a<u>b</i>c</u>d",
         {Txt("a").I(1), Txt("b").I(1).U(1), Txt("c").U(1), Txt("d")}},
        {"every font", "<b><i><u>biu</u>bi</b>i</i><u><b>bu</b></u>",
         {Txt("biu").B(1).I(1).U(1), Txt("bi").B(1).I(1), Txt("i").I(1), Txt("bu").B(1).U(1)}},
        {"attributes hold to the end", "<b><i>ala ma", {Txt("ala").B(1).I(1), Txt(" ").B(1).I(1),
                                                       Txt("ma").B(1).I(1)}},
        {"nested colours",
         "<col ff0000>a<col 00c000>b</col>c</col>d",
         {Txt("a").Col(kRed, 1), Txt("b").Col(kGreen, 2), Txt("c").Col(kRed, 1), Txt("d")}},
        {"colour in capitals, rest of the name ignored", "<col 0000D0xyz>a",
         {Txt("a").Col(kBlue, 1)}},
        {"colour that is not hex", "<col 12zz56>a</col>b", {Txt("a").Col(0, 1), Txt("b")}},
        {"colour with five digits", "<col 12345>a", {Txt("a").Col(0, 1)}},
        {"colour with no digits", "<col >a", {Txt("a").Col(0, 1)}},
        {"space runs carry the state", "<col ff0000><b>a  b",
         {Txt("a").B(1).Col(kRed, 1), Txt("  ").B(1).Col(kRed, 1), Txt("b").B(1).Col(kRed, 1)}},
        {"link", "<a err43434>szczegóły</a>", {Lnk("szczegóły", "err43434")}},
        {"link of two words", "<a http://x.pl/ a b>dwa słowa</a> po",
         {Lnk("dwa", "http://x.pl/ a b"), Txt(" "), Lnk("słowa", "http://x.pl/ a b"), Txt(" "),
          Txt("po")}},
        {"link keeps the attributes", "<b><a t>x</a></b>", {Lnk("x", "t").B(1)}},
        {"emoticon inside a link", "<a t>x<smile>y</a>",
         {Lnk("x", "t"), Emo("smile"), Lnk("y", "t")}},
        {"empty link target", "<a >x</a>y", {Lnk("x", ""), Txt("y")}},
        {"'a' alone is no link", "<a>x", {Txt("<a>x")}},
        {"link without text", "p<a t></a>q", {Txt("p"), Txt("q")}},
        {"link never closed", "<a t>x y", {Lnk("x", "t"), Txt(" "), Lnk("y", "t")}},
        {"only the outermost link counts", "<a out>p<a in>q</a>r</a>s",
         {Lnk("p", "out"), Lnk("q", "out"), Lnk("r", "out"), Txt("s")}},
        {"line break inside a tag name", "x<ab\ncd>y", {Txt("x"), Txt("<ab"), Br(), Txt("cd>y")}},
        {"two line breaks", "ala\n\nkot", {Txt("ala"), Br(), Br(), Txt("kot")}},
        {"line break then spaces", "a\n  b", {Txt("a"), Br(), Txt("  "), Txt("b")}},
        {"'>' outside a tag", "a > b", {Txt("a"), Txt(" "), Txt(">"), Txt(" "), Txt("b")}},
        {"'<' inside a tag name", "<<smile>", {Txt("<"), Emo("smile")}},
        // A '<' with no '>' after it stays text, and the parse ends cleanly.
        {"unclosed '<' after a word", "ala <kot", {Txt("ala"), Txt(" "), Txt("<kot")}},
        {"unclosed '<' names no tag", "a <b x", {Txt("a"), Txt(" "), Txt("<b"), Txt(" "), Txt("x")}},
        {"'<' as the last character", "ala<", {Txt("ala"), Txt("<")}},
        {"'<' alone", "<", {Txt("<")}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectItems(c.body, c.items);
    }
}

TEST_F(Markup, ColourTagsNestDeeperThanTenAndPopBackInOrder) {
    const int depth = 12;
    // Matches the tag written below: k = 1 gives "14eb01", that is red 20, green 235, blue 1, or
    // 0x0001EB14. With 12 levels red reaches 240 and green falls to 15, so each part fits in two
    // hex digits and no two levels share a colour.
    auto colour = [](int k) { return static_cast<COLORREF>((k * 20) | ((255 - k * 20) << 8) | (k << 16)); };
    std::string body;
    std::vector<Want> want;
    for (int k = 1; k <= depth; ++k) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "<col %02x%02x%02x>", k * 20, 255 - k * 20, k);
        // The parentheses build a std::string first, as a char array and a literal cannot be
        // added.
        body += tag + ("w" + std::to_string(k));
        want.push_back(Txt("w" + std::to_string(k)).Col(colour(k), k));
    }
    // Each </col> brings back the colour one level further out. After the last one, at k = 1, the
    // colour and the depth are both 0.
    for (int k = depth; k >= 1; --k) {
        body += "</col>v" + std::to_string(k);
        want.push_back(Txt("v" + std::to_string(k)).Col(k > 1 ? colour(k - 1) : 0, k - 1));
    }
    // One closing tag more than was opened: it must change nothing, but it still separates "v1"
    // from "end".
    body += "</col>end";
    want.push_back(Txt("end"));
    ExpectItems(body, want);
}

// Header positions are negative because they are relative to the start of the body, which lies
// below and to the right. With a gap of 3 the title starts 22 to the left, 16 + 2 * 3, and its own
// height plus 3 above.
TEST_F(Markup, HeaderItemsComeFirstAtTheirFixedPlaces) {
    const char* titles[] = {"Jan:", "", "Zażółć gęślą jaźń:"};
    for (int gap : {0, 3, 7}) {
        Style(style).SetGap(gap);
        for (const char* title : titles) {
            SCOPED_TRACE(std::string("gap ") + std::to_string(gap) + ", title \"" + title + "\"");
            cMsg msg = Parsed("ala", title);
            ASSERT_EQ(msg.items.size(), 3u);
            SIZE t = MeasureText(Style(style).titleFont, title);
            SIZE c = MeasureText(Style(style).timeFont, kStamp);
            // The Time item takes the title's height and not its own, which shows only while the
            // two fonts differ in height.
            ASSERT_NE(c.cy, t.cy) << "the fonts must differ for the Time height to tell";
            const cMsgItem& head = msg.items[0];
            EXPECT_EQ(int(head.kind), int(ItemKind::Title));
            EXPECT_EQ(head.x, -(16 + 2 * gap));
            EXPECT_EQ(head.y, -(t.cy + gap));
            EXPECT_EQ(head.cx, t.cx);
            EXPECT_EQ(head.cy, t.cy);
            const cMsgItem& time = msg.items[1];
            EXPECT_EQ(int(time.kind), int(ItemKind::Time));
            // The time follows the title's text after one gap, so a longer title pushes it to the
            // right.
            EXPECT_EQ(time.x, -(16 + 2 * gap) + t.cx + gap);
            EXPECT_EQ(time.y, -(t.cy + gap));
            EXPECT_EQ(time.cx, c.cx);
            EXPECT_EQ(time.cy, t.cy);
        }
    }
}

TEST_F(Markup, LayoutLeavesTheHeaderItemsWhereTheParserPutThem) {
    cMsg msg(control.get(), "Jan:", "ala ma kota\nx", style, 0, 120, 0, kStamp);
    // The reference message is parsed at a width of 5000 and the other laid out at 120, so equal
    // positions show that the width does not matter to the header.
    cMsg parsed = Parsed("ala ma kota\nx");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(msg.items[i].x, parsed.items[i].x);
        EXPECT_EQ(msg.items[i].y, parsed.items[i].y);
    }
    // A second, narrower layout replaces the body items, and the header must come through that as
    // well.
    msg.Layout(60, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(int(msg.items[i].kind), int(parsed.items[i].kind));
        EXPECT_EQ(msg.items[i].x, parsed.items[i].x);
        EXPECT_EQ(msg.items[i].y, parsed.items[i].y);
    }
}

// ---- Building a message ----

using MessageBuilding = Markup;

// MessageBuilding is another name for the Markup fixture, so its styles and emoticons are
// available here too. A tab becomes eight spaces wherever it stands, with no tab stops: "A czy"
// has five characters and is still followed by eight spaces.
TEST_F(MessageBuilding, TabsBecomeEightSpacesAndCarriageReturnsGo) {
    const std::string eight(8, ' ');
    struct Case {
        const char* given;
        std::string body;
    } cases[] = {
        {"A czy\tto", "A czy" + eight + "to"},
        {"a\t\tb", "a" + eight + eight + "b"},
        {"\tx\t", eight + "x" + eight},
        {"a\r\nb", "a\nb"},
        {"a\r\r\rb\r", "ab"},
        {"\r", ""},
        {"x\r\t\ry", "x" + eight + "y"},
        {"bez zmian <b>x</b>\n", "bez zmian <b>x</b>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        cMsg msg(control.get(), "t", c.given, style, 0, 300, 0, kStamp);
        EXPECT_EQ(msg.body, c.body);
    }
    // The items index the cleaned body: a tab is a run of eight spaces.
    cMsg tabbed(control.get(), "t", "a\tb", style, 0, 300, 0, kStamp);
    // Title, time, "a", the run of spaces and "b". The run covers positions 1 to 8, so "b" starts
    // at 9, although it was at 2 in the text given.
    ASSERT_EQ(tabbed.items.size(), 5u);
    EXPECT_EQ(tabbed.items[3].textStart, 1);
    EXPECT_EQ(tabbed.items[3].textLength, 8);
    EXPECT_EQ(tabbed.items[4].textStart, 9);
}

TEST_F(MessageBuilding, NewMessageStoresItsArgumentsAndHasNoSelection) {
    // The numbers 7, 250 and 40 are all different, so arguments stored in each other's fields
    // would be noticed.
    cMsg msg(control.get(), "Ola:", "tekst", style, 7, 250, 40, kStamp);
    EXPECT_EQ(msg.owner, control.get());
    EXPECT_EQ(msg.style, style);
    EXPECT_EQ(msg.index, 7);
    EXPECT_EQ(msg.width, 250);
    EXPECT_EQ(msg.top, 40);
    EXPECT_EQ(msg.title, "Ola:");
    EXPECT_EQ(msg.time, kStamp);
    EXPECT_EQ(msg.selFirst, -1);
    EXPECT_EQ(msg.selLast, -1);
    // The constructor also does the layout, so the height is known without a further call.
    EXPECT_GT(msg.height, 0);
}

TEST_F(MessageBuilding, EmptyTitleStillHasTitleAndTimeItems) {
    cMsg msg(control.get(), "", "x", style, 0, 300, 0, kStamp);
    ASSERT_GE(msg.items.size(), 2u);
    EXPECT_EQ(int(msg.items[0].kind), int(ItemKind::Title));
    // An empty title keeps its item with no width, so the body still starts at item 2 and the time
    // stands one gap from the title's left edge.
    EXPECT_EQ(msg.items[0].cx, 0);
    EXPECT_EQ(int(msg.items[1].kind), int(ItemKind::Time));
    EXPECT_EQ(msg.items[1].x, msg.items[0].x + Style(style).gap);
}

namespace {
// Builds the expected stamp apart from the control's own code. The precision in %.2d pads with
// zeros. localtime returns a shared buffer, so its fields are used before another call can
// overwrite them.
std::string Stamp(std::time_t when) {
    std::tm* local = std::localtime(&when);
    char text[16];
    std::snprintf(text, sizeof text, "[%.2d:%.2d]", local->tm_hour, local->tm_min);
    return text;
}
}  // namespace

TEST_F(MessageBuilding, TimeStampIsTheLocalHourAndMinute) {
    // The clock is read on both sides of the two calls, so a stamp made between them matches at
    // least one reading even when the minute turns.
    std::time_t before = std::time(nullptr);
    control->AddMessage("Jan:", "x", style);
    control->AddMessage("Jan:", "y", style);
    std::time_t after = std::time(nullptr);
    const std::string& stamp = Msg(0).time;
    // Zero-padded, so "[09:05]" at five past nine; a minute may turn meanwhile.
    EXPECT_TRUE(stamp == Stamp(before) || stamp == Stamp(after)) << stamp;
    // Only when both readings fall in the same minute must the two messages carry the same stamp.
    if (Stamp(before) == Stamp(after)) {
        EXPECT_EQ(Msg(1).time, stamp);
    }
}

TEST_F(MessageBuilding, UnknownStyleFailsBeforeAnythingIsParsed) {
    // One past the newest style and -1 lie just outside the two ends of the valid range. The
    // constructor throws for both, so no message comes into being.
    EXPECT_THROW(cMsg(control.get(), "t", "x", style + 1, 0, 300, 0, kStamp), std::out_of_range);
    EXPECT_THROW(cMsg(control.get(), "t", "x", -1, 0, 300, 0, kStamp), std::out_of_range);
}
