// Copying as the reader sees it (copyMarkup false): a block per message that
// starts "[hh:mm] Title: ", tags left out, emoticons as their tags, links
// followed by their targets; by places in both selection units and by the
// mouse, in both encodings, through GetSelectedText, GetSelectedTextW and
// the clipboard's CF_TEXT, CF_UNICODETEXT and HTML Format.
#include <string>
#include <tuple>
#include <vector>

#include "CopyTable.h"
#include "clipboard/ReadableText.h"

using namespace copytable;

namespace {

// Checks the readable form of a copy from two sides. Through the control, rows select by places or
// by elements, always with copyMarkup cleared before the selection is made, and the texts are
// compared with the table. Directly, ReadableStretch is called on bodies with awkward edges, on
// random markup whose result must match the items the control parsed, and on growing bodies whose
// cost is counted. The string here is the reading of the whole styled message, shared by the rows
// that expect it unchanged.
const char* const styledRead = u8"{T0} Ala: to gruby tekst <smile> i odnośnik (http://przyklad.pl)";

// A selection from one place to another, and what each unit copies of it.
struct ReadCase {
    // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
    // punctuation.
    const char* name;
    std::vector<Message> messages;
    // Counts from 0 in the row's messages, as does the m of "{Tm}" in the expected texts.
    int fromMessage;
    Place from;
    int toMessage;
    Place to;
    // The words come first here and the characters second, the other way round from CharsCase.
    // Both are plain strings, so swapping them in a new row still compiles.
    const char* byWords;
    const char* byCharacters;
    // A narrow list cuts long words into pieces; 0 keeps the fixture's.
    int width = 0;
};

// A link's target follows the last selected word of the link, even if only "odno" of it is taken.
// It is left out where the link's words are the target itself, also when only "klad" is selected.
// A link inside a link keeps the outer target. Blocks are joined by one line end, and a message
// selected only at its very end gives no block. A title gets a colon if it has none, an empty
// title gets none, and a line break that ends the selection is dropped.
const ReadCase readCases[] = {
    {"WholeMessage", {styled}, 0, AtTitle(), 0, AtEnd(), styledRead, styledRead},
    {"BoldWordInside", {styled}, 0, Before(u8"gruby"), 0, After(u8"gruby"), u8"{T0} Ala: gruby", u8"{T0} Ala: gruby"},
    {"AroundABoldWord", {styled}, 0, Before(u8"to"), 0, After(u8"tekst"), u8"{T0} Ala: to gruby tekst",
     u8"{T0} Ala: to gruby tekst"},
    {"StartingInsideABoldRun", {styled}, 0, Before(u8"uby"), 0, After(u8"tekst"), u8"{T0} Ala: gruby tekst",
     u8"{T0} Ala: uby tekst"},
    {"PartOfAWord", {styled}, 0, Before(u8"tek"), 0, After(u8"tek"), u8"{T0} Ala: tekst", u8"{T0} Ala: tek"},
    {"Emoticon", {styled}, 0, Before(u8"<smile>"), 0, After(u8"<smile>"), u8"{T0} Ala: <smile>",
     u8"{T0} Ala: <smile>"},
    {"EndsInsideAnEmoticonsTag", {styled}, 0, Before(u8"mile>"), 0, After(u8"<sm"), u8"{T0} Ala: <smile>",
     u8"{T0} Ala: <smile>"},
    {"PartOfALinkThatDiffers", {styled}, 0, Before(u8"odno"), 0, After(u8"odno"),
     u8"{T0} Ala: odnośnik (http://przyklad.pl)", u8"{T0} Ala: odno (http://przyklad.pl)"},
    {"LinkWhoseWordsAreItsTarget",
     {{"Ala", u8"zobacz <a http://przyklad.pl>http://przyklad.pl</a> teraz"}}, 0, AtTitle(), 0, AtEnd(),
     u8"{T0} Ala: zobacz http://przyklad.pl teraz", u8"{T0} Ala: zobacz http://przyklad.pl teraz"},
    {"PartOfALinkWhoseWordsAreItsTarget",
     {{"Ala", u8"zobacz <a http://przyklad.pl>http://przyklad.pl</a> teraz"}}, 0, Before(u8"klad.pl</a>"), 0,
     Before(u8".pl</a>"), u8"{T0} Ala: http://przyklad.pl", u8"{T0} Ala: klad"},
    {"LinkOfTwoWordsOnce", {{"Ola:", u8"see <a http://x.pl>the page</a> now"}}, 0, AtTitle(), 0, AtEnd(),
     u8"{T0} Ola: see the page (http://x.pl) now", u8"{T0} Ola: see the page (http://x.pl) now"},
    {"PartOfALinkOfTwoWords", {{"Ola:", u8"see <a http://x.pl>the page</a> now"}}, 0, Before(u8"he page"), 0,
     After(u8"pa"), u8"{T0} Ola: the page (http://x.pl)", u8"{T0} Ola: he pa (http://x.pl)"},
    {"LinkInsideALinkKeepsTheFirstTarget", {{"Ala", u8"<a http://a.pl>x <a http://b.pl>y</a> z</a> po"}}, 0,
     AtTitle(), 0, AtEnd(), u8"{T0} Ala: x y z (http://a.pl) po", u8"{T0} Ala: x y z (http://a.pl) po"},
    {"LinkWithoutATarget", {{"Ala", u8"<a >pusty</a> link"}}, 0, AtTitle(), 0, AtEnd(), u8"{T0} Ala: pusty link",
     u8"{T0} Ala: pusty link"},
    {"LinkLeftOpen", {{"Ala", u8"<a http://x.pl>bez końca"}}, 0, Before(u8"końca"), 0, AtEnd(),
     u8"{T0} Ala: końca (http://x.pl)", u8"{T0} Ala: końca (http://x.pl)"},
    {"TitleWithoutAColonGetsOne", {{"Ola", u8"zwykły tekst"}}, 0, AtTitle(), 0, AtEnd(),
     u8"{T0} Ola: zwykły tekst", u8"{T0} Ola: zwykły tekst"},
    {"EmptyTitle", {{"", u8"sam tekst"}}, 0, AtTitle(), 0, AtEnd(), u8"{T0} sam tekst", u8"{T0} sam tekst"},
    {"LineBreakInside", {{"Ala", u8"one two\nthree four"}}, 0, Before(u8"two"), 0, After(u8"three"),
     u8"{T0} Ala: two\nthree", u8"{T0} Ala: two\nthree"},
    {"EndingOnALineBreak", {{"Ala", u8"one two\nthree four"}}, 0, Before(u8"two"), 0, Before(u8"three"),
     u8"{T0} Ala: two", u8"{T0} Ala: two"},
    {"HeaderOnly", {styled}, 0, AtTitle(), 0, Before(u8"to"), u8"{T0} Ala:", u8"{T0} Ala:"},
    {"TitleOnly", {styled}, 0, AtTitle(), 0, AtTime(), u8"{T0} Ala:", u8"{T0} Ala:"},
    {"ThreeMessages", {{"Ala", u8"one two"}, {"Ola:", u8"three four"}, {"Ala", u8"five six"}}, 0, Before(u8"two"),
     2, After(u8"fi"), u8"{T0} Ala: two\n{T1} Ola: three four\n{T2} Ala: five",
     u8"{T0} Ala: two\n{T1} Ola: three four\n{T2} Ala: fi"},
    {"FromTheEndOfAMessage", {{"Ala", u8"one <b>two</b>"}, {"Ola:", u8"three four"}}, 0, AtEnd(), 1,
     After(u8"thr"), u8"{T1} Ola: three", u8"{T1} Ola: thr"},
    {"EscapesAndUnknownTagsAsShown", {{"Ala", u8"a &amp; b &lt;c&gt; <frown> <b"}}, 0, AtTitle(), 0, AtEnd(),
     u8"{T0} Ala: a &amp; b &lt;c&gt; <frown> <b", u8"{T0} Ala: a &amp; b &lt;c&gt; <frown> <b"},
    {"ColoursAndStrayClosingTags", {{"Ala", u8"<col ff0000>czerwony</col> </b>zwykły <i>kursywa</i>"}}, 0,
     AtTitle(), 0, AtEnd(), u8"{T0} Ala: czerwony zwykły kursywa", u8"{T0} Ala: czerwony zwykły kursywa"},
    {"LeadingSpacesNotShownAndInnerOnesKept", {{"Ala", u8"   wcięty    tekst"}}, 0, AtTitle(), 0, AtEnd(),
     u8"{T0} Ala: wcięty    tekst", u8"{T0} Ala: wcięty    tekst"},
    {"CutWordWhole", {{"Ala", longWord}}, 0, AtTitle(), 0, AtEnd(), u8"{T0} Ala: toJestJakaśStrasznieDługaWiadomość koniec",
     u8"{T0} Ala: toJestJakaśStrasznieDługaWiadomość koniec", 120},
    {"CutWordAcrossItsPieces", {{"Ala", longWord}}, 0, Before(u8"Jest"), 0, After(u8"Długa"),
     u8"{T0} Ala: toJestJakaśStrasznieDługaWiadomość", u8"{T0} Ala: JestJakaśStrasznieDługa", 120},
    {"CutLinkWord", {{"Ala", u8"<a http://x.pl>bardzoDługiOdnośnikKtóryNieMieściSię</a> dalej"}}, 0,
     Before(u8"Długi"), 0, After(u8"Który"), u8"{T0} Ala: bardzoDługiOdnośnikKtóryNieMieściSię (http://x.pl)",
     u8"{T0} Ala: DługiOdnośnikKtóry (http://x.pl)", 120},
};

// Prints the row's name in failure messages; it has to stay in the namespace of ReadCase for
// GoogleTest to find it.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Row, encoding and unit, in the order that the std::get indexes below rely on.
class ReadCopyByPlaces : public CopyTableTest,
                         public ::testing::WithParamInterface<std::tuple<ReadCase, Encoding, ListMsgsSelect>> {};

// Runs each row twice over: first the readable texts, then the same selection copied again with
// markup to show that the HTML stays the same.
TEST_P(ReadCopyByPlaces, TextFormatsHoldWhatTheReaderSees) {
    const ReadCase& c = std::get<0>(GetParam());
    const ListMsgsSelect unit = std::get<2>(GetParam());
    Start(std::get<1>(GetParam()));
    if (c.width) Resize(c.width, 400);
    Add(c.messages);
    control->selectionUnit = unit;
    // Cleared before the selection is made, so that no text with markup is produced for this row.
    control->copyMarkup = false;
    // The ends are looked up in the messages added above; Before and After name a place by the
    // source text next to it, tags included.
    control->SelectRange(Position(c.fromMessage, c.from), Position(c.toMessage, c.to));
    ExpectTexts(unit == ListMsgsSelect::Words ? c.byWords : c.byCharacters);

    // The HTML copy does not change with the text's form.
    const std::string html = ClipboardHtmlFragment();
    // The selection is still the one made above. Only the flag changes, and the explicit copy
    // renews the clipboard, so that the second fragment is not just the first one read again.
    control->copyMarkup = true;
    control->CopySelection();
    EXPECT_EQ(html, ClipboardHtmlFragment());
}

// Two encodings by two units, so four tests for each row.
INSTANTIATE_TEST_SUITE_P(Cases, ReadCopyByPlaces,
                         ::testing::Combine(::testing::ValuesIn(readCases),
                                            ::testing::Values(Encoding::Ansi, Encoding::Utf8),
                                            ::testing::Values(ListMsgsSelect::Words, ListMsgsSelect::Characters)),
                         [](const ::testing::TestParamInfo<ReadCopyByPlaces::ParamType>& info) {
                             // Joined as row, encoding and unit, which keeps the four tests of a
                             // row apart.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    Name(std::get<1>(info.param)) + "_" +
                                    (std::get<2>(info.param) == ListMsgsSelect::Words ? "Words" : "Characters");
                         });

// Selections the mouse or the host makes by elements, in the default unit.
struct ElementCase {
    // Also the first part of the test's name, so it needs to be unique among these rows and made
    // of letters and digits.
    const char* name;
    std::vector<Message> messages;
    // A plain function pointer, so a row's lambda cannot capture anything; what it needs it
    // reaches through the fixture passed in.
    void (*select)(CopyTableTest& t);
    // One text is enough, since these rows run in the default unit only. An empty string means
    // that nothing is selected.
    const char* expected;
};

// The drag runs from the item "gruby" to the item "odnośnik" and takes both words whole, with the
// link's target after the last. Selecting only message 1 of three gives a single block with the
// stamp "{T1}", and no line end before or after it. A double click on item 0 of a message takes
// its title, which still reads as a full header, "{T0} Ala:". One in the blank space near the
// bottom selects nothing.
const ElementCase elementCases[] = {
    {"SelectAllOfTwo", {styled, {"Ola:", u8"Kot ma Alę"}}, [](CopyTableTest& t) { t.SelectAll(); },
     u8"{T0} Ala: to gruby tekst <smile> i odnośnik (http://przyklad.pl)\n{T1} Ola: Kot ma Alę"},
    {"DragFromABoldWordToALink", {styled},
     [](CopyTableTest& t) { t.Drag(t.At(0, t.Item(0, u8"gruby")), t.At(0, t.Item(0, u8"odnośnik"))); },
     u8"{T0} Ala: gruby tekst <smile> i odnośnik (http://przyklad.pl)"},
    {"DoubleClickOnALink", {styled}, [](CopyTableTest& t) { t.DoubleClick(t.At(0, t.Item(0, u8"odnośnik"))); },
     u8"{T0} Ala: odnośnik (http://przyklad.pl)"},
    {"DoubleClickOnTheTitle", {styled}, [](CopyTableTest& t) { t.DoubleClick(t.At(0, 0)); }, u8"{T0} Ala:"},
    {"MiddleMessageOfThree", {{"Ala", u8"one"}, {"Ola", u8"two <b>dwa</b>"}, {"Ala", u8"three"}},
     [](CopyTableTest& t) { t.control->SelectMessages(1, 1); }, u8"{T1} Ola: two dwa"},
    {"BlankSpaceDoubleClick", {{"Ala", u8"one two"}}, [](CopyTableTest& t) { t.DoubleClick(t.NearBottom(0)); }, ""},
};

void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }

// Only a row and an encoding: the unit is not a parameter here.
class ReadCopyByElements : public CopyTableTest,
                           public ::testing::WithParamInterface<std::tuple<ElementCase, Encoding>> {};

// Leaves selectionUnit as the fixture has it, which is what makes these rows a test of the default
// unit.
TEST_P(ReadCopyByElements, TextFormatsHoldWhatTheReaderSees) {
    const ElementCase& c = std::get<0>(GetParam());
    Start(std::get<1>(GetParam()));
    Add(c.messages);
    control->copyMarkup = false;
    // Runs after the messages are added and the flag is cleared, because the lambdas look up items
    // and select at once.
    c.select(*this);
    ExpectTexts(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadCopyByElements,
                         ::testing::Combine(::testing::ValuesIn(elementCases),
                                            ::testing::Values(Encoding::Ansi, Encoding::Utf8)),
                         [](const ::testing::TestParamInfo<ReadCopyByElements::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param));
                         });

// The stretch as a pure function, at the edges of the markup.
TEST(ReadableStretch, ReadsTheMarkupAsTheParserDoes) {
    struct Case {
        const char* name;
        std::string body;
        // Byte offsets into the body, with `to` just past the last byte taken.
        int from, to;  // -1: the body's end
        std::string expected;
    };
    // In "ab<b>cd" the tag fills bytes 2 to 4. The stretch from 1 to 4 ends within it and gives
    // only "b"; the one from 3 starts within it and gives "cd", so no piece of a cut tag shows.
    // Offsets -5 and 99 on "abc" are held to the body, and ends in the wrong order give nothing. A
    // link's words are compared with its target without the spaces around them, so " t " with
    // target "t" shows no target.
    const Case cases[] = {
        {"a '<' before a tag", "x<<b>y</b>", 0, -1, "x<y"},
        {"a '<' inside a link's target", "<a x<y>link</a>", 0, -1, "link (x<y)"},
        {"tag names that style nothing", "<col> <b > <a>", 0, -1, "<col> <b > <a>"},
        {"line breaks kept, blank lines too", "a\n\nb", 0, -1, "a\n\nb"},
        {"an end inside a tag", "ab<b>cd", 1, 4, "b"},
        {"a start inside a tag", "ab<b>cd", 3, -1, "cd"},
        {"nothing between the ends", "abc", 2, 2, ""},
        {"ends the wrong way round", "abc", 2, 1, ""},
        {"ends outside the body", "abc", -5, 99, "abc"},
        {"leading spaces only", "   ", 0, -1, ""},
        {"a link's spaces aside", "<a t> t </a>", 0, -1, " t "},
        {"the target after the link's last taken word", "<a t>x y </a>z", 0, -1, "x y (t) z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Since -1 stands for the body's end, no negative end from this table reaches
        // ReadableStretch; only `from` is tried below zero.
        const int to = c.to < 0 ? static_cast<int>(c.body.size()) : c.to;
        EXPECT_EQ(ReadableStretch(c.body, c.from, to), c.expected);
    }
}

// Without links, the whole body read as the reader sees it is what the
// parser's elements show, one after another: the two read the markup alike.
class ReadableAgreesWithTheParser : public CopyTableTest {};

// Compares two readings of the same body: the items the control made when the message was added,
// and the stretch function over the whole text.
TEST_F(ReadableAgreesWithTheParser, OnRandomMarkup) {
    Start(Encoding::Ansi);
    // No piece starts with "a", so a lone '<' can never grow into an opening link. That matters
    // because a link's target would be added to the readable text but is in no item. Halves such
    // as "<u" and "b>" do join with their neighbours: '<' followed by "b>" makes a real bold tag,
    // while "<col" followed by '>' makes one that styles nothing.
    const char* const pieces[] = {"x",  "kot", " ",     "  ",    "\n",      "<",     ">",    "<b>",
                                  "</b>", "<i>", "</u>", "<col ff0000>", "</col>", "<smile>", "<frown>", "</a>",
                                  "<u", "b>",  "<col", "<>"};
    const int pieceCount = static_cast<int>(sizeof pieces / sizeof pieces[0]);
    // A fixed seed gives the same bodies on every run, so a failure can be repeated.
    unsigned seed = 12345;
    // A linear congruential generator; the unsigned product wraps without undefined behaviour. The
    // low bits of such a generator repeat quickly, so the result is taken from bit 16 up. It lies
    // between 0 and 32767, never negative, which keeps the remainders below valid as indexes.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7fff);
    };
    for (int round = 0; round < 200; ++round) {
        std::string body;
        // From 1 to 12 pieces, so the body is never empty.
        const int count = 1 + next() % 12;
        for (int k = 0; k < count; ++k) body += pieces[next() % pieceCount];
        control->AddMessage("Ala", body.c_str(), style);
        // Refers into the control's list, so it is fetched anew after each message is added and
        // not kept across rounds.
        const cMsg& msg = control->messages.back();
        std::string shown;
        // The first two items are the header's; the body's items start at 2.
        for (int i = 2; i < msg.ItemCount(); ++i) {
            const cMsgItem& item = msg.items[i];
            // Each item knows its stretch of the source by start and length. Tags belong to no
            // item, so joining the stretches leaves out just what the parser took as markup.
            shown += msg.body.substr(static_cast<size_t>(item.sourceStart), static_cast<size_t>(item.sourceLength));
        }
        // Reads msg.body and not the local string, as the items' offsets refer to the control's
        // copy.
        EXPECT_EQ(ReadableStretch(msg.body, 0, static_cast<int>(msg.body.size())), shown) << "body: " << body;
    }
}

// The readable stretch reads each body byte a bounded number of times, a
// link left open and '<'s that never close included: twice the messages or
// twice the body, at most a little over twice the work.
TEST(ReadableStretch, WorkGrowsLinearly) {
    struct Case {
        const char* name;
        std::string unit;
    };
    // Each unit is repeated thousands of times. The second never closes its link and leaves a '<'
    // open each time, so a reader that searched ahead anew from each of them would do work that
    // grows with the square of the length.
    const Case cases[] = {
        {"plain words", "word <b>bold</b> "},
        {"an open link and stray '<'", "<a http://x.pl>x < y "},
        {"tags that name nothing", "<frown> <x y> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns the bytes examined for n units, summed over a whole reading and a short one.
        auto work = [&](int n) {
            std::string body;
            for (int i = 0; i < n; ++i) body += c.unit;
            // The counter runs on across calls, so only the difference from this value belongs to
            // this body.
            const long long before = ReadableBytesExamined();
            // The whole body, and a stretch near its start, which a link
            // open to the end reads on from.
            for (int to : {static_cast<int>(body.size()), static_cast<int>(c.unit.size())})
                EXPECT_FALSE(ReadableStretch(body, 0, to).empty());
            return ReadableBytesExamined() - before;
        };
        // For the open link, whose unit is 21 bytes, these are bodies of 42,000 and 84,000 bytes.
        const long long small = work(2000), large = work(4000);
        // Without this a counter that never moved would pass, as 0 is not more than 2.2 times 0.
        EXPECT_GT(small, 0);
        // Linear work gives a ratio near 2 and quadratic work one near 4. The limit of 2.2 leaves
        // a tenth for costs that do not double exactly. It counts bytes and not time, so the
        // machine's load cannot change the result.
        EXPECT_LE(static_cast<double>(large), 2.2 * static_cast<double>(small));
    }
}

}  // namespace
