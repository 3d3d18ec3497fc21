// Right-to-left and mixed bodies: what is under the pointer is what a press,
// a drag and a double click select, as a stretch of the body in logical order.
#include <string>
#include <vector>

#include "Fixture.h"
#include "RtlLines.h"

namespace {

// A point at a word of the first body line: its left or right end, or its middle.
enum class Edge { Left, Middle, Right };
struct Spot {
    const char* word;
    Edge edge;
};

struct DragCase {
    const char* name;
    std::string body;
    ListMsgsSelect unit;
    Spot from, to;
    // The body's bytes selected, by characters; by words the first and last
    // word selected.
    std::string selected;
    std::string firstWord, lastWord;
};

const std::string hebrew = u8"אחת שתיים שלוש ארבע";
const std::string mixed = u8"Zosia powiedziała שלום עולם i wyszła";

const std::vector<DragCase>& DragCases() {
    static const std::vector<DragCase> cases = {
        {"from a Hebrew line's right end to its middle by characters", hebrew, ListMsgsSelect::Characters,
         {u8"אחת", Edge::Right}, {u8"שתיים", Edge::Left}, u8"אחת שתיים", "", ""},
        {"the same leftwards by words", hebrew, ListMsgsSelect::Words, {u8"אחת", Edge::Right},
         {u8"שלוש", Edge::Middle}, "", u8"אחת", u8"שלוש"},
        {"from the middle back to the right end by characters", hebrew, ListMsgsSelect::Characters,
         {u8"שלוש", Edge::Left}, {u8"אחת", Edge::Right}, u8"אחת שתיים שלוש", "", ""},
        {"a Hebrew phrase inside Polish, right to left", mixed, ListMsgsSelect::Characters,
         {u8"שלום", Edge::Right}, {u8"עולם", Edge::Left}, u8"שלום עולם", "", ""},
        {"a Hebrew phrase inside Polish, one word from its left end", mixed, ListMsgsSelect::Characters,
         {u8"שלום", Edge::Left}, {u8"שלום", Edge::Right}, u8"שלום", "", ""},
        {"from Polish into the Hebrew phrase by words", mixed, ListMsgsSelect::Words,
         {u8"powiedziała", Edge::Middle}, {u8"עולם", Edge::Middle}, "", u8"powiedziała", u8"עולם"},
        {"the Latin words of a mixed line keep their own order", mixed, ListMsgsSelect::Characters,
         {u8"Zosia", Edge::Left}, {u8"powiedziała", Edge::Right}, u8"Zosia powiedziała", "", ""},
    };
    return cases;
}

}  // namespace

class RtlSelectTest : public RtlTest {
protected:
    POINT PointAt(int m, const Spot& spot) {
        const cMsg& msg = Msg(m);
        const int i = FindItem(msg, spot.word);
        const int cx = msg.items[static_cast<size_t>(i)].cx;
        const int dx = spot.edge == Edge::Left ? 1 : spot.edge == Edge::Right ? cx - 1 : cx / 2;
        return AtOffset(m, i, dx);
    }
};

TEST_F(RtlSelectTest, DragsSelectWhatIsUnderThePointerAsALogicalStretch) {
    for (const DragCase& c : DragCases()) {
        SCOPED_TRACE(c.name);
        control->selectionUnit = c.unit;
        Add("Zosia", c.body);
        const int m = static_cast<int>(control->messages.size()) - 1;
        Drag(PointAt(m, c.from), PointAt(m, c.to));
        const cMsg& msg = Msg(m);
        if (c.unit == ListMsgsSelect::Characters) {
            ASSERT_GE(msg.selFromPlace, 0) << Describe(msg);
            EXPECT_EQ(c.selected, msg.body.substr(static_cast<size_t>(msg.selFromPlace),
                                                  static_cast<size_t>(msg.selToPlace - msg.selFromPlace)))
                << msg.selFromPlace << ".." << msg.selToPlace << "\n" << Describe(msg);
        } else {
            ASSERT_GE(msg.selFirst, 2) << Describe(msg);
            EXPECT_EQ(c.firstWord, TextOf(msg, msg.selFirst)) << Describe(msg);
            EXPECT_EQ(c.lastWord, TextOf(msg, msg.selLast)) << Describe(msg);
        }
        control->ClearSelection();
    }
}

TEST_F(RtlSelectTest, PlacesUnderThePointerFollowTheLettersInBothDirections) {
    control->selectionUnit = ListMsgsSelect::Characters;
    Add("Zosia", hebrew);
    const cMsg& msg = Msg(0);
    const int word = FindItem(msg, u8"שתיים");
    const std::string second = u8"שתיים";
    const size_t start = msg.body.find(second);
    // Its right end is where it starts, its left end where it ends.
    Drag(AtOffset(0, word, msg.items[static_cast<size_t>(word)].cx - 1), AtOffset(0, word, 1));
    EXPECT_EQ(static_cast<int>(start), msg.selFromPlace);
    EXPECT_EQ(static_cast<int>(start + second.size()), msg.selToPlace);
}

TEST_F(RtlSelectTest, ADoubleClickOnAWordWithItsPunctuationSelectsTheWholeWord) {
    control->selectionUnit = ListMsgsSelect::Characters;
    Add("Zosia", u8"שלום! מה שלומך");
    const cMsg& msg = Msg(0);
    DoubleClick(At(0, FindItem(msg, u8"שלום")));
    EXPECT_EQ(0, msg.selFromPlace);
    const std::string word = u8"שלום!";
    EXPECT_EQ(static_cast<int>(word.size()), msg.selToPlace);
}
