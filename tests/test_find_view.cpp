// Find as the reader sees it: every match in view painted behind exactly
// its characters (the current one in a stronger colour, outlines in high
// contrast, the selection over both), FindNext's order from the view and
// its scrolling and repainting, the matches following re-layout and
// inserts, and what screen readers are told.
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AccessibleProbe.h"
#include "Fixture.h"
#include "Parts.h"
#include "access/Accessible.h"
#include "text/Measure.h"

namespace {

// The tests tell text over a match from plain text by pixel alone, so this background and the
// selection pair must differ from the find colours. CurrentAndOtherMatchesDiffer checks that for
// the backgrounds.
const COLORREF styleBack = 0x00F4F0E8;
const COLORREF selectionText = 0x0000FFFF;
const COLORREF selectionBack = 0x00802000;

// The control takes the high contrast query as a plain function pointer, so the answer lives at
// file scope. It outlives each fixture, which is why TearDown puts it back to false.
bool contrastOn = false;
bool ContrastQuery() { return contrastOn; }

// Asks for the length first, then converts. The explicit byte count keeps a terminator out of the
// result. Empty text gives n = 0, and the second call is skipped.
std::wstring Wide(const std::string& text, UINT codePage) {
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

// The caret's x before byte `offset` of `text` in `font`, from GDI's
// extents (the texts here have no shaping and one character a grapheme).
int CaretX(HFONT font, const std::string& text, int offset, bool utf8) {
    // The start of the text has no character before it, so there is no extent to look up.
    if (offset <= 0) return 0;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring all = Wide(text, utf8 ? CP_UTF8 : CP_ACP);
    // The prefix is converted only to count its UTF-16 units, since `offset` is in bytes. In UTF-8
    // offset 4 of "żółw" is two characters, so the answer is extents[1]; in a single-byte code
    // page the same place is offset 2.
    const std::wstring before = Wide(text.substr(0, static_cast<size_t>(offset)), utf8 ? CP_UTF8 : CP_ACP);
    // One entry more than needed, so the array is not empty even when the text is.
    std::vector<INT> extents(all.size() + 1);
    SIZE whole = {0, 0};
    // With no fit count asked for, the width limit of 0 is ignored and every extent is filled in.
    // Entry k is the width from the start of the text through character k, so a caret after n
    // characters stands at entry n - 1.
    GetTextExtentExPointW(dc, all.data(), static_cast<int>(all.size()), 0, nullptr, extents.data(), &whole);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return before.empty() ? 0 : extents[before.size() - 1];
}

struct Mark {
    RECT area;
    bool current;
};

// Writes each text twice: once in the compiler's narrow execution character set, once as UTF-8.
// The u8"" prefix works by joining adjacent literals, so the arguments must be string literals and
// not variables.
#define TEXTS(title, body, needle) title, body, needle, u8"" title, u8"" body, u8"" needle

struct EncodedCase {
    const char* name;
    const char* ansiTitle;
    const char* ansiBody;
    const char* ansiNeedle;
    const char* utf8Title;
    const char* utf8Body;
    const char* utf8Needle;
    int width;
};

// Each row puts the match's ends in a different place relative to the elements: within one, across
// several, in the title or time, or over markup. The 170 rows are narrow so that the long text
// breaks into lines and the long word has to be cut.
const EncodedCase paintCases[] = {
    {"inside a word", TEXTS("Ola:", "Ala ma kota i psa", "ot"), 300},
    {"whole words", TEXTS("Ola:", "kot i kot oraz kot", "kot"), 300},
    {"across two words", TEXTS("Ola:", "gęś i żółw idą", "ęś i żó"), 300},
    {"bold and plain", TEXTS("Ola:", "raz <b>pogrub</b>iony tekst", "grubio"), 300},
    {"in a link", TEXTS("Ola:", "zobacz <a http://przyklad.pl>odnośnik</a> tutaj", "dnoś"), 300},
    {"in the title", TEXTS("Zosia Żółw:", "nic tu nie ma", "sia Żó"), 300},
    {"the time in part", TEXTS("Ola:", "nic tu nie ma", "2:3"), 300},
    {"title and body", TEXTS("Kasia:", "ta Kasia pisze do kasi", "kasi"), 300},
    {"across lines", TEXTS("Ola:", "raz dwa trzy cztery pięć sześć siedem osiem dziewięć dziesięć", "pięć sześć siedem osiem dziew"), 170},
    {"a cut word", TEXTS("Ola:", "Zażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźń", "ęśląjaźńzażółćgęśl"), 170},
    {"an emoticon's tag", TEXTS("Ola:", "hej <smile> hej", "mil"), 300},
};

class FindView : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Start replaces the control the base class has just set up, so each test begins with the
        // style, emoticon and contrast query below.
        Start(false, 300);
    }
    void TearDown() override {
        contrastOn = false;
        ControlTest::TearDown();
    }
    // Builds a fresh control, so messages, searches, selection settings and the old style index
    // are gone afterwards. Tests that call it must do so before they add or set anything. The
    // encoding is set before the first message is added.
    void Start(bool utf8, int width, int height = 400) {
        Destroy();
        Create(width, height);
        utf8_ = utf8;
        if (utf8) control->SetTextEncoding(CP_UTF8);
        control->Parts().platform.SetHighContrastQuery(ContrastQuery);
        style = AddStyle();
        Style(style).SetBackground(styleBack);
        Style(style).SetSelectionColors(selectionText, selectionBack);
        control->RegisterEmoticon("smile", RecordingPicture, 1, 1, 16, 16);
    }
    // Each message gets the same time text, so a needle such as "2:3" matches in every message
    // added here, not only in the first.
    void Add(const char* title, const char* body) {
        ListMsgsMessage message = {title, body, style, "[12:34]"};
        ASSERT_EQ(control->AddMessages(&message, 1), 1);
    }
    // Forces a full redraw before reading. A test that wants to know whether the control repainted
    // by itself must read BackBufferPixels directly, because this would hide a missing repaint.
    std::vector<DWORD> Picture() {
        control->RedrawBackBuffer();
        return BackBufferPixels(*control);
    }
    // The picture with the style's background in `color`: what text over a
    // match coloured so looks like, drawn as usual.
    std::vector<DWORD> PictureOver(COLORREF color) {
        // Take this picture while no search is active, or the matches would be painted into it
        // too. The style gets its colour back, but the back buffer keeps the tinted drawing until
        // something repaints it, so call Picture() before reading the buffer again.
        Style(style).SetBackground(color);
        std::vector<DWORD> out = Picture();
        Style(style).SetBackground(styleBack);
        return out;
    }
    // Where each match should show, measured here: the columns of its
    // characters in every element it reaches, a whole emoticon's cell.
    std::vector<Mark> Marks() {
        std::vector<Mark> marks;
        cListFind& find = control->Parts().find;
        // Current() counts from 0, like the index k it is compared with below, while FindNext and
        // FindCurrent count from 1.
        const int current = find.Current();
        const std::vector<cFindMatch> matches = find.Matches();
        for (size_t k = 0; k < matches.size(); ++k) {
            const cFindMatch& match = matches[k];
            const cMsg& msg = Msg(match.message);
            for (int i = 0; i < msg.ItemCount(); ++i) {
                const cMsgItem& item = msg.items[static_cast<size_t>(i)];
                // Body offsets are the default. Title and time items are measured from the start
                // of their own string instead, so their range is replaced by 0 to the string's
                // length.
                int part = cFindMatch::Body, start = item.textStart, length = item.textLength;
                HFONT font = nullptr;
                std::string text;
                if (item.kind == ItemKind::Title || item.kind == ItemKind::Time) {
                    const bool title = item.kind == ItemKind::Title;
                    part = title ? cFindMatch::Title : cFindMatch::Time;
                    text = title ? msg.title : msg.time;
                    start = 0;
                    length = static_cast<int>(text.size());
                    font = title ? Style(style).titleFont : Style(style).timeFont;
                } else if (item.kind == ItemKind::Text || item.kind == ItemKind::Piece || item.kind == ItemKind::Link) {
                    text = msg.body.substr(static_cast<size_t>(start), static_cast<size_t>(length));
                    // The font must be the one the control draws with, or the measured columns
                    // drift from the painted ones. A link counts as underlined whatever its item
                    // says.
                    font = ExpectedBodyFont(Style(style), item.bold, item.italic,
                                            item.kind == ItemKind::Link ? 1 : item.underline);
                } else if (item.kind != ItemKind::Emoticon) {
                    continue;
                }
                if (match.part != part) continue;
                // Intersects two half-open byte ranges. In "Ala ma kota i psa" the needle "ot" is
                // bytes 8 to 10; an item holding "kota" at 7 to 11 gives a = 8 and b = 10, so the
                // carets at offsets 1 and 3 of the item bound the mark. One match yields a mark
                // for each item it reaches.
                const int a = std::max(match.from, start), b = std::min(match.to, start + length);
                if (a >= b) continue;
                const int x = msg.bodyRect.left + item.x;
                // msg.top is in content rows; taking off the scroll position gives client rows.
                // Marks are therefore valid only until the list scrolls or is laid out again.
                const int y = msg.top - ScrollPos() + msg.bodyRect.top + item.y;
                int left = 0, right = item.cx;
                if (font) {
                    // Held to the item's own width, so that a measured extent wider than the box
                    // cannot push the mark past it.
                    left = std::min(CaretX(font, text, a - start, utf8_), item.cx);
                    right = std::min(CaretX(font, text, b - start, utf8_), item.cx);
                }
                if (item.kind == ItemKind::Emoticon) {
                    // A picture has no columns to split: one matched byte of its tag marks the
                    // whole cell. The size is the picture's size in pixels, not the item's box.
                    const SIZE size = control->EmoticonPixels(*item.emoticon);
                    marks.push_back({{x, y, x + size.cx, y + size.cy}, static_cast<int>(k) == current});
                    continue;
                }
                marks.push_back({{x + left, y, x + right, y + item.cy}, static_cast<int>(k) == current});
            }
        }
        return marks;
    }
    // The picture the marks give: `plain` outside them, `over` (the current
    // match's or another's) inside.
    std::vector<DWORD> Expected(const std::vector<DWORD>& plain, const std::vector<DWORD>& overOther,
                                const std::vector<DWORD>& overCurrent, const std::vector<Mark>& marks) {
        // Pixels are copied from whole pictures rather than filled with a flat colour, because
        // glyph edges may blend with the background behind them. All the pictures must share one
        // size, layout and scroll position. Marks partly out of view are clipped to the client
        // area.
        std::vector<DWORD> want = plain;
        const int width = ClientWidth();
        for (const Mark& mark : marks)
            for (int y = std::max(0L, mark.area.top); y < mark.area.bottom && y < ClientHeight(); ++y)
                for (int x = std::max(0L, mark.area.left); x < mark.area.right && x < width; ++x) {
                    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                    want[at] = (mark.current ? overCurrent : overOther)[at];
                }
        return want;
    }
    static int Wrong(const std::vector<DWORD>& got, const std::vector<DWORD>& want) {
        // A size mismatch gives -1, which fails both kinds of check: "equals 0" in Wrong and
        // "greater than 0" in Changed.
        if (got.size() != want.size()) return -1;
        int wrong = 0;
        for (size_t k = 0; k < got.size(); ++k) wrong += got[k] != want[k];
        return wrong;
    }
    static int Changed(const std::vector<DWORD>& a, const std::vector<DWORD>& b) { return Wrong(a, b); }

    // Must agree with the encoding given to the control, since Marks uses it to turn byte offsets
    // into characters. Start sets both together.
    bool utf8_ = false;
    int style = 0;
};

TEST_F(FindView, MatchesShowBehindExactlyTheirCharacters) {
    for (const bool utf8 : {false, true}) {
        for (const EncodedCase& c : paintCases) {
            SCOPED_TRACE(testing::Message() << c.name << (utf8 ? " utf-8" : " ansi"));
            Start(utf8, c.width);
            Add(utf8 ? c.utf8Title : c.ansiTitle, utf8 ? c.utf8Body : c.ansiBody);
            Add("Ola:", "druga bez niczego");
            // The three reference pictures come before FindAll, while nothing is highlighted. The
            // second message takes part as well, so paint straying into it would show up as wrong
            // pixels.
            const std::vector<DWORD> plain = Picture();
            const std::vector<DWORD> overOther = PictureOver(cDisplay::kFindBack);
            const std::vector<DWORD> overCurrent = PictureOver(cDisplay::kFindCurrentBack);
            // The count differs from row to row: "kot" occurs three times in its body, and "2:3"
            // is found in the times of both messages. So only a hit is required here, and Marks
            // supplies the places.
            ASSERT_GT(control->FindAll(utf8 ? c.utf8Needle : c.ansiNeedle, 0), 0);
            // Before any FindNext every match is one of the others.
            std::vector<Mark> marks = Marks();
            // Without this an empty list would make Expected equal the plain picture and the
            // comparison would prove little.
            ASSERT_FALSE(marks.empty());
            std::vector<DWORD> got = Picture();
            EXPECT_EQ(Wrong(got, Expected(plain, overOther, overCurrent, marks)), 0) << Describe(Msg(0));
            EXPECT_GT(Changed(got, plain), 0);
            // The first current: the stronger colour, the rest as before.
            ASSERT_EQ(control->FindNext(true), 1);
            marks = Marks();
            // Read without forcing a redraw: FindNext itself must have brought the buffer up to
            // date. The whole repaint two lines down then confirms that no stale pixels were left.
            got = BackBufferPixels(*control);
            EXPECT_EQ(Wrong(got, Expected(plain, overOther, overCurrent, marks)), 0) << Describe(Msg(0));
            EXPECT_EQ(Wrong(got, WholeRepaintPixels(*control)), 0);
            // Gone with the search, pixel for pixel.
            control->ClearFind();
            // Also read as it stands, so ClearFind has to repaint the places where matches were.
            EXPECT_EQ(Wrong(BackBufferPixels(*control), plain), 0);
        }
    }
}

TEST_F(FindView, CurrentAndOtherMatchesDiffer) {
    Add("Ola:", "kot i kot");
    const std::vector<DWORD> plain = Picture();
    ASSERT_EQ(control->FindAll("kot", 0), 2);
    ASSERT_EQ(control->FindNext(true), 1);
    // Taken once and used for both steps. The second FindNext changes which match is current but
    // not where the matches lie, so the areas stay good while the `current` flags go stale.
    const std::vector<Mark> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks[0].current);
    EXPECT_FALSE(marks[1].current);
    // A pixel of each match's background, where no glyph lies: the top row.
    EXPECT_EQ(BackPixel(marks[0].area.left, marks[0].area.top), cDisplay::kFindCurrentBack);
    EXPECT_EQ(BackPixel(marks[1].area.left, marks[1].area.top), cDisplay::kFindBack);
    ASSERT_EQ(control->FindNext(true), 2);
    EXPECT_EQ(BackPixel(marks[0].area.left, marks[0].area.top), cDisplay::kFindBack);
    EXPECT_EQ(BackPixel(marks[1].area.left, marks[1].area.top), cDisplay::kFindCurrentBack);
    // Neither is any of the selection's colours.
    for (COLORREF color : {cDisplay::kFindBack, cDisplay::kFindCurrentBack}) {
        EXPECT_NE(color, selectionBack);
        EXPECT_NE(color, styleBack);
        EXPECT_NE(color, Style(style).selectionBackColor);
    }
}

TEST_F(FindView, TheSelectionWinsOverAMatch) {
    struct SelectCase {
        const char* name;
        ListMsgsSelect unit;
        const char* stretch;
        bool whole;
    };
    // In "Ala ma kota i psa" the match "kot" is bytes 7 to 10. "a ko" selects 5 to 9, leaving only
    // the "t" to show as a match. "ma kota i" covers all of "kota", and "ot" by words is expected
    // to grow to the same word.
    const SelectCase cases[] = {
        {"characters in part of the match", ListMsgsSelect::Characters, "a ko", false},
        {"characters over all of its word", ListMsgsSelect::Characters, "ma kota i", true},
        {"the word by words", ListMsgsSelect::Words, "ot", true},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(false, 300);
        // Set after Start, which replaces the control, and before SelectRange, so the range is
        // taken in the wanted unit.
        control->selectionUnit = c.unit;
        Add("Ola:", "Ala ma kota i psa");
        const size_t found = Msg(0).body.find(c.stretch);
        ASSERT_NE(found, std::string::npos);
        control->SelectRange({0, static_cast<int>(found)}, {0, static_cast<int>(found + std::string(c.stretch).size())});
        const std::vector<DWORD> selected = Picture();
        // Drawn with the selection already in place, so its selected columns look selected and
        // only the rest carry the match colour. Expected can then copy the match's full area and
        // still get the selection on top.
        const std::vector<DWORD> overOther = PictureOver(cDisplay::kFindBack);
        ASSERT_EQ(control->FindAll("kot", 0), 1);
        const std::vector<DWORD> got = Picture();
        if (c.whole) {
            // Its element selected whole: the selection alone shows.
            EXPECT_EQ(Wrong(got, selected), 0);
        } else {
            // The selected characters as selected, the match beside them.
            EXPECT_EQ(Wrong(got, Expected(selected, overOther, overOther, Marks())), 0);
            EXPECT_GT(Changed(got, selected), 0);
        }
    }
}

TEST_F(FindView, HighContrastOutlinesInTheSystemsColours) {
    contrastOn = true;
    // The flag alone changes nothing on screen; this makes the control ask the query again. The
    // same pair of steps near the end of the test switches the outlines back to filled
    // backgrounds.
    control->OnSettingChange();
    Add("Ola:", "kot i kot");
    const std::vector<DWORD> plain = Picture();
    ASSERT_EQ(control->FindAll("kot", 0), 2);
    ASSERT_EQ(control->FindNext(true), 1);
    const std::vector<Mark> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    const COLORREF hot = GetSysColor(COLOR_HOTLIGHT);
    // Preconditions on the system's colour scheme: were these equal, the pixel checks below could
    // not tell an outline from the window or from a selection.
    EXPECT_NE(hot, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(hot, GetSysColor(COLOR_WINDOW));
    // The current match's outline two pixels wide, another's one; inside
    // them the text stays as high contrast draws it.
    std::vector<DWORD> want = plain;
    const int width = ClientWidth();
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Passing blue first swaps the channels. A COLORREF of 0x00CC6600 becomes 0x000066CC, the
    // order the back buffer's pixels use.
    const DWORD windowPixel = RGB(GetBValue(window), GetGValue(window), GetRValue(window));
    for (const Mark& mark : marks) {
        const int w = mark.current ? 2 : 1;
        // Unlike Expected this loop does not clip, so both marks must lie wholly inside the client
        // area. The short message at the top of the list sees to that.
        for (int y = mark.area.top; y < mark.area.bottom; ++y)
            for (int x = mark.area.left; x < mark.area.right; ++x) {
                const bool edge = x < mark.area.left + w || x >= mark.area.right - w || y < mark.area.top + w ||
                                  y >= mark.area.bottom - w;
                // The text lies over the outline: its glyphs' pixels stay
                // (the DIB holds 0x00RRGGBB, a COLORREF 0x00BBGGRR).
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (edge && plain[at] == windowPixel) want[at] = RGB(GetBValue(hot), GetGValue(hot), GetRValue(hot));
            }
    }
    EXPECT_EQ(Wrong(BackBufferPixels(*control), want), 0);
    // One pixel in from the corner is still inside a two-pixel outline but already past a
    // one-pixel one, so this point tells the two widths apart.
    EXPECT_EQ(BackPixel(marks[0].area.left + 1, marks[0].area.top + 1), hot);
    EXPECT_EQ(BackPixel(marks[1].area.left + 1, marks[1].area.top + 1), GetSysColor(COLOR_WINDOW));
    contrastOn = false;
    control->OnSettingChange();
    EXPECT_EQ(BackPixel(marks[0].area.left, marks[0].area.top), cDisplay::kFindCurrentBack);
}

TEST_F(FindView, NoSearchPaintsAndMeasuresAsBefore) {
    Add("Ola:", "Ala ma kota <smile> i <a http://x.pl>psa</a>");
    Add("Żółw:", "Zażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźń");
    // The counter is a running total, so each check takes the difference around one Picture()
    // call.
    long long measured = cMeasurer::CharactersMeasured();
    const std::vector<DWORD> plain = Picture();
    const long long plainMeasured = cMeasurer::CharactersMeasured() - measured;
    const struct {
        const char* name;
        const char* needle;
    } cases[] = {{"nothing found", "xyz"}, {"an empty text", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither needle may give a match. The repaint must then cost exactly as many measured
        // characters as with no search at all, both before and after ClearFind.
        EXPECT_EQ(control->FindAll(c.needle, 0), 0);
        measured = cMeasurer::CharactersMeasured();
        EXPECT_EQ(Wrong(Picture(), plain), 0);
        EXPECT_EQ(cMeasurer::CharactersMeasured() - measured, plainMeasured);
        control->ClearFind();
        measured = cMeasurer::CharactersMeasured();
        EXPECT_EQ(Wrong(Picture(), plain), 0);
        EXPECT_EQ(cMeasurer::CharactersMeasured() - measured, plainMeasured);
    }
    // Whole elements matched are painted without measuring.
    ASSERT_EQ(control->FindAll("kota", 0), 1);
    measured = cMeasurer::CharactersMeasured();
    Picture();
    EXPECT_EQ(cMeasurer::CharactersMeasured() - measured, plainMeasured);
}

class FindViewNext : public FindView {
protected:
    // 40 messages, every fifth with the word, each of the same elements.
    void Fill() {
        // Messages 2, 7, 12 and so on up to 37 carry the word, which makes the 8 matches the tests
        // below count on. Both bodies have four words.
        for (int i = 0; i < 40; ++i) Add("Ola:", i % 5 == 2 ? "tu jest szukane slowo" : "tu jest inne slowo");
    }
    // Takes a match counted from 0 and returns a content row, to be compared with ScrollPos().
    int TopOf(int match) {
        const cFindMatch m = control->Parts().find.Matches()[static_cast<size_t>(match)];
        return control->Parts().find.MatchTop(m);
    }
    // Content rows of the line the match lies on.
    void Line(int match, int& top, int& bottom) {
        const cFindMatch m = control->Parts().find.Matches()[static_cast<size_t>(match)];
        const cMsg& msg = Msg(m.message);
        // Starts past the first two items because the comparison needs body offsets, and title and
        // time items are not placed by those. The first item ending after m.from holds the match's
        // first byte; one that ends exactly there lies before it.
        for (int i = 2; i < msg.ItemCount(); ++i) {
            const cMsgItem& item = msg.items[static_cast<size_t>(i)];
            if (item.textStart + item.textLength > m.from && item.IsHitTestable()) {
                top = msg.top + msg.bodyRect.top + item.y;
                bottom = top + item.cy;
                return;
            }
        }
        // Reports the failure but leaves top and bottom untouched, so callers should give them
        // values first.
        ADD_FAILURE();
    }
};

TEST_F(FindViewNext, OrderFollowsTheView) {
    Fill();
    ASSERT_EQ(control->FindAll("szukane", 0), 8);
    const int height = ClientHeight();
    struct OrderCase {
        const char* name;
        int position;  // a place in content rows; -1 for the end
        bool forward;
    };
    const OrderCase cases[] = {
        {"top, forward", 0, true},      {"top, backward", 0, false},
        {"middle, forward", -2, true},  {"middle, backward", -2, false},
        {"end, forward", -1, true},     {"end, backward", -1, false},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Searching again drops the current match. Without this, FindNext would step on from the
        // match of the previous case instead of choosing by the view.
        ASSERT_EQ(control->FindAll("szukane", 0), 8);
        int position = c.position;
        if (position == -1) position = control->totalHeight - height;
        // -2 stands for the middle of the content, which is known only once the messages are laid
        // out.
        if (position == -2) position = control->totalHeight / 2;
        control->ScrollTo(position);
        // Read back rather than taken from `position`, since the list may stop short of the place
        // asked for.
        const int p = ScrollPos();
        // The first match whose line is at or after the view's top.
        int first = 8;
        for (int k = 0; k < 8; ++k)
            if (TopOf(k) >= p) {
                first = k;
                break;
            }
        // With first = 4, forward gives index 4, reported as 5, and backward gives index 3,
        // reported as 4. With no match at or below the top (first = 8) forward wraps to index 0;
        // with first = 0 backward wraps to index 7.
        const int want = c.forward ? (first < 8 ? first : 0) : (first > 0 ? first - 1 : 7);
        EXPECT_EQ(control->FindNext(c.forward), want + 1);
        EXPECT_EQ(control->FindCurrent(), want + 1);
    }
    // Wrapping, both ways.
    ASSERT_EQ(control->FindAll("szukane", 0), 8);
    // Backward from the top: nothing before it, so the last.
    control->ScrollTo(0);
    EXPECT_EQ(control->FindNext(false), 8);
    // From here on a match is current, so the order follows it and no longer the view: 8 wraps to
    // 1, back to 8, then 7.
    EXPECT_EQ(control->FindNext(true), 1);
    EXPECT_EQ(control->FindNext(false), 8);
    EXPECT_EQ(control->FindNext(false), 7);
}

TEST_F(FindViewNext, ScrollsOnlyWhenTheLineIsOutOfViewAndThenCentresIt) {
    Fill();
    ASSERT_EQ(control->FindAll("szukane", 0), 8);
    control->ScrollTo(0);
    const int height = ClientHeight();
    // Sixteen steps go round the 8 matches twice, so the jump from the last match back to the
    // first is covered as well.
    for (int step = 0; step < 16; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const int before = ScrollPos();
        const int number = control->FindNext(true);
        ASSERT_GT(number, 0);
        int top = 0, bottom = 0;
        Line(number - 1, top, bottom);
        // Judged against the position before the step: a line cut by either edge of the view
        // counts as out of view.
        const bool inView = top >= before && bottom <= before + height;
        if (inView) {
            EXPECT_EQ(ScrollPos(), before);
        } else {
            // For a line at rows 600 to 620, a view 400 high and 2000 rows in all, the middle 610
            // less 200 gives 410. A line at 1900 to 1920 would give 1710 and is held to the last
            // position, 1600; near the top the result is held to 0.
            const int wanted = std::max(0, std::min((top + bottom) / 2 - height / 2, control->totalHeight - height));
            EXPECT_EQ(ScrollPos(), wanted);
        }
        // Wholly in view now.
        EXPECT_GE(top, ScrollPos());
        EXPECT_LE(bottom, ScrollPos() + height);
        EXPECT_EQ(Wrong(BackBufferPixels(*control), WholeRepaintPixels(*control)), 0);
    }
}

TEST_F(FindViewNext, InViewOnlyTheTwoMessagesArePaintedAgain) {
    // Both matches sit in the first seven messages so that they share the view at the top. The two
    // bodies have the same number of words, which lets message 0 stand for the others in
    // perMessage.
    for (int i = 0; i < 40; ++i) Add("Ola:", i == 3 || i == 6 ? "tu jest szukane" : "tu jest inne");
    control->ScrollTo(0);
    ASSERT_EQ(control->FindAll("szukane", 0), 2);
    // Brings the buffer up to date before counting starts, so the next redraw is the cost of one
    // full picture.
    Picture();
    const int perMessage = Msg(0).ItemCount();
    long long visited = cMsgStyle::ItemsVisited();
    Picture();
    const long long whole = cMsgStyle::ItemsVisited() - visited;
    // A full redraw must visit clearly more than the limit of six messages' items below, or a
    // whole repaint could pass for a partial one.
    ASSERT_GE(whole, 8LL * perMessage) << "the view shows too few messages for the count to tell";
    // The first, then the second: both in view, nothing scrolls.
    for (int number : {1, 2, 1}) {
        SCOPED_TRACE(number);
        const int before = ScrollPos();
        visited = cMsgStyle::ItemsVisited();
        EXPECT_EQ(control->FindNext(true), number);
        const long long repainted = cMsgStyle::ItemsVisited() - visited;
        EXPECT_EQ(ScrollPos(), before);
        // The old and the new current match's messages, and at most the
        // neighbours their rows touch.
        EXPECT_LE(repainted, 6LL * perMessage);
        EXPECT_GT(repainted, 0);
        EXPECT_EQ(Wrong(BackBufferPixels(*control), WholeRepaintPixels(*control)), 0);
    }
    EXPECT_EQ(control->FindCurrent(), 1);
}

TEST_F(FindView, HighlightsFollowRelayoutAndInserts) {
    Start(false, 300);
    Add("Ola:", "raz dwa trzy cztery pięć sześć siedem osiem dziewięć dziesięć");
    Add("Ola:", "Zażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźń");
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // Pictures with no search, then with it.
        const std::string needle = "sześć";
        // The previous check leaves its search active, and the reference pictures must not contain
        // its highlights.
        control->ClearFind();
        const std::vector<DWORD> plain = Picture();
        const std::vector<DWORD> overOther = PictureOver(cDisplay::kFindBack);
        const std::vector<DWORD> overCurrent = PictureOver(cDisplay::kFindCurrentBack);
        const int count = control->FindAll(needle, 0);
        EXPECT_GT(count, 0);
        // The match has to be in view already. If this scrolled, the picture taken next would not
        // line up with the reference pictures taken before it.
        control->FindNext(true);
        const std::vector<DWORD> got = Picture();
        EXPECT_EQ(Wrong(got, Expected(plain, overOther, overCurrent, Marks())), 0);
        EXPECT_GT(Changed(got, plain), 0);
    };
    check("at 300");
    Resize(170, 400);
    // The matches stand where they were in the text, drawn at the new width.
    ASSERT_EQ(control->FindAll("sześć", 0), 1);
    control->FindNext(true);
    const std::vector<Mark> marks = Marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_LE(marks[0].area.right, ClientWidth());
    check("at 170");
    // At 150 %: fonts and boxes anew, the match drawn in them.
    RECT suggested;
    GetWindowRect(control->hwnd, &suggested);
    // 144 is 150 % of the usual 96. The suggested rectangle is the window's present one, so the
    // fonts and boxes change while the window is not asked to take a new size.
    SendMessageA(control->hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(control->Dpi(), 144);
    check("at 144 DPI");
    // Messages inserted above: the match follows its message, and one in
    // the new ones is found and painted too.
    ASSERT_EQ(control->FindAll("sześć", 0), 1);
    const ListMsgsMessage older[] = {{"Zosia:", "sześć lat temu", style, "[09:00]"}, {"Zosia:", "nic", style, "[09:01]"}};
    // The search is still active here and FindAll is not called again: the count must grow to 2 by
    // itself. The old match moves from message 0 to 2 and comes second, since the new message 0
    // holds one ahead of it.
    ASSERT_EQ(control->InsertMessages(0, older, 2), 2);
    EXPECT_EQ(control->FindCount(), 2);
    EXPECT_EQ(control->Parts().find.Matches()[1].message, 2);
    // Back to the top so that the match in the inserted message is in view for the pictures.
    control->ScrollTo(0);
    check("after inserts");
    EXPECT_EQ(control->Parts().find.Matches()[0].message, 0);
}

// Screen readers: the match's message is the focused one and says which
// match it holds.
struct WinEvent {
    DWORD event;
    LONG child;
};
// The hook's callback gets no context pointer, so its record and the window it watches are kept at
// file scope. SetUp empties the record for each test.
std::vector<WinEvent> events;
HWND watched = nullptr;
// An out-of-context hook is called on the thread that set it, while that thread pumps messages. So
// nothing is recorded until PumpMessages runs, and no lock is needed. The filter drops events from
// the process's other windows and objects.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window == watched && object == OBJID_CLIENT) events.push_back({event, child});
}
bool Has(DWORD event, LONG child) {
    return std::any_of(events.begin(), events.end(), [&](const WinEvent& e) { return e.event == event && e.child == child; });
}
std::vector<std::wstring> notifications;
// Stands in for the call that raises a UI Automation notification. Text and activity id are joined
// by "|" so that a test can check both in one string; a null BSTR counts as empty.
HRESULT WINAPI RecordNotification(IRawElementProviderSimple*, int, int, BSTR text, BSTR activity) {
    notifications.push_back(std::wstring(text ? text : L"") + L"|" + (activity ? activity : L""));
    return S_OK;
}

class FindAnnouncements : public FindView {
protected:
    void SetUp() override {
        FindView::SetUp();
        // The window exists only after the base SetUp. A test that calls Start itself gets a new
        // window and would have to set this again, or its events are filtered out.
        watched = control->hwnd;
        events.clear();
        notifications.clear();
        // Limited to this process but to none of its threads in particular.
        hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, RecordEvent, GetCurrentProcessId(), 0,
                               WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);
        accessible::SetNotificationRaiser(RecordNotification);
    }
    void TearDown() override {
        // Hook and raiser are taken off before the base class tears the control down, so its end
        // is not recorded and the raiser does not stay set for later tests.
        UnhookWinEvent(hook);
        accessible::SetNotificationRaiser(nullptr);
        FindView::TearDown();
    }
    void Take() {
        events.clear();
        notifications.clear();
    }
    // Asks the way a screen reader does, through the window's accessible object. "(none)" means
    // the element reports that it has no description; another failure, or success with null text,
    // gives "(error)", so the two cannot be confused.
    std::wstring Description(long child) {
        Com<IAccessible> list;
        if (FAILED(AccessibleObjectFromWindow(control->hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                              reinterpret_cast<void**>(list.Out()))))
            return L"(no object)";
        BSTR text = nullptr;
        const HRESULT hr = list->get_accDescription(Child(child), &text);
        std::wstring out = hr == S_OK && text ? std::wstring(text) : L"(" + std::wstring(hr == DISP_E_MEMBERNOTFOUND ? L"none" : L"error") + L")";
        SysFreeString(text);
        return out;
    }
    HWINEVENTHOOK hook = nullptr;
};

TEST_F(FindAnnouncements, TheCurrentMatchIsToldWithItsMessage) {
    ShowWindow(parent, SW_SHOW);
    Add("Ola:", "kot tutaj");
    Add("Jan:", "nic");
    Add("Ewa:", "kot i kot");
    ASSERT_EQ(control->FindAll("kot", 0), 3);
    // Finding alone makes no match current, so there is nothing to describe until FindNext.
    EXPECT_EQ(Description(1), L"(none)");

    struct Step {
        const char* name;
        bool focused;
        int number;
        int message;
    };
    // Match 1 is in message 0, matches 2 and 3 are both in message 2, and the fourth step wraps.
    // Between them the steps cover a change of message, a move within one message and a list
    // without the focus.
    const Step steps[] = {
        {"list focused, first", true, 1, 0},
        {"list focused, next message", true, 2, 2},
        {"list focused, same message", true, 3, 2},
        {"focus elsewhere, wrapped", false, 1, 0},
    };
    int before = -1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        SetFocus(s.focused ? control->hwnd : parent);
        // Pumped and then thrown away, so that the events of SetFocus itself are not taken for
        // those of FindNext.
        PumpMessages();
        Take();
        ASSERT_EQ(control->FindNext(true), s.number);
        PumpMessages();
        EXPECT_EQ(control->FocusedMessage(), s.message);
        const std::wstring said = std::to_wstring(s.number) + L" z 3";
        EXPECT_EQ(Description(s.message + 1), said);
        EXPECT_TRUE(Has(EVENT_OBJECT_DESCRIPTIONCHANGE, s.message + 1));
        // The focused message moves either way, but the focus event may be raised only while the
        // list really has the keyboard focus.
        EXPECT_EQ(Has(EVENT_OBJECT_FOCUS, s.message + 1), s.focused);
        // The message left behind must lose its description and say so. A step within the same
        // message skips this, as does the first step, where `before` is still -1.
        if (before >= 0 && before != s.message) {
            EXPECT_TRUE(Has(EVENT_OBJECT_DESCRIPTIONCHANGE, before + 1));
            EXPECT_EQ(Description(before + 1), L"(none)");
        }
        // With the focus in the list, the events above already tell the reader. Elsewhere a single
        // notification carries the number and the message.
        if (s.focused) {
            EXPECT_TRUE(notifications.empty());
        } else {
            ASSERT_EQ(notifications.size(), 1u);
            // The 7 is the length of ", Ola, ", so the comparison covers "1 z 3, Ola, ". The title
            // is spoken without its colon.
            EXPECT_EQ(notifications[0].substr(0, said.size() + 7), said + L", Ola, ");
            EXPECT_NE(notifications[0].find(L"kot tutaj|ListMsgs.FindMatch"), std::wstring::npos);
        }
        before = s.message;
    }
    // The search gone: so is the description, and readers are told.
    Take();
    control->ClearFind();
    PumpMessages();
    // The last step left match 1 current in message 0, which is child 1, so that is the element
    // whose description goes.
    EXPECT_TRUE(Has(EVENT_OBJECT_DESCRIPTIONCHANGE, 1));
    EXPECT_EQ(Description(1), L"(none)");
    EXPECT_EQ(Description(CHILDID_SELF), L"(none)");
}

}  // namespace
