// Painting a selection by characters: an element selected in part shows
// exactly its selected characters in the selection's colours, over the
// columns their caret stops bound; the rest of the line stays as it was.
#include <usp10.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "text/Measure.h"

namespace {

// COLORREF holds its bytes as 0x00BBGGRR, so selectionText is yellow and selectionBack a dark
// blue. Both differ from styleBack, so a selected pixel can be told from an unselected one by its
// value alone.
const COLORREF styleBack = 0x00E0F0F0;
const COLORREF selectionText = 0x0000FFFF;
const COLORREF selectionBack = 0x00802000;

// A body and the stretch of it to select, in both encodings (the plain
// literal is code page 1250, the u8 one UTF-8).
struct Case {
    const char* name;
    const char* ansiBody;
    const char* utf8Body;
    const char* ansiStretch;
    const char* utf8Stretch;
};
// The empty u8"" joined to a plain literal makes the whole literal UTF-8, so each text is written
// once and stored in both encodings. This works by literal concatenation, so body and stretch must
// be string literals, not variables.
#define CASE(name, body, stretch) {name, body, u8"" body, stretch, u8"" stretch}

// Each stretch must occur in its body, and the first occurrence is the one selected. It must also
// cut at least one run, because the test expects some bytes of runs met in part.
const Case cases[] = {
    CASE("part of a word", "Ala ma kota", "ot"),
    CASE("a word's start", "Ala ma kota", "Al"),
    CASE("a word's end", "Ala ma kota", "ta"),
    CASE("part of a link", "zobacz <a http://przyklad.pl>odnośnik</a> tutaj", "dnoś"),
    CASE("two words", "gęś i żółw idą", "ęś i żó"),
    CASE("part of a bold word", "raz <b>pogrubiony</b> tekst", "grub"),
    CASE("across lines", "raz dwa trzy cztery pięć sześć siedem osiem dziewięć dziesięć jedenaście dwanaście",
         "ery pięć sześć siedem osiem dziewi"),
    CASE("a cut word", "Zażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźńzażółćgęśląjaźń", "ęśląjaźńzażółćgęśl"),
    CASE("spaces", "a     b", "  "),
};

const int widths[] = {300, 170};

std::wstring Wide(const std::string& text, UINT codePage) {
    // The first call, with no buffer, returns the number of UTF-16 units needed. For an empty text
    // it returns 0, which gives an empty string and skips the second call.
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

// The caret's x before byte `offset` of `text` in `font`, measured here:
// GDI's extents of the characters before it (every character of this
// text is a grapheme of its own and none is shaped).
int CaretX(HDC dc, HFONT font, const std::string& text, int offset, bool utf8) {
    // Besides being the answer for the first caret, this early return keeps the index "one before
    // the offset" below from going under zero.
    if (offset <= 0) return 0;
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    if (utf8) {
        const std::wstring before = Wide(text.substr(0, static_cast<size_t>(offset)), CP_UTF8);
        GetTextExtentPoint32W(dc, before.data(), static_cast<int>(before.size()), &size);
        // extents[i] is the width up to and including character i, so the caret after k characters
        // is extents[k - 1]. The offset counts bytes and extents counts UTF-16 units, hence the
        // conversion of the prefix: in "gęś", offset 3 lies after "gę", which is 2 units, and
        // gives extents[1]. At the end of the text the size measured above stands.
        if (offset < static_cast<int>(text.size())) {
            // Prefixes of a run without shaping measure as its extents do.
            const std::wstring all = Wide(text, CP_UTF8);
            std::vector<INT> extents(all.size());
            SIZE whole;
            GetTextExtentExPointW(dc, all.data(), static_cast<int>(all.size()), 0, nullptr, extents.data(), &whole);
            size.cx = extents[before.size() - 1];
        }
    } else {
        std::vector<INT> extents(text.size());
        SIZE whole;
        GetTextExtentExPointA(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, extents.data(), &whole);
        // In the ANSI code page of these texts a byte is a character, so the offset indexes the
        // extents directly. Offset 2 takes extents[1], and the end of the text takes the whole
        // width.
        size.cx = offset < static_cast<int>(text.size()) ? extents[static_cast<size_t>(offset) - 1] : whole.cx;
    }
    // Putting back the font that was selected lets DrawExpected call this between its own
    // SelectObject and its drawing.
    SelectObject(dc, old);
    return size.cx;
}

// The kinds whose text DrawExpected takes from the body through textStart and textLength. Others,
// such as emoticons, are passed over there.
bool IsRun(const cMsgItem& item) {
    return item.kind == ItemKind::Text || item.kind == ItemKind::Piece || item.kind == ItemKind::Link;
}

}  // namespace

// Compares the control's painting with a picture built independently by plain GDI calls. A test
// paints the control unselected, copies the back buffer with Copy, selects and repaints, then lets
// DrawExpected add the selection to the copy and compares pixels. The copy has to be taken before
// the selected repaint, or the expected picture would already contain what is being tested.
class CharPaint : public ControlTest {
protected:
    // Tests call this once per case, so the previous control is destroyed first and no message or
    // selection carries over. The encoding, selection unit and style are set before a test adds
    // its messages, and the new style's index is left in `style` for AddMessage and DrawExpected.
    void Start(bool utf8, int width) {
        Destroy();
        Create(width, 400);
        if (utf8) control->SetTextEncoding(CP_UTF8);
        control->selectionUnit = ListMsgsSelect::Characters;
        style = AddStyle();
        Style(style).SetBackground(styleBack);
        Style(style).SetSelectionColors(selectionText, selectionBack);
    }
    // The back buffer, copied into a canvas of its own.
    void Copy(Canvas& canvas) {
        RECT client;
        GetClientRect(control->hwnd, &client);
        // Copies the pixels themselves, so later repaints of the back buffer leave the canvas as
        // it was.
        BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, control->Parts().view.BackBufferDC(), 0, 0, SRCCOPY);
    }
    // Draws onto `canvas` what selecting bytes [from, to) of message m's
    // body adds to its unselected picture: whole runs opaque in the
    // selection's colours, runs met in part only over their selected
    // characters' columns (whole runs when `whole`). Returns the bytes of
    // the runs met in part.
    int DrawExpected(Canvas& canvas, int m, int from, int to, bool utf8, bool whole) {
        const cMsg& msg = Msg(m);
        HDC dc = canvas.dc();
        SetTextColor(dc, selectionText);
        SetBkColor(dc, selectionBack);
        SetBkMode(dc, OPAQUE);
        int partBytes = 0;
        for (const cMsgItem& item : msg.items) {
            if (!IsRun(item)) continue;
            // Both the run and the selection are half-open byte ranges of msg.body, and [a, b) is
            // their overlap. A run at [7, 11) with a selection of [8, 10) gives a = 8 and b = 10,
            // so it is met in part; a run at [0, 3) gives a = 8 and b = 3 and is skipped.
            const int start = item.textStart, end = item.textStart + item.textLength;
            const int a = std::max(from, start), b = std::min(to, end);
            if (a >= b) continue;
            const bool link = item.kind == ItemKind::Link;
            // A link is expected underlined whatever its own underline field says.
            HFONT font = ExpectedBodyFont(Style(style), item.bold, item.italic, link ? 1 : item.underline);
            const std::string text = msg.body.substr(static_cast<size_t>(start), static_cast<size_t>(item.textLength));
            const std::wstring wide = Wide(text, utf8 ? CP_UTF8 : CP_ACP);
            const int x = msg.bodyRect.left + item.x;
            // msg.top counts from the top of the scrolled content, so the scroll position is taken
            // off to reach back buffer coordinates.
            const int y = msg.top - ScrollPos() + msg.bodyRect.top + item.y;
            HGDIOBJ old = SelectObject(dc, font);
            if (whole || (a == start && b == end)) {
                TextOutW(dc, x, y, wide.data(), static_cast<int>(wide.size()));
            } else {
                // The run's full length counts, not just its selected bytes, since the caller uses
                // the sum to bound the measuring of whole runs.
                partBytes += item.textLength;
                // Carets are limited to the element's width, so the selection never reaches beyond
                // its box: with item.cx of 30, a caret at 32 becomes 30.
                const int left = std::min<int>(CaretX(dc, font, text, a - start, utf8), item.cx);
                const int right = std::min<int>(CaretX(dc, font, text, b - start, utf8), item.cx);
                RECT columns = {x + left, y, x + right, y + item.cy};
                // The background is filled first over the element's full height. Then the entire
                // run is drawn from its own origin, clipped to the columns, so each glyph lands
                // where the unselected run has it and parts reaching over a neighbouring column
                // are cut off.
                ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &columns, L"", 0, nullptr);
                ExtTextOutW(dc, x, y, ETO_CLIPPED, &columns, wide.data(), static_cast<UINT>(wide.size()), nullptr);
            }
            SelectObject(dc, old);
        }
        return partBytes;
    }

    int style = 0;
};

// Runs each case in both encodings and at both widths. Two things are checked: the repainted
// pixels equal the expected picture, and the repaint measures no more text than the partly
// selected runs call for.
TEST_F(CharPaint, ShowsExactlyTheSelectedCharacters) {
    for (const bool utf8 : {false, true}) {
        for (const int width : widths) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << (utf8 ? " utf-8" : " ansi") << " width " << width);
                Start(utf8, width);
                const std::string body = utf8 ? c.utf8Body : c.ansiBody;
                const std::string stretch = utf8 ? c.utf8Stretch : c.ansiStretch;
                control->AddMessage("Ala:", body.c_str(), style);
                // The offsets are looked up in the stored body because that is what textStart and
                // SelectRange count in. For "ot" in "Ala ma kota" this gives 8, and a selection of
                // [8, 10).
                const size_t found = Msg(0).body.find(stretch);
                ASSERT_NE(found, std::string::npos);
                const int from = static_cast<int>(found), to = from + static_cast<int>(stretch.size());
                control->RedrawBackBuffer();
                RECT client;
                GetClientRect(control->hwnd, &client);
                Canvas expected(control->Parts().view.BackBufferDC(), client.right, client.bottom);
                Copy(expected);
                const std::vector<DWORD> unselected = expected.Pixels();

                // What painting measures with nothing selected (UTF-8 headers).
                long long measured = cMeasurer::CharactersMeasured();
                control->RedrawBackBuffer();
                const long long unselectedMeasured = cMeasurer::CharactersMeasured() - measured;
                control->SelectRange({0, from}, {0, to});
                // Confirms that the selection starts at the exact byte asked for and was not moved
                // to an element's edge.
                ASSERT_EQ(Msg(0).selFromPlace, from);
                // The counter only has its differences used, so the cost of an unselected repaint
                // is added to the starting value. If that cost is 40 and the counter stands at
                // 150, the start is 190; a repaint that brings it to 198 has measured 8 characters
                // for the selection.
                measured = cMeasurer::CharactersMeasured() + unselectedMeasured;
                control->RedrawBackBuffer();
                const long long paintMeasured = cMeasurer::CharactersMeasured() - measured;
                const int partBytes = DrawExpected(expected, 0, from, to, utf8, false);
                const std::vector<DWORD> want = expected.Pixels();
                const std::vector<DWORD> got = BackBufferPixels(*control);
                ASSERT_EQ(got.size(), want.size());
                int wrong = 0, changed = 0, wantChanged = 0;
                // Equal pictures alone would also result if neither side drew a selection, so the
                // pixels that differ from the unselected picture are counted too.
                for (size_t k = 0; k < got.size(); ++k) {
                    wrong += got[k] != want[k];
                    changed += got[k] != unselected[k];
                    wantChanged += want[k] != unselected[k];
                }
                EXPECT_EQ(wrong, 0) << Describe(Msg(0));
                EXPECT_GT(changed, 0);
                EXPECT_EQ(changed, wantChanged);
                // Only the runs met in part are measured, once each.
                EXPECT_GT(partBytes, 0);
                EXPECT_GT(paintMeasured, 0);
                // With one 4-byte run met in part, the extra measuring may be 1 to 8 characters.
                EXPECT_LE(paintMeasured, 2LL * partBytes);
            }
        }
    }
}

// The repaint with a selection must measure exactly as much as the one without. "a ma k" covers
// bytes 2 to 8 of "Ala ma kota" and so touches all three words, which DrawExpected then paints in
// full because `whole` is set.
TEST_F(CharPaint, WholeElementsAndTheWordModelMeasureNothing) {
    // By words the same places select the elements they touch, whole; by
    // characters a stretch of whole words paints them as the word model does.
    struct Unit {
        ListMsgsSelect unit;
        const char* stretch;
    };
    const Unit units[] = {{ListMsgsSelect::Words, "ot"}, {ListMsgsSelect::Words, "a ma k"},
                          {ListMsgsSelect::Characters, "ma kota"}, {ListMsgsSelect::Characters, "Ala ma"}};
    for (const bool utf8 : {false, true}) {
        for (const Unit& u : units) {
            SCOPED_TRACE(testing::Message() << u.stretch << (utf8 ? " utf-8" : " ansi"));
            Start(utf8, 300);
            control->selectionUnit = u.unit;
            control->AddMessage("Ala:", "Ala ma kota", style);
            const int from = static_cast<int>(Msg(0).body.find(u.stretch));
            const int to = from + static_cast<int>(std::string(u.stretch).size());
            control->RedrawBackBuffer();
            RECT client;
            GetClientRect(control->hwnd, &client);
            Canvas expected(control->Parts().view.BackBufferDC(), client.right, client.bottom);
            Copy(expected);
            long long measured = cMeasurer::CharactersMeasured();
            control->RedrawBackBuffer();
            const long long unselectedMeasured = cMeasurer::CharactersMeasured() - measured;
            control->SelectRange({0, from}, {0, to});
            measured = cMeasurer::CharactersMeasured();
            control->RedrawBackBuffer();
            EXPECT_EQ(cMeasurer::CharactersMeasured() - measured, unselectedMeasured);
            EXPECT_EQ(DrawExpected(expected, 0, from, to, utf8, true), 0);
            EXPECT_EQ(BackBufferPixels(*control), expected.Pixels());
        }
    }
}

TEST_F(CharPaint, AStretchOverMessagesSelectsTheMiddleWhole) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf-8" : "ansi");
        Start(utf8, 300);
        control->AddMessage("Ala:", utf8 ? u8"pierwsza wiadomość" : "pierwsza wiadomość", style);
        control->AddMessage("Ola:", "druga", style);
        control->AddMessage("Ela:", utf8 ? u8"trzecia wiadomość" : "trzecia wiadomość", style);
        const int from = static_cast<int>(Msg(0).body.find("rwsz"));
        // The end is exclusive: "cia" begins 4 bytes into "trzecia", so just "trze" is selected of
        // that word. "rwsz" likewise begins 3 bytes into "pierwsza". Both places precede any
        // Polish letter, so they are the same in both encodings.
        const int to = static_cast<int>(Msg(2).body.find("cia"));
        control->RedrawBackBuffer();
        RECT client;
        GetClientRect(control->hwnd, &client);
        Canvas expected(control->Parts().view.BackBufferDC(), client.right, client.bottom);
        Copy(expected);
        control->SelectRange({0, from}, {2, to});
        control->RedrawBackBuffer();
        DrawExpected(expected, 0, from, static_cast<int>(Msg(0).body.size()), utf8, false);
        DrawExpected(expected, 1, 0, static_cast<int>(Msg(1).body.size()), utf8, false);
        DrawExpected(expected, 2, 0, to, utf8, false);
        // The header of every message after the first is selected, whole.
        for (int m = 1; m <= 2; ++m) {
            // The text and background colours and the opaque mode are still those DrawExpected set
            // on this DC, so this loop has to follow those calls. Item 0 is drawn as the title and
            // item 1 as the time, each in its own font of the style.
            HDC dc = expected.dc();
            const cMsg& msg = Msg(m);
            for (int i = 0; i < 2; ++i) {
                const cMsgItem& item = msg.items[i];
                const std::string& text = i == 0 ? msg.title : msg.time;
                HGDIOBJ old = SelectObject(dc, i == 0 ? Style(style).titleFont : Style(style).timeFont);
                const std::wstring wide = Wide(text, utf8 ? CP_UTF8 : CP_ACP);
                TextOutW(dc, msg.bodyRect.left + item.x, msg.top - ScrollPos() + msg.bodyRect.top + item.y, wide.data(),
                         static_cast<int>(wide.size()));
                SelectObject(dc, old);
            }
        }
        EXPECT_EQ(BackBufferPixels(*control), expected.Pixels());
    }
}

// Checks the painting done by a timer tick rather than by a full repaint: each emoticon's cell
// must end up in one colour throughout, the selection's or the style's.
TEST_F(CharPaint, TheAnimationShowsSelectedOnlyTheEmoticonsInTheStretch) {
    struct Stretch {
        const char* from;  // the stretch starts at this text...
        const char* to;    // ...and ends after this one
        bool first, second;
    };
    const Stretch stretches[] = {
        {"ab", "c", true, false}, {"bc", "d", false, true}, {"b", "d", true, true}, {"c", "c", false, false},
        {"e", "e", false, false},
    };
    for (const Stretch& c : stretches) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        Start(false, 300);
        control->RegisterEmoticon("moving", RecordingPicture, 2, 3, 16, 16);
        control->AddMessage("Ala:", "ab <moving> bc <moving> de", style);
        const cMsg& msg = Msg(0);
        const int from = static_cast<int>(msg.body.find(c.from));
        // The start is the first match and the end lies after the last one. {"b", "d"} therefore
        // starts at the b of "ab" and takes in both emoticons, while {"c", "c"} covers the single
        // c between them and neither emoticon.
        const int to = static_cast<int>(msg.body.rfind(c.to) + std::string(c.to).size());
        control->SelectRange({0, from}, {0, to});
        ShowWindow(parent, SW_SHOWNA);
        PumpMessages();
        std::vector<RECT> cells;
        for (const cMsgItem& item : msg.items) {
            if (item.kind != ItemKind::Emoticon) continue;
            const int x = msg.bodyRect.left + item.x, y = msg.top - ScrollPos() + msg.bodyRect.top + item.y;
            cells.push_back({x, y, x + item.emoticon->width, y + item.emoticon->height});
        }
        ASSERT_EQ(cells.size(), 2u);
        // Painted over first, so that only the tick can give the cells their colour.
        HDC back = control->Parts().view.BackBufferDC();
        for (const RECT& cell : cells) {
            HBRUSH brush = CreateSolidBrush(0x00123456);
            FillRect(back, &cell, brush);
            DeleteObject(brush);
        }
        // SendMessage returns after the window procedure has handled the tick, so the pixels can
        // be read at once without waiting for a real timer.
        SendMessageA(control->hwnd, WM_TIMER, 0, 0);
        const bool selected[] = {c.first, c.second};
        for (size_t k = 0; k < cells.size(); ++k) {
            SCOPED_TRACE(k);
            const RECT& cell = cells[k];
            const COLORREF want = selected[k] ? selectionBack : styleBack;
            int other = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x) other += BackPixel(x, y) != want;
            EXPECT_EQ(other, 0);
        }
    }
}

// DrawExpected does not serve here, as its carets are GDI extents of unshaped text. The expected
// letters are drawn by Uniscribe instead, from one analysis of the whole word, so that joined
// forms and ligatures stay as they are in the full word.
TEST_F(CharPaint, RightToLeftWordsShowTheirSelectedLettersWhereTheyStand) {
    // Arabic is drawn reversed: its first letters stand on the right, where
    // Uniscribe's carets put them, and so does their selection.
    struct Part {
        const char* word;
        int first, last;  // letters [first, last) of it, counted in code points
    };
    // A word of both directions ("!" after Arabic goes the line's way, to
    // the right) shows its selected letters apart from each other.
    const Part parts[] = {{u8"مرحبا", 0, 2}, {u8"مرحبا", 3, 5}, {u8"مرحبا", 2, 3}, {u8"لالا", 1, 3},
                          {u8"مرحبا!", 3, 6}, {u8"مرحبا!", 0, 1}, {u8"(مرحبا)", 0, 2}};
    for (const Part& p : parts) {
        SCOPED_TRACE(testing::Message() << p.first << ".." << p.last);
        Start(true, 300);
        const std::string word = p.word;
        control->AddMessage("Ala:", (u8"x " + word + u8" y").c_str(), style);
        const cMsg& msg = Msg(0);
        const int i = FindItem(msg, word);
        const cMsgItem& item = msg.items[i];
        const std::wstring wide = Wide(word, CP_UTF8);
        // Two bytes an Arabic letter, one the rest.
        auto bytes = [&](int units) {
            // Without a buffer the call returns the bytes that the first `units` UTF-16 units
            // take. In "(مرحبا)" two units give 1 + 2 = 3 bytes, and zero units give 0, the right
            // offset for a selection from the word's start.
            return WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
        };
        const int from = item.textStart + bytes(p.first), to = item.textStart + bytes(p.last);
        control->RedrawBackBuffer();
        RECT client;
        GetClientRect(control->hwnd, &client);
        Canvas expected(control->Parts().view.BackBufferDC(), client.right, client.bottom);
        Copy(expected);
        control->SelectRange({0, from}, {0, to});
        control->RedrawBackBuffer();

        HDC dc = expected.dc();
        HGDIOBJ old = SelectObject(dc, Style(style).fontRegular);
        SCRIPT_STRING_ANALYSIS ssa = nullptr;
        const int n = static_cast<int>(wide.size());
        // The analysis measures with the font selected in the DC, so the font goes in first. The
        // -1 marks the string as Unicode. The analysis is used for both carets and drawing, and is
        // released once the last letter is drawn.
        ASSERT_TRUE(SUCCEEDED(ScriptStringAnalyse(dc, wide.data(), n, 2 * n + 16, -1, SSA_GLYPHS, 0, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, &ssa)));
        const int x = msg.bodyRect.left + item.x, y = msg.top - ScrollPos() + msg.bodyRect.top + item.y;
        SetTextColor(dc, selectionText);
        SetBkColor(dc, selectionBack);
        SetBkMode(dc, OPAQUE);
        // Each selected letter over its own columns, between its two carets.
        for (int unit = p.first; unit < p.last; ++unit) {
            int a = 0, b = 0;
            ScriptStringCPtoX(ssa, unit, FALSE, &a);
            ScriptStringCPtoX(ssa, unit, TRUE, &b);
            // A right-to-left letter has its leading edge on the right, so the two carets are put
            // in order first. For letters [3, 6) of "مرحبا!" the columns fall in two places: the
            // last two letters at the word's left end, and "!" at its right.
            RECT columns = {x + std::min(a, b), y, x + std::max(a, b), y + item.cy};
            EXPECT_LT(columns.left, columns.right);
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &columns, L"", 0, nullptr);
            // The whole word is drawn again for each letter, clipped to that letter's columns. The
            // empty selection range 0, 0 keeps Uniscribe from applying its own highlight, so the
            // colours set on the DC are used.
            ScriptStringOut(ssa, x, y, ETO_CLIPPED, &columns, 0, 0, FALSE);
        }
        ScriptStringFree(&ssa);
        SelectObject(dc, old);
        EXPECT_EQ(BackBufferPixels(*control), expected.Pixels());
    }
}
