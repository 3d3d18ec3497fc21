// Short UTF-8 messages on which Wine's ScriptStringAnalyse, ScriptStringOut
// or ExtTextOutW write past their buffers (found by scanning marks per
// letter 2..80 in Thai, Hebrew, Devanagari, Arabic and Latin, several
// letters each carrying marks, faces and sizes with italic 15 px, and the
// direction controls before runs of supplementary characters): each must
// be laid out, painted and copied back whole with the heaps left sound.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/TextEncoding.h"
#include "text/TextParts.h"

namespace {

// Every heap of the process: the system's (Uniscribe's and GDI's blocks)
// and the C runtime's.
bool HeapsSound() {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < count && i < 256; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return HeapValidate(GetProcessHeap(), 0, nullptr) != 0;
}

std::string Utf8(const std::wstring& text) {
    return text::Utf16ToUtf8(text.data(), static_cast<int>(text.size()));
}

struct Shape {
    const char* what;
    std::wstring text;
};

// `letters` times: the letter, then `marks` marks (cycling through `cycle`).
Shape Stacked(const char* what, unsigned long letter, std::vector<unsigned long> cycle, int marks,
              int letters = 1) {
    Shape shape{what, L""};
    for (int l = 0; l < letters; ++l) {
        if (letter) Put(shape.text, letter);
        for (int m = 0; m < marks; ++m) Put(shape.text, cycle[static_cast<size_t>(m) % cycle.size()]);
    }
    return shape;
}

// The controls, then `count` supplementary characters, then `after`.
Shape Directed(const char* what, std::vector<unsigned long> controls, unsigned long supplementary, int count,
               const std::wstring& after = L"") {
    Shape shape{what, L""};
    for (unsigned long c : controls) Put(shape.text, c);
    Put(shape.text, supplementary, count);
    shape.text += after;
    return shape;
}

std::vector<unsigned long> Range(unsigned long first, unsigned long last) {
    std::vector<unsigned long> out;
    for (unsigned long c = first; c <= last; ++c) out.push_back(c);
    return out;
}

// What the scan found, at and around where each shape began to fail.
std::vector<Shape> FaultTable() {
    std::vector<Shape> table;
    for (int marks : {36, 38, 39, 40, 60, 80}) {
        table.push_back(Stacked("Thai letter, tone marks", 0x0E01, {0x0E49}, marks));
        table.push_back(Stacked("Thai letter, vowel above", 0x0E01, {0x0E34}, marks));
        table.push_back(Stacked("Thai letter, vowel below", 0x0E01, {0x0E38}, marks));
        table.push_back(Stacked("Latin letter, Thai vowel (drawn by GDI)", 'a', {0x0E34}, marks));
        table.push_back(Stacked("Thai marks with no letter", 0, {0x0E49}, marks));
    }
    for (int marks : {42, 46, 60, 80}) {
        table.push_back(Stacked("Hebrew letter, sheva", 0x05D0, {0x05B0}, marks));
        table.push_back(Stacked("Hebrew letter, qamats", 0x05D0, {0x05B8}, marks));
        table.push_back(Stacked("Hebrew letter, accent", 0x05D0, {0x0591}, marks));
        table.push_back(Stacked("Yiddish double vav, sheva", 0x05F0, {0x05B0}, marks));
        table.push_back(Stacked("Arabic letter, fatha", 0x0628, {0x064E}, marks));
        table.push_back(Stacked("Arabic letter, shadda", 0x0628, {0x0651}, marks));
        table.push_back(Stacked("Latin letter, acute", 'a', {0x0301}, marks));
    }
    table.push_back(Stacked("Yiddish double vav, every point", 0x05F0, Range(0x05B0, 0x05BD), 34));
    table.push_back(Stacked("Hebrew letter, every point", 0x05D0, Range(0x05B0, 0x05BD), 37));
    table.push_back(Stacked("Devanagari letter, candrabindu", 0x0915, {0x0901}, 80));
    table.push_back(Stacked("Latin letter, every combining mark", 'a', Range(0x0300, 0x036F), 80));
    // Several letters each with fewer marks: what counts is the marks past
    // the third on each letter, over the whole string.
    table.push_back(Stacked("two Thai letters, 20 marks each", 0x0E01, {0x0E49}, 20, 2));
    table.push_back(Stacked("three Thai letters, 14 marks each", 0x0E01, {0x0E49}, 14, 3));
    table.push_back(Stacked("ten Thai letters, 7 marks each", 0x0E01, {0x0E49}, 7, 10));
    table.push_back(Stacked("40 Thai letters, 4 marks each", 0x0E01, {0x0E49}, 4, 40));
    table.push_back(Stacked("four Hebrew letters, 11 points each", 0x05D0, {0x05B0}, 11, 4));
    table.push_back(Stacked("60 Hebrew letters, 4 points each", 0x05D0, {0x05B0}, 4, 60));
    table.push_back(Stacked("16 Arabic letters, 5 marks each", 0x0628, {0x064E}, 5, 16));
    table.push_back(Stacked("40 Arabic letters, 4 marks each", 0x0628, {0x064E}, 4, 40));
    {
        Shape joined = Stacked("two Arabic letters, 35 marks on the second", 0x0628, {0x064E}, 35);
        joined.text.insert(joined.text.begin(), static_cast<wchar_t>(0x0628));
        table.push_back(joined);
    }
    // A right-to-left override over supplementary characters, with or
    // without a face that has them.
    for (int count : {10, 14, 22, 23, 40})
        table.push_back(Directed("override, CJK extension B", {0x202E}, 0x20000, count));
    for (unsigned long c : {0x2A6D6ul, 0x2F800ul, 0x30000ul, 0x10800ul, 0x10900ul, 0x1E900ul, 0xF0000ul, 0x10FFFDul})
        table.push_back(Directed("override, a supplementary character", {0x202E}, c, 18));
    table.push_back(Directed("letter, then override", {'a', 0x202E}, 0x20000, 14));
    table.push_back(Directed("override, then letter", {0x202E, 'a'}, 0x20000, 14));
    table.push_back(Directed("embedding, then override", {0x202B, 0x202E}, 0x20000, 14));
    {
        std::wstring rest;
        Put(rest, 0x202C);
        Put(rest, 0x20000, 10);
        table.push_back(Directed("override ended and again", {0x202E}, 0x20000, 10, rest));
    }
    return table;
}

struct Face {
    const char* name;
    int height;
    bool italic;
    int weight;
};

class WineTextFault : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        SetUnhandledExceptionFilter(EndOnCrash);
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
    }
    int StyleIn(const Face& face) {
        const int style = AddStyle();
        LOGFONTA font = BodyLogFont();
        font.lfHeight = face.height;
        font.lfItalic = face.italic ? TRUE : FALSE;
        font.lfWeight = face.weight;
        lstrcpynA(font.lfFaceName, face.name, LF_FACESIZE);
        control->GetStyle(style)->SetTextFonts(&font, 0x000000);
        return style;
    }
    // Adds the body, paints, copies the list: the heaps sound after each,
    // and the copy ends with the body as it was given.
    void ExpectSurvives(const std::string& body, int style, const std::string& what) {
        ASSERT_TRUE(HeapsSound()) << "before " << what;
        ASSERT_EQ(0, control->AddMessage("Ala:", body.c_str(), style)) << what;
        ASSERT_TRUE(HeapsSound()) << "after adding " << what;
        control->RedrawBackBuffer();
        ASSERT_TRUE(HeapsSound()) << "after painting " << what;
        WholeRepaintPixels(*control);
        ASSERT_TRUE(HeapsSound()) << "after a repaint aside of " << what;
        control->SelectAll();
        std::string copied;
        control->GetSelectedText(copied);
        ASSERT_TRUE(HeapsSound()) << "after copying " << what;
        const bool endsWithBody =
            copied.size() >= body.size() && copied.compare(copied.size() - body.size(), body.size(), body) == 0;
        EXPECT_TRUE(endsWithBody) << what << ": the body must come back whole";
    }
};

const Face faces[] = {
    {"Tahoma", 13, false, 400}, {"Tahoma", 15, true, 400}, {"DejaVu Sans", 13, false, 400},
    {"Tahoma", 24, false, 400}, {"Tahoma", 15, false, 700},
};

}  // namespace

TEST_F(WineTextFault, EveryShapeFoundIsLaidOutPaintedAndCopiedWithTheHeapsSound) {
    const std::vector<Shape> table = FaultTable();
    for (const Face& face : faces) {
        const int style = StyleIn(face);
        for (const Shape& shape : table) {
            const std::string what = std::string(shape.what) + " (" + std::to_string(shape.text.size()) +
                                     " units) in " + face.name + " " + std::to_string(face.height) +
                                     (face.italic ? " italic" : "") + (face.weight > 400 ? " bold" : "");
            ExpectSurvives(Utf8(shape.text), style, what);
            if (HasFatalFailure()) return;
        }
        // The list is cleared between faces: painting then covers each
        // message again at the top of the view.
        control.reset();
        Destroy();
        Create(300, 400);
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
    }
}

// The same shapes as words among others, in a title, inside markup and
// after a cut at a narrow width.
TEST_F(WineTextFault, ShapesAmongOtherTextSurviveInEveryPlace) {
    const int style = StyleIn(faces[1]);
    const std::vector<Shape> table = FaultTable();
    for (size_t i = 0; i < table.size(); i += 3) {
        const std::string word = Utf8(table[i].text);
        const std::string what = table[i].what;
        ExpectSurvives("przed " + word + " po", style, what + ", among words");
        ExpectSurvives("<b>" + word + "</b><i>" + word + "</i>" + word, style, what + ", in markup");
        if (HasFatalFailure()) return;
        ASSERT_EQ(0, control->AddMessage(word.c_str(), "tytuł", style));
        control->RedrawBackBuffer();
        ASSERT_TRUE(HeapsSound()) << what << ", as a title";
    }
    Resize(60, 400);
    control->RedrawBackBuffer();
    EXPECT_TRUE(HeapsSound()) << "after cutting at a narrow width";
}

// What the limit does where users see it: marks past the thirtieth in a
// row take no room and draw nothing, and every one of them is copied.
TEST_F(WineTextFault, MarksPastTheLimitTakeNoRoomAndAreCopied) {
    const int style = AddStyle();
    for (unsigned long mark : {0x0301ul, 0x0E49ul, 0x05B0ul}) {
        std::wstring limit = L"x";
        Put(limit, mark, uniscribe::mostMarksInARow);
        std::wstring more = L"x";
        Put(more, mark, uniscribe::mostMarksInARow + 25);
        ASSERT_EQ(0, control->AddMessage("a", Utf8(limit).c_str(), style));
        ASSERT_EQ(0, control->AddMessage("a", Utf8(more).c_str(), style));
        const cMsgItem& atLimit = control->messages[0].items[2];
        const cMsgItem& past = control->messages[1].items[2];
        EXPECT_EQ(atLimit.cx, past.cx) << std::hex << mark;
        EXPECT_EQ(atLimit.cy, past.cy) << std::hex << mark;
        control->SelectAll();
        std::wstring copied;
        control->GetSelectedTextW(copied);
        EXPECT_NE(copied.find(more), std::wstring::npos) << std::hex << mark;
        control.reset();
        Destroy();
        Create(300, 400);
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        AddStyle();
    }
}
