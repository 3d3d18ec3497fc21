// Right-to-left and mixed bodies: what is under the pointer is what a press,
// a drag and a double click select, as a stretch of the body in logical order.
#include <string>
#include <vector>

#include "Fixture.h"
#include "RtlLines.h"

namespace {

// A point at a word of the first body line: its left or right end, or its middle.
enum class Edge { Left, Middle, Right };
// The edge is the visual one, in pixels, not the logical one: the right end of a Hebrew word is
// where its bytes start, its left end where they stop.
struct Spot {
    const char* word;
    Edge edge;
};

// One press at `from` and release at `to`. The unit decides which expectations count: by
// characters only `selected` is compared, by words only `firstWord` and `lastWord`, so the unused
// ones stay empty.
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
// In the bytes שלום comes before עולם, though it is drawn to the right of it; the cases on this
// line depend on that difference.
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
    // Needs message m to be in the list already, since the word is looked up among its elements
    // and their widths.
    POINT PointAt(int m, const Spot& spot) {
        const cMsg& msg = Msg(m);
        const int i = FindItem(msg, spot.word);
        const int cx = msg.items[static_cast<size_t>(i)].cx;
        // The ends are taken one pixel inside, so that the point still hits this word and not its
        // neighbour: for a word 30 px wide the offsets are 1, 15 and 29.
        const int dx = spot.edge == Edge::Left ? 1 : spot.edge == Edge::Right ? cx - 1 : cx / 2;
        return AtOffset(m, i, dx);
    }
};

TEST_F(RtlSelectTest, DragsSelectWhatIsUnderThePointerAsALogicalStretch) {
    for (const DragCase& c : DragCases()) {
        SCOPED_TRACE(c.name);
        control->selectionUnit = c.unit;
        Add("Zosia", c.body);
        // Messages of earlier cases stay in the list, so the one just added is the last.
        const int m = static_cast<int>(control->messages.size()) - 1;
        Drag(PointAt(m, c.from), PointAt(m, c.to));
        const cMsg& msg = Msg(m);
        if (c.unit == ListMsgsSelect::Characters) {
            // A negative place cast to size_t would become huge and make substr throw, so the case
            // stops here instead.
            ASSERT_GE(msg.selFromPlace, 0) << Describe(msg);
            // selToPlace is one past the last selected byte. For the first case that is 0..17:
            // three letters of two bytes, a space, and five letters of two bytes.
            EXPECT_EQ(c.selected, msg.body.substr(static_cast<size_t>(msg.selFromPlace),
                                                  static_cast<size_t>(msg.selToPlace - msg.selFromPlace)))
                << msg.selFromPlace << ".." << msg.selToPlace << "\n" << Describe(msg);
        } else {
            // Body words have indexes from 2 up. selFirst and selLast are both inclusive, so each
            // names a word to compare.
            ASSERT_GE(msg.selFirst, 2) << Describe(msg);
            EXPECT_EQ(c.firstWord, TextOf(msg, msg.selFirst)) << Describe(msg);
            EXPECT_EQ(c.lastWord, TextOf(msg, msg.selLast)) << Describe(msg);
        }
        // The next case must start without this one's selection.
        control->ClearSelection();
    }
}

TEST_F(RtlSelectTest, PlacesUnderThePointerFollowTheLettersInBothDirections) {
    control->selectionUnit = ListMsgsSelect::Characters;
    Add("Zosia", hebrew);
    // The drag updates this message in place, so the reference shows the new selection afterwards.
    const cMsg& msg = Msg(0);
    const int word = FindItem(msg, u8"שתיים");
    const std::string second = u8"שתיים";
    const size_t start = msg.body.find(second);
    // Its right end is where it starts, its left end where it ends.
    Drag(AtOffset(0, word, msg.items[static_cast<size_t>(word)].cx - 1), AtOffset(0, word, 1));
    // The first word and its space take 7 bytes and the second word 10, so the places are 7 and
    // 17. Dragging from right to left still gives them in ascending order.
    EXPECT_EQ(static_cast<int>(start), msg.selFromPlace);
    EXPECT_EQ(static_cast<int>(start + second.size()), msg.selToPlace);
}

TEST_F(RtlSelectTest, ADoubleClickOnAWordWithItsPunctuationSelectsTheWholeWord) {
    control->selectionUnit = ListMsgsSelect::Characters;
    Add("Zosia", u8"שלום! מה שלומך");
    const cMsg& msg = Msg(0);
    // The unit is characters, yet a double click takes the word whole: four letters of two bytes
    // and the exclamation mark make 9, and the space after it stays out.
    DoubleClick(At(0, FindItem(msg, u8"שלום")));
    EXPECT_EQ(0, msg.selFromPlace);
    const std::string word = u8"שלום!";
    EXPECT_EQ(static_cast<int>(word.size()), msg.selToPlace);
}

namespace {

// Returns an empty string when the clipboard cannot be opened, lacks the format or cannot be
// locked. The data is read up to its first zero byte, so this suits text formats only.
std::string ClipboardFormatBytes(HWND owner, UINT format) {
    std::string out;
    if (!OpenClipboard(owner)) return out;
    if (HANDLE data = GetClipboardData(format)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            // Copied before unlocking and closing, because the memory belongs to the clipboard;
            // for the same reason it is never freed here.
            out = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

// Same steps and same empty result on failure as ClipboardFormatBytes, but for UTF-16 text.
std::wstring ClipboardWide(HWND owner) {
    std::wstring out;
    if (!OpenClipboard(owner)) return out;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            out = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

// UTF-8 never has fewer bytes than the UTF-16 text has units, so the byte count is a large enough
// buffer, cut afterwards to the count returned: 9 bytes of "שלום!" become 5 units.
std::wstring WideOf(const std::string& utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], static_cast<int>(out.size()))));
    return out;
}

}  // namespace

TEST_F(RtlSelectTest, CopiesAreInLogicalOrderAndHtmlSaysWhichMessagesReadFromTheRight) {
    const std::string rtl = u8"שלום! מה שלומך היום? יש לי 25 ספרים";
    const std::string ltr = u8"Zosia powiedziała שלום עולם";
    Add("Zosia", rtl);
    Add("Ola", ltr);
    struct Case {
        const char* name;
        ListMsgsSelect unit;
    };
    // With everything selected, both units must give the same copy.
    for (const Case& c : {Case{"by words", ListMsgsSelect::Words}, Case{"by characters", ListMsgsSelect::Characters}}) {
        SCOPED_TRACE(c.name);
        control->selectionUnit = c.unit;
        control->SelectAll();
        control->CopySelection();
        // Each message is its name, a space, its time and a line break, then the body. A blank
        // line parts the messages and nothing follows the last.
        const std::wstring expected = L"Zosia " + WideOf(Msg(0).time) + L"\r\n" + WideOf(rtl) + L"\r\n\r\nOla " +
                                      WideOf(Msg(1).time) + L"\r\n" + WideOf(ltr);
        EXPECT_EQ(expected, ClipboardWide(control->hwnd));
        std::string bytes;
        ASSERT_EQ(0, control->GetSelectedText(bytes));
        EXPECT_NE(std::string::npos, bytes.find(rtl));
        // Registering a name that is already registered returns the same format number, so this
        // finds what the control stored under it.
        const std::string html = ClipboardFormatBytes(control->hwnd, RegisterClipboardFormatA("HTML Format"));
        const size_t open = html.find("<div dir=\"rtl\">");
        const size_t close = html.find("</div>");
        ASSERT_NE(std::string::npos, open) << html;
        ASSERT_NE(std::string::npos, close) << html;
        // The right-to-left message alone, its words as given.
        const std::string block = html.substr(open, close - open);
        EXPECT_NE(std::string::npos, block.find(rtl)) << html;
        EXPECT_EQ(std::string::npos, block.find("Ola")) << html;
        // The first and the last "<div" being the same one means that the left-to-right message
        // got none.
        EXPECT_EQ(html.find("<div"), html.rfind("<div")) << html;
        control->ClearSelection();
    }
    // A stretch dragged over part of a Hebrew line is copied as it was written.
    control->selectionUnit = ListMsgsSelect::Characters;
    const cMsg& msg = Msg(0);
    const int first = FindItem(msg, u8"שלום"), third = FindItem(msg, u8"שלומך");
    // From the logical start of the first word, at its right, to the logical end of the third, at
    // its left.
    Drag(AtOffset(0, first, msg.items[static_cast<size_t>(first)].cx - 1), AtOffset(0, third, 1));
    control->CopySelection();
    const std::string part = u8"שלום! מה שלומך";
    EXPECT_NE(std::wstring::npos, ClipboardWide(control->hwnd).find(WideOf(part)));
}
