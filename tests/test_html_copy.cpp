// Copying as HTML: the fragment a selection's markup gives, and the
// "HTML Format" block that CopySelection puts on the clipboard beside CF_TEXT.
// This program replaces the global operator new (to run out of memory during
// a copy), so it is a program of its own.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "FailingAllocator.h"
#include "Fixture.h"
#include "clipboard/HtmlFormat.h"


namespace {

UINT HtmlFormatId() { return RegisterClipboardFormatA("HTML Format"); }

// The bytes of a clipboard format up to its NUL, "<none>" when it is absent.
std::string ClipboardBytes(UINT format) {
    if (!OpenClipboard(nullptr)) return "<not opened>";
    std::string bytes = "<none>";
    if (HANDLE data = GetClipboardData(format)) {
        if (const char* memory = static_cast<const char*>(GlobalLock(data))) {
            size_t size = GlobalSize(data);
            size_t length = strnlen(memory, size);
            bytes.assign(memory, length);
            if (length == size) bytes += "<no NUL>";
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

const char* const sentinel = "earlier clipboard text";

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Reads "Name:dddddddddd\r\n" at `at`; -1 when the line is not that.
long long HeaderNumber(const std::string& block, size_t& at, const std::string& name) {
    const std::string label = name + ":";
    if (block.compare(at, label.size(), label) != 0) return -1;
    at += label.size();
    long long value = 0;
    for (int i = 0; i < 10; ++i, ++at) {
        if (at >= block.size() || block[at] < '0' || block[at] > '9') return -1;
        value = value * 10 + (block[at] - '0');
    }
    if (block.compare(at, 2, "\r\n") != 0) return -1;
    at += 2;
    return value;
}

// Checks that the header's offsets point where the format says and that
// the fragment between them is `fragment`.
void ExpectOffsetsPointRight(const std::string& block, const std::string& fragment) {
    ASSERT_EQ(block.compare(0, 13, "Version:0.9\r\n"), 0) << block;
    size_t at = 13;
    long long startHtml = HeaderNumber(block, at, "StartHTML");
    long long endHtml = HeaderNumber(block, at, "EndHTML");
    long long startFragment = HeaderNumber(block, at, "StartFragment");
    long long endFragment = HeaderNumber(block, at, "EndFragment");
    ASSERT_TRUE(startHtml >= 0 && endHtml >= 0 && startFragment >= 0 && endFragment >= 0) << block;
    EXPECT_EQ(startHtml, static_cast<long long>(at)) << "the page follows the header";
    EXPECT_EQ(block.compare(startHtml, 6, "<html>"), 0);
    EXPECT_EQ(endHtml, static_cast<long long>(block.size()));
    EXPECT_EQ(block.compare(block.size() - 7, 7, "</html>"), 0);
    const std::string startMark = "<!--StartFragment-->";
    ASSERT_GE(startFragment, static_cast<long long>(startMark.size()));
    EXPECT_EQ(block.compare(startFragment - startMark.size(), startMark.size(), startMark), 0);
    EXPECT_EQ(block.compare(endFragment, 18, "<!--EndFragment-->"), 0);
    ASSERT_LE(startFragment, endFragment);
    EXPECT_EQ(block.substr(startFragment, endFragment - startFragment), fragment);
}

// Helpers are public so that the case table below can use them.
class HtmlCopy : public ControlTest {
public:
    using ControlTest::control;
    using ControlTest::Msg;
    using ControlTest::Resize;

    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
        control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
        ASSERT_TRUE(PutClipboardText(parent, sentinel));
    }

    void Add(const char* body, const char* title = "Ala:") {
        control->AddMessage(title, body, style);
    }

    // From the word `from` of message m to the word `to` of message n.
    void DragWords(int m, const char* from, int n, const char* to) {
        Drag(At(m, FindItem(Msg(m), from)), At(n, FindItem(Msg(n), to)));
    }

    // The bold header line of message m, ASCII title and time.
    std::string Header(int m) { return "<b>" + Msg(m).title + " " + Msg(m).time + "</b><br>"; }
    // The same with a title given in UTF-8.
    std::string Header(int m, const std::string& utf8Title) {
        return "<b>" + utf8Title + " " + Msg(m).time + "</b><br>";
    }

    int style = 0;
};

struct FragmentCase {
    const char* name;
    std::vector<const char*> bodies;
    void (*select)(HtmlCopy& t);
    std::string (*expected)(HtmlCopy& t);
    const char* title = "Ala:";
};

void PrintTo(const FragmentCase& c, std::ostream* os) { *os << c.name; }

class FragmentCases : public HtmlCopy, public ::testing::WithParamInterface<FragmentCase> {};

TEST_P(FragmentCases, ShowTheSelectionAsTheControlDoes) {
    const FragmentCase& c = GetParam();
    for (const char* body : c.bodies) Add(body, c.title);
    c.select(*this);
    std::string fragment = SelectionHtmlFragment(*control);
    EXPECT_EQ(fragment, c.expected(*this));

    // Whatever the markup, every line end of the text copy is a line break.
    std::string text;
    ASSERT_EQ(control->GetSelectedText(text), 0);
    EXPECT_EQ(Count(fragment, "<br>"), Count(text, "\n")) << text;
}

void All(HtmlCopy& t) { t.SelectAll(); }

const FragmentCase fragmentCases[] = {
    {"Bold", {"Ala <b>ma</b> kota"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "Ala <b>ma</b> kota"; }},
    {"ItalicInsideBold", {"<b>bold <i>both</i> bold</b> plain"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "<b>bold <i>both</i> bold</b> plain"; }},
    {"UnderlineAndCountedTags", {"<u><b><b>two</b> still</b> none</b></u>"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "<u><b>two still</b> none</u>"; }},
    // Crossed tags come out nested, each run in what it is drawn in.
    {"CrossedTags", {"<b>x<i>y</b>z</i>"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "<b>x<i>y</i></b><i>z</i>"; }},
    {"ColoursNest", {"<col ff0000>red <col 0000FF>blue</col> red</col> black"}, All,
     [](HtmlCopy& t) {
         return t.Header(0) +
                "<span style=\"color:#ff0000\">red <span style=\"color:#0000ff\">blue</span> "
                "red</span> black";
     }},
    {"ColourThatIsNotSixHexDigitsIsBlack", {"<col 12zz56>k</col> <col abc>l</col>"}, All,
     [](HtmlCopy& t) {
         return t.Header(0) + "<span style=\"color:#000000\">k</span> "
                              "<span style=\"color:#000000\">l</span>";
     }},
    {"LinkTargetEscapedForTheAttribute", {"see <a http://x/?a=1&b=\"2\"<3>the page</a> now"}, All,
     [](HtmlCopy& t) {
         return t.Header(0) +
                "see <a href=\"http://x/?a=1&amp;b=&quot;2&quot;&lt;3\">the page</a> now";
     }},
    {"LinkInsideALinkIsDropped", {"<a one>x <a two>y</a> z</a> w"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "<a href=\"one\">x y z</a> w"; }},
    {"EmoticonsAsTheirTags", {"hi <smile> <b><smile></b>"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "hi &lt;smile&gt; <b>&lt;smile&gt;</b>"; }},
    {"UnknownTagsStayText", {"a <html> <B>x</B> <wink> <a>y"}, All,
     [](HtmlCopy& t) {
         return t.Header(0) + "a &lt;html&gt; &lt;B&gt;x&lt;/B&gt; &lt;wink&gt; &lt;a&gt;y";
     }},
    {"LessThanWithoutATagAndOtherSigns", {"1 < 2 & 3>2 <b"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "1 &lt; 2 &amp; 3&gt;2 &lt;b"; }},
    // The control draws every space of a run, even across tags.
    {"RunsOfSpaces", {"a   b <b> </b> c"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "a &nbsp;&nbsp;b <b>&nbsp;</b>&nbsp;c"; }},
    {"SpacesAtTheStartOfALine", {"  lead\n  two"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "lead<br>&nbsp;&nbsp;two"; }},
    {"LineBreaks", {"one\ntwo\n\nthree"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "one<br>two<br><br>three"; }},
    {"LineBreakWhereABoldRunEnds", {"<b>one\n</b>two"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "<b>one</b><br>two"; }},
    {"LineBreakAtTheEndIsDropped", {"<b>one\n"}, All,
     [](HtmlCopy& t) { return t.Header(0) + "<b>one</b>"; }},
    // ł is C5 82, and so on: the control's bytes are code page 1250.
    {"PolishLettersInUtf8", {"Zażółć <b>gęślą</b> jaźń <a http://pl/łódź>Łódź</a>"}, All,
     [](HtmlCopy& t) {
         return t.Header(0, "\xC5\x81ucja:") +
                "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 <b>g\xC4\x99\xC5\x9Bl\xC4\x85</b> "
                "ja\xC5\xBA\xC5\x84 <a href=\"http://pl/\xC5\x82\xC3\xB3" "d\xC5\xBA\">"
                "\xC5\x81\xC3\xB3" "d\xC5\xBA</a>";
     },
     "Łucja:"},
    {"TitleEscaped", {"x"}, All,
     [](HtmlCopy& t) { return "<b>&lt;Ala &amp; Ola&gt; " + t.Msg(0).time + "</b><br>x"; },
     "<Ala & Ola>"},
    {"StretchStartingInsideBold", {"zero <b>one two</b> three"},
     [](HtmlCopy& t) { t.DragWords(0, "two", 0, "three"); },
     [](HtmlCopy&) { return std::string("<b>two</b> three"); }},
    {"StretchStartingInsideALinkAndAColour", {"<a t><col 00ff00>one two</col></a> end"},
     // A press on a link is a click: the drag starts on the plain word.
     [](HtmlCopy& t) { t.DragWords(0, "end", 0, "two"); },
     [](HtmlCopy&) {
         return std::string("<a href=\"t\"><span style=\"color:#00ff00\">two</span></a> end");
     }},
    {"StretchEndingInsideItalic", {"a <i>b c</i>"},
     [](HtmlCopy& t) { t.DragWords(0, "a", 0, "b"); },
     [](HtmlCopy&) { return std::string("a <i>b</i>"); }},
    {"SeveralMessagesFromMiddleToMiddle", {"one <b>two", "three four", "five six"},
     [](HtmlCopy& t) { t.DragWords(0, "two", 2, "five"); },
     [](HtmlCopy& t) {
         return "<b>two</b><br><br>" + t.Header(1) + "three four<br><br>" + t.Header(2) + "five";
     }},
    {"NothingCarriesOverToTheNextMessage", {"<b>one <col 123456>x", "two"}, All,
     [](HtmlCopy& t) {
         return t.Header(0) + "<b>one <span style=\"color:#123456\">x</span></b><br><br>" +
                t.Header(1) + "two";
     }},
    {"TimeStampWithoutTitle", {"one two"},
     [](HtmlCopy& t) {
         t.Msg(0).selFirst = 1;
         t.Msg(0).selLast = t.Msg(0).ItemCount() - 1;
         t.control->selFirstMsg = t.control->selLastMsg = 0;
     },
     [](HtmlCopy& t) { return "<b>" + t.Msg(0).time + "</b><br>one two"; }},
    {"TitleAlone", {"one two"}, [](HtmlCopy& t) { t.DoubleClick(t.At(0, 0)); },
     [](HtmlCopy&) { return std::string("<b>Ala: </b>"); }},
    {"EmoticonAlone", {"a <b><smile></b> b"},
     [](HtmlCopy& t) {
         for (int i = 2; i < t.Msg(0).ItemCount(); ++i)
             if (t.Msg(0).items[i].kind == ItemKind::Emoticon) t.DoubleClick(t.At(0, i));
     },
     [](HtmlCopy&) { return std::string("<b>&lt;smile&gt;</b>"); }},
    // A word cut into pieces by a narrow layout: the stretch starts where
    // the second piece does, inside the word and inside its bold.
    {"FromALaterPieceOfACutWord", {"<b>averyveryverylongwordthatmustbecutintopieces</b> end"},
     [](HtmlCopy& t) {
         t.Resize(120, 400);
         int piece = 2;
         while (t.Msg(0).items.at(piece).kind != ItemKind::Piece) ++piece;
         t.Drag(t.At(0, piece + 1), t.At(0, FindItem(t.Msg(0), "end")));
     },
     [](HtmlCopy& t) {
         const std::string& body = t.Msg(0).body;
         const cMsgItem& first = t.Msg(0).items.at(t.Msg(0).selFirst);
         EXPECT_EQ(first.kind, ItemKind::Piece);
         int start = first.textStart;
         EXPECT_GT(start, 3) << "the stretch starts inside the word";
         return "<b>" + body.substr(start, body.find("</b>") - start) + "</b> end";
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, FragmentCases, ::testing::ValuesIn(fragmentCases),
                         [](const ::testing::TestParamInfo<FragmentCase>& info) {
                             return info.param.name;
                         });

// Straight from selection data: a stretch that starts and ends inside words.
TEST(HtmlFragmentOf, AStretchInsideWordsKeepsTheStateBeforeIt) {
    CopiedMessage message;
    message.body = "abc<b>defgh</b> <i>ij";
    message.from = 7;   // "efgh"
    message.to = 20;    // up to "i"
    std::string fragment = HtmlFragment({message}, nullptr);
    EXPECT_EQ(fragment, "<b>efgh</b> <i>i</i>");
}

TEST(HtmlFragmentOf, EmptySharesStandForLineEndsBetweenMessages) {
    CopiedMessage empty, word;
    word.body = "w";
    word.to = 1;
    EXPECT_EQ(HtmlFragment({word, empty, word}, nullptr), "w<br><br>w");
    EXPECT_EQ(HtmlFragment({word, empty, empty}, nullptr), "w") << "line ends at the end go";
    EXPECT_EQ(HtmlFragment({}, nullptr), "");
}

TEST(HtmlFragmentOf, TagsTheHostCallsEmoticonsAreTheirTagText) {
    CopiedMessage message;
    message.body = "<b>x<wink></b>y <nope>";
    message.to = static_cast<int>(message.body.size());
    auto wink = [](const std::string& name) { return name == "wink"; };
    // The emoticon ends the word and is drawn bold; the unknown tag is a word.
    EXPECT_EQ(HtmlFragment({message}, wink), "<b>x&lt;wink&gt;</b>y &lt;nope&gt;");
}

// Colours nest without a bound: each is opened once and closed once, however
// many words stand inside them.
TEST(HtmlFragmentOf, DeepColoursAreOpenedOnce) {
    const int depth = 30000;
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<col 112233>";
    for (int i = 0; i < depth; ++i) body += "w </b>";
    CopiedMessage message;
    message.body = body;
    message.to = static_cast<int>(body.size());
    std::string fragment = HtmlFragment({message}, nullptr);
    EXPECT_EQ(Count(fragment, "<span style=\"color:#112233\">"), depth);
    EXPECT_EQ(Count(fragment, "</span>"), depth);
    EXPECT_EQ(Count(fragment, "w"), depth);
}

// Copying a body costs work in proportion to its length, counted without a
// clock: each '>' is found once, however many '<' stand before it, and a
// tag that names nothing is not copied whole to be looked up.
TEST_F(HtmlCopy, CopyingCostsInProportionToTheBody) {
    auto repeated = [](const std::string& piece, int n) {
        std::string body;
        for (int i = 0; i < n; ++i) body += piece;
        return body;
    };
    struct CostCase {
        const char* name;
        std::function<std::string(int n)> body;
    };
    const CostCase cases[] = {
        {"a body of '<'", [](int n) { return std::string(static_cast<size_t>(n), '<'); }},
        {"'<' before one far '>'",
         [&](int n) { return std::string(static_cast<size_t>(n), '<') + repeated("ab ", n) + ">"; }},
        {"words with a '<' inside", [&](int n) { return repeated("a<b ", n); }},
        {"'<' before emoticons and tags that name nothing",
         [&](int n) { return std::string(static_cast<size_t>(n), '<') + repeated("w <smile> <x> ", n) + ">"; }},
    };
    const int n = 10000;
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        long long work[2] = {};
        for (int k = 0; k < 2; ++k) {
            Destroy();
            Create(300, 400);
            style = AddStyle();
            control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
            const std::string body = c.body(n << k);
            Add(body.c_str());
            control->SelectAll();
            const long long before = HtmlBytesExamined();
            const std::string fragment = SelectionHtmlFragment(*control);
            work[k] = HtmlBytesExamined() - before;
            EXPECT_GE(fragment.size(), body.size());
        }
        EXPECT_LE(work[1], 2.2 * work[0]) << work[0] << " bytes, then " << work[1];
    }
}

TEST(HtmlBlock, OffsetsPointAtThePageAndTheFragment) {
    for (std::string fragment : {std::string(), std::string("<b>x</b>"), std::string(2000, 'y')}) {
        SCOPED_TRACE(fragment.size());
        std::string block = HtmlClipboardBlock(fragment);
        ExpectOffsetsPointRight(block, fragment);
        EXPECT_EQ(block.size(), HtmlClipboardBlock("").size() + fragment.size())
            << "the header keeps its length";
    }
}

// The block as the format describes it, for a fragment.
std::string ExpectedBlock(const std::string& fragment) {
    const std::string page = "<html><body>\r\n<!--StartFragment-->";
    const std::string end = "<!--EndFragment-->\r\n</body></html>";
    // Five header lines with ten digits each: 105 bytes.
    const int startHtml = 105;
    const int startFragment = startHtml + static_cast<int>(page.size());
    const int endFragment = startFragment + static_cast<int>(fragment.size());
    const int endHtml = endFragment + static_cast<int>(end.size());
    char header[200];
    std::snprintf(header, sizeof header,
                  "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\n"
                  "EndFragment:%010d\r\n",
                  startHtml, endHtml, startFragment, endFragment);
    EXPECT_EQ(std::strlen(header), 105u);
    return header + page + fragment + end;
}

TEST_F(HtmlCopy, CopySelectionPutsBothFormatsOnTheClipboard) {
    Add("Ala <b>ma</b> kota");
    Add("Zażółć <a x&y>gęślą</a>  jaźń\n<smile>", "Łucja:");
    SelectAll();
    control->CopySelection();

    const std::string header0 = Msg(0).title + " " + Msg(0).time + "\r\n";
    const std::string header1 = Msg(1).title + " " + Msg(1).time + "\r\n";
    EXPECT_EQ(ClipboardBytes(CF_TEXT), header0 + "Ala <b>ma</b> kota\r\n\r\n" + header1 +
                                           "Zażółć <a x&y>gęślą</a>  jaźń\r\n<smile>");

    const std::string fragment =
        Header(0) + "Ala <b>ma</b> kota<br><br>" + Header(1, "\xC5\x81ucja:") +
        "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 <a href=\"x&amp;y\">g\xC4\x99\xC5\x9Bl\xC4\x85</a> "
        "&nbsp;ja\xC5\xBA\xC5\x84<br>&lt;smile&gt;";
    std::string block = ClipboardBytes(HtmlFormatId());
    EXPECT_EQ(block, ExpectedBlock(fragment));
    ExpectOffsetsPointRight(block, fragment);
}

TEST_F(HtmlCopy, CtrlCAndCopyingAgainReplaceBothFormats) {
    Add("one");
    SelectAll();
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    SetKeyboardState(keys);
    control->OnKeyDown('C', 0);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(ClipboardBytes(HtmlFormatId()), ExpectedBlock(Header(0) + "one"));

    Add("<i>two</i>");
    DoubleClick(At(1, FindItem(Msg(1), "two")));
    control->CopySelection();
    // The word is the body's first element: its stretch starts at the body's start.
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "<i>two");
    EXPECT_EQ(ClipboardBytes(HtmlFormatId()), ExpectedBlock("<i>two</i>"));
}

TEST_F(HtmlCopy, ClipboardHeldElsewhereGetsNeitherFormat) {
    Add("Ala ma kota");
    SelectAll();
    HWND other = MakeParentWindow(50, 50);
    ASSERT_TRUE(OpenClipboard(other));
    control->CopySelection();
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(ClipboardBytes(CF_TEXT), sentinel);
    EXPECT_EQ(ClipboardBytes(HtmlFormatId()), "<none>");
    DestroyWindow(other);
}

// Memory running out at any allocation of a copy, the HTML's included,
// copies nothing: the clipboard keeps its text and gets no HTML.
TEST_F(HtmlCopy, OutOfMemoryAnywhereInACopyCopiesNothing) {
    Add("Ala <b>ma</b> kota <col ff0000>i <a t>psa</a></col> <smile>");
    Add("Zażółć\ngęślą   jaźń");
    SelectAll();
    int failures = 0;
    for (long k = 0; k < 10000; ++k) {
        FailAfter(k);
        control->CopySelection();
        bool failed = Failed();
        if (!failed) break;
        ++failures;
        ASSERT_EQ(ClipboardBytes(CF_TEXT), sentinel) << "allocation " << k;
        ASSERT_EQ(ClipboardBytes(HtmlFormatId()), "<none>") << "allocation " << k;
    }
    std::string text;
    ASSERT_EQ(control->GetSelectedText(text), 0);
    EXPECT_GT(failures, 10) << "the HTML is made on the heap too";
    EXPECT_NE(ClipboardBytes(CF_TEXT), sentinel) << "with memory the copy goes through";
    EXPECT_EQ(ClipboardBytes(HtmlFormatId()),
              ExpectedBlock(SelectionHtmlFragment(*control)));
}

}  // namespace
