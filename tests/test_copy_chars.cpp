// Copying a selection by characters with the markup (copyMarkup true): every
// Clipboard format holds exactly the selected characters. CF_TEXT the source
// between the selection's places, tags inside included but no opening tag
// replayed; HTML Format with what is open where the stretch starts; headers
// and line ends as the selection by words has them. Each case also says
// what the same places copy in the default unit, out to whole words.
#include <string>
#include <tuple>
#include <vector>

#include "CopyTable.h"

using namespace copytable;

namespace {


// Copies a stretch of chat between two places and compares the clipboard with a table of expected
// texts, in both encodings and both selection units. A row gives the messages, the two ends and
// what should come out. The test starts the control, adds the messages, sets the unit and only
// then selects, because a place is looked up in messages that are already in the list. The unit
// picks which text is compared.
struct CharsCase {
    const char* name;
    std::vector<Message> messages;
    int fromMessage;
    Place from;
    int toMessage;
    Place to;
    // CF_TEXT by characters and by words ("{Tm}": message m's time stamp),
    // and the HTML fragment by characters.
    const char* byCharacters;
    // The places are the same and the ends move out to whole words: "ub" inside "gruby" gives
    // "gruby".
    const char* byWords;
    // Compared in the Characters unit only, so a row says nothing about the HTML by words.
    const char* html;
    // 0 keeps the size the fixture starts with. The row that sets 120 needs a list narrow enough
    // to cut its long word, which must still copy without a break.
    int width = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CharsCase. A failure then prints the row's name instead of the raw bytes.
void PrintTo(const CharsCase& c, std::ostream* out) { *out << c.name; }

// A tag is copied as text only if it lies in the stretch. From before "uby" to after "tekst" the
// closing bold tag is inside and kept, the opening one lies before and is left out, and the HTML
// opens bold anew. By words the stretch ends with the last word, so WholeMessage lacks the link's
// closing tag that it has by characters. One line end follows a header, two part the messages.
const CharsCase charsCases[] = {
    {"WholeMessage", {styled}, 0, AtTitle(), 0, AtEnd(),
     u8"Ala {T0}\nto <b>gruby</b> tekst <smile> i <a http://przyklad.pl>odnośnik</a>",
     u8"Ala {T0}\nto <b>gruby</b> tekst <smile> i <a http://przyklad.pl>odnośnik",
     u8"<b>Ala {T0}</b><br>to <b>gruby</b> tekst &lt;smile&gt; i <a href=\"http://przyklad.pl\">odnośnik</a>"},
    {"StartingInsideABoldRun", {styled}, 0, Before(u8"uby"), 0, After(u8"tekst"), u8"uby</b> tekst",
     u8"gruby</b> tekst", u8"<b>uby</b> tekst"},
    {"InsideABoldWord", {styled}, 0, Before(u8"ub"), 0, After(u8"ub"), u8"ub", u8"gruby", u8"<b>ub</b>"},
    {"EndingInsideABoldRun", {styled}, 0, Before(u8"to"), 0, After(u8"gru"), u8"to <b>gru", u8"to <b>gruby",
     u8"to <b>gru</b>"},
    {"AroundABoldWord", {styled}, 0, Before(u8"to"), 0, After(u8"tekst"), u8"to <b>gruby</b> tekst",
     u8"to <b>gruby</b> tekst", u8"to <b>gruby</b> tekst"},
    {"Emoticon", {styled}, 0, Before(u8"<smile>"), 0, After(u8"<smile>"), u8"<smile>", u8"<smile>",
     u8"&lt;smile&gt;"},
    // Places a host gives inside an emoticon's tag take the emoticon whole.
    {"FromInsideAnEmoticonsTag", {styled}, 0, Before(u8"mile>"), 0, After(u8" i"), u8"<smile> i",
     u8"<smile> i", u8"&lt;smile&gt; i"},
    {"ToInsideAnEmoticonsTag", {styled}, 0, Before(u8"tekst"), 0, After(u8"<sm"), u8"tekst <smile>",
     u8"tekst <smile>", u8"tekst &lt;smile&gt;"},
    {"PartOfALink", {styled}, 0, Before(u8"dno"), 0, After(u8"dnoś"), u8"dnoś", u8"odnośnik",
     u8"<a href=\"http://przyklad.pl\">dnoś</a>"},
    {"LinkWhoseWordsAreItsTarget", {{"Ala", u8"zobacz <a http://x.pl>http://x.pl</a> teraz"}}, 0,
     Before(u8"http://x.pl</a>"), 0, After(u8"http://x.pl</a>"), u8"http://x.pl</a>", u8"http://x.pl",
     u8"<a href=\"http://x.pl\">http://x.pl</a>"},
    {"Colour", {{"Ala", u8"<col ff0000>czerwony</col> zwykły"}}, 0, Before(u8"erw"), 0, After(u8"erw"), u8"erw",
     u8"<col ff0000>czerwony", u8"<span style=\"color:#ff0000\">erw</span>"},
    {"CutWordAcrossItsPieces", {{"Ala", longWord}}, 0, Before(u8"Jest"), 0, After(u8"Długa"),
     u8"JestJakaśStrasznieDługa", u8"toJestJakaśStrasznieDługaWiadomość", u8"JestJakaśStrasznieDługa", 120},
    {"TitleEndingWithAColon", {{"Ola:", u8"zwykły tekst"}}, 0, AtTitle(), 0, AtEnd(), u8"Ola: {T0}\nzwykły tekst",
     u8"Ola: {T0}\nzwykły tekst", u8"<b>Ola: {T0}</b><br>zwykły tekst"},
    {"TitleWithoutAColon", {{"Ola", u8"zwykły tekst"}}, 0, AtTitle(), 0, AtEnd(), u8"Ola {T0}\nzwykły tekst",
     u8"Ola {T0}\nzwykły tekst", u8"<b>Ola {T0}</b><br>zwykły tekst"},
    {"LineBreakInside", {{"Ala", u8"one two\nthree four"}}, 0, Before(u8"tw"), 0, After(u8"thr"), u8"two\nthr",
     u8"two\nthree", u8"two<br>thr"},
    {"HeaderOnly", {{"Ala", u8"one two"}}, 0, AtTitle(), 0, Before(u8"one"), u8"Ala {T0}", u8"Ala {T0}",
     u8"<b>Ala {T0}</b>"},
    {"TitleOnly", {{"Ala", u8"one two"}}, 0, AtTitle(), 0, AtTime(), u8"Ala ", u8"Ala ", u8"<b>Ala </b>"},
    {"TimeOnly", {{"Ala", u8"one two"}}, 0, AtTime(), 0, Before(u8"one"), u8"{T0}", u8"{T0}", u8"<b>{T0}</b>"},
    {"ThreeMessages", {{"Ala", u8"one two"}, {"Ola:", u8"three four"}, {"Ala", u8"five six"}}, 0, Before(u8"two"),
     2, After(u8"fi"), u8"two\n\nOla: {T1}\nthree four\n\nAla {T2}\nfi",
     u8"two\n\nOla: {T1}\nthree four\n\nAla {T2}\nfive",
     u8"two<br><br><b>Ola: {T1}</b><br>three four<br><br><b>Ala {T2}</b><br>fi"},
    // The first message gives nothing, not even the line end after it.
    {"FromTheEndOfAMessage", {{"Ala", u8"one <b>two</b>"}, {"Ola:", u8"three four"}}, 0, AtEnd(), 1,
     After(u8"thr"), u8"Ola: {T1}\nthr", u8"Ola: {T1}\nthree", u8"<b>Ola: {T1}</b><br>thr"},
    {"FromTheStartOfABody", {{"Ala", u8"one"}, {"Ola:", u8"three four"}}, 1, Before(u8"three"), 1, AtEnd(),
     u8"three four", u8"three four", u8"three four"},
    {"ToTheEndOfAMessageThenTheNextHeader", {{"Ala", u8"x <b>end</b>"}, {"Ola:", u8"next"}}, 0, Before(u8"nd"), 1,
     AtTime(), u8"nd</b>\n\nOla: ", u8"end\n\nOla: ", u8"<b>nd</b><br><br><b>Ola: </b>"},
};

// The tuple's order is row, encoding, unit; the indexes in the test and in the name generator
// below depend on it.
class CharsCopy : public CopyTableTest,
                  public ::testing::WithParamInterface<std::tuple<CharsCase, Encoding, ListMsgsSelect>> {};

TEST_P(CharsCopy, EveryFormatHoldsTheSelectedSource) {
    const CharsCase& c = std::get<0>(GetParam());
    const ListMsgsSelect unit = std::get<2>(GetParam());
    Start(std::get<1>(GetParam()));
    if (c.width) Resize(c.width, 400);
    Add(c.messages);
    control->selectionUnit = unit;
    // Position looks up each end by message index and place, so the messages must be in the list
    // by now.
    control->SelectRange(Position(c.fromMessage, c.from), Position(c.toMessage, c.to));
    ExpectTexts(unit == ListMsgsSelect::Characters ? c.byCharacters : c.byWords);
    if (unit == ListMsgsSelect::Characters) {
        // The table cannot hold real time stamps, so WithTimes fills in "{Tm}" from the control's
        // own messages.
        EXPECT_EQ(ClipboardHtmlFragment(), WithTimes(c.html, *control));
    }
}

// Combine takes the full product, so each row added to the table runs four times: two encodings by
// two units.
INSTANTIATE_TEST_SUITE_P(Cases, CharsCopy,
                         ::testing::Combine(::testing::ValuesIn(charsCases),
                                            ::testing::Values(Encoding::Ansi, Encoding::Utf8),
                                            ::testing::Values(ListMsgsSelect::Words, ListMsgsSelect::Characters)),
                         [](const ::testing::TestParamInfo<CharsCopy::ParamType>& info) {
                             // GoogleTest takes only letters, digits and underscores here and
                             // needs every name to differ, so row names must be unique and free of
                             // spaces.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    Name(std::get<1>(info.param)) + "_" +
                                    (std::get<2>(info.param) == ListMsgsSelect::Words ? "Words" : "Characters");
                         });

}  // namespace
