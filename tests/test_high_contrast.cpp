// High contrast: while the system has it on, the list paints with the
// system's colours instead of the styles' and the markup's, in the same
// layout; turned off, the styles' colours come back pixel for pixel.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

// Wine cannot switch high contrast on (SPI_SETHIGHCONTRAST fails), and the
// setting would reach every test program sharing its wineserver anyway: the
// control asks this instead.
bool contrastOn = false;
// Handed to the control in SetUp. It reads the flag afresh on each call, so Switch changes the
// answer just by setting contrastOn.
bool ContrastQuery() { return contrastOn; }

// COLORREF keeps red in the lowest byte (0x00BBGGRR), so this is a green and frameColor's
// 0x000000FF a red. All the colours here and the two of the markup differ from one another, so a
// part painted in another part's colour shows up as a mismatch.
const COLORREF listBack = 0x0000C000;
const COLORREF separatorColor = 0x00FF00FF;
const int separatorWidth = 3;
const COLORREF boxBack = 0x00E0F0F0;
const COLORREF plainBoxBack = 0x00C0D0E0;  // the style without a frame
const COLORREF frameColor = 0x000000FF;
const int frameWidth = 2;
const int margin = 3;
const COLORREF textColor = 0x00203080;
const COLORREF titleColor = 0x00A00000;
const COLORREF timeColor = 0x00008080;
const COLORREF linkColor = 0x00C08000;
const COLORREF selectionText = 0x0000FFFF;
const COLORREF selectionBack = 0x00802000;
// What the bodies' <col a0a000> and <col 0000d0> give.
const COLORREF markupOlive = RGB(0xA0, 0xA0, 0x00);
// Markup writes red first while a COLORREF has it last: <col 0000d0> is 0x00D00000 here.
const COLORREF markupBlue = RGB(0x00, 0x00, 0xD0);

// One word for each source of text colour: the style, <col>, a link, and a <col> inside a link,
// where two colours compete. The emoticon at the end shows the background painted behind a
// picture.
const char* const firstBody =
    "zwykly <col a0a000>barwny</col> <a http://x/>odnosnik</a> <a http://y/><col 0000d0>niebieski</col></a> "
    "<anim>";

// The initialisers run for each new object, so a System holds the colours as they were when it was
// made; ExpectLook makes its own on every call.
struct System {
    COLORREF window = GetSysColor(COLOR_WINDOW);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF link = GetSysColor(COLOR_HOTLIGHT);
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
};

// The first emoticon of `msg`; a test failure and 0 when there is none.
int FindEmoticon(const cMsg& msg) {
    // ADD_FAILURE does not end the test, so the caller still goes on with index 0; ExpectLook
    // therefore asserts that the item has an emoticon before using its size.
    for (int i = 0; i < msg.ItemCount(); ++i)
        if (msg.items[i].kind == ItemKind::Emoticon && msg.items[i].emoticon) return i;
    ADD_FAILURE() << "no emoticon in message " << msg.index;
    return 0;
}

// Where every message and element stands, and the list's height.
std::vector<int> Layout(const cListMsgs& control) {
    // Flattened to numbers so that two layouts compare with ==: the total height, then six values
    // per message and four per element. No colour goes in, so a switch of mode must leave the
    // result equal.
    std::vector<int> layout = {control.totalHeight};
    for (const cMsg& msg : control.messages) {
        layout.insert(layout.end(), {msg.top, msg.height, static_cast<int>(msg.bodyRect.left),
                                     static_cast<int>(msg.bodyRect.top), static_cast<int>(msg.bodyRect.right),
                                     static_cast<int>(msg.bodyRect.bottom)});
        for (const cMsgItem& item : msg.items) layout.insert(layout.end(), {item.x, item.y, item.cx, item.cy});
    }
    return layout;
}

}  // namespace

// Gives the control a style with a frame and one without, both in colours the system does not use,
// and checks the back buffer against either set of colours. Switch changes the mode through a
// window message, Snapshot copies the back buffer, and the pixel helpers read that copy, not the
// live buffer. ExpectLook ties these together for a list of three messages.
class HighContrast : public ControlTest {
protected:
    void SetUp() override {
        // Otherwise the two modes could not be told apart.
        const System sys;
        // Compares 5 system colours with 13 of the test's. A match is a fatal failure, which ends
        // SetUp here, and the test body does not run.
        for (COLORREF system : {sys.window, sys.text, sys.link, sys.highlight, sys.highlightText})
            for (COLORREF own : {listBack, separatorColor, boxBack, plainBoxBack, frameColor, textColor, titleColor,
                                 timeColor, linkColor, selectionText, selectionBack, markupOlive, markupBlue})
                ASSERT_NE(system, own) << "a colour of the test is the system's";
        // The flag is shared by all tests of this program and the last test leaves it on, so it is
        // cleared before the base SetUp runs.
        contrastOn = false;
        ControlTest::SetUp();
        control->Parts().platform.SetHighContrastQuery(ContrastQuery);
        control->SetBackgroundColor(listBack);
        control->SetSeparator(separatorWidth, separatorColor);
        control->RegisterEmoticon("anim", RecordingPicture, 1, 2, 16, 16);
        framed = AddStyle(frameWidth, margin);
        cMsgStyle& style = Style(framed);
        style.SetBackground(boxBack);
        style.SetFrame(frameWidth, frameColor);
        LOGFONTA title = TitleLogFont(), time = TimeLogFont(), body = BodyLogFont();
        style.SetTitleFont(&title, titleColor);
        style.SetTimeFont(&time, timeColor);
        style.SetTextFonts(&body, textColor);
        style.SetLinkColor(linkColor);
        style.SetSelectionColors(selectionText, selectionBack);
        plain = AddStyle(0, margin);
        Style(plain).SetBackground(plainBoxBack);
        // The width is 0 but the colour is a striking one: a frame drawn all the same would be
        // caught by ExpectLook's "box without a frame" strip.
        Style(plain).SetFrame(0, frameColor);
        Style(plain).SetTextFonts(&body, textColor);
    }

    // Turns the system's high contrast on or off and tells the control, as
    // the system tells every top-level window and the host passes it on.
    void Switch(bool on, UINT message) {
        // The flag has to change first: SendMessageA returns only after the window has handled the
        // message, so a control asking while it handles it would otherwise get the old answer.
        contrastOn = on;
        SendMessageA(control->hwnd, message, 0, 0);
    }

    COLORREF Pixel(int x, int y) const {
        // The buffer holds 0x00RRGGBB and COLORREF is the reverse, so red and blue are swapped:
        // 0x00FF0000 becomes 0x000000FF, which is frameColor. Needs a Snapshot first; x must be
        // below pixelsWidth, as a larger one would land in the next row.
        const DWORD pixel = pixels.at(static_cast<size_t>(y) * pixelsWidth + x);
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    bool HasColor(const RECT& r, COLORREF color) const {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Pixel(x, y) == color) return true;
        return false;
    }
    // The first pixel of `r` in another colour, or "" when there is none.
    std::string Stray(const RECT& r, COLORREF color) const {
        // Scans row by row, right and bottom excluded; an empty rectangle gives "" too. The colour
        // is printed as a COLORREF in hex, blue first, so a red pixel reads "ff", while the
        // coordinates stay decimal.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Pixel(x, y) != color) {
                    std::ostringstream out;
                    out << "(" << x << "," << y << ") is " << std::hex << Pixel(x, y);
                    return out.str();
                }
        return "";
    }
    std::vector<COLORREF> Pixels(const RECT& r) const {
        std::vector<COLORREF> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(Pixel(x, y));
        return out;
    }
    // The message's whole width in window coordinates. A message's top counts from the start of
    // the list, so the scroll position comes off: top 500 at scroll position 480 gives 20.
    RECT Box(int m) const {
        const cMsg& msg = control->messages[m];
        const int top = msg.top - ScrollPos();
        return {0, top, ClientWidth(), top + msg.height};
    }
    // An element's place is relative to the body and the body's to its message, so the offsets add
    // up: message top 100, body top 5 and item y 12 give 117 when unscrolled. The size is passed
    // in because an emoticon's picture may differ in size from the element's laid out box.
    RECT ItemBox(int m, int i, int cx, int cy) const {
        const cMsg& msg = control->messages[m];
        const cMsgItem& item = msg.items[i];
        const int x = msg.bodyRect.left + item.x, y = msg.top - ScrollPos() + msg.bodyRect.top + item.y;
        return {x, y, x + cx, y + cy};
    }
    RECT ItemBox(int m, int i) const {
        const cMsgItem& item = control->messages[m].items[i];
        return ItemBox(m, i, item.cx, item.cy);
    }

    // Every part of the three messages in the colours of the mode.
    void ExpectLook(bool on) {
        // Expects messages 0 and 1 in the framed style and 2 in the plain one, all within the
        // window, with "zaznaczone" the only word selected in message 1. A failed ASSERT leaves
        // only this function; the calling test goes on.
        Snapshot();
        ASSERT_FALSE(pixels.empty());
        const System sys;
        auto pick = [on](COLORREF own, COLORREF system) { return on ? system : own; };

        struct Area {
            const char* part;
            RECT rect;
            COLORREF own, system;
        };
        const RECT first = Box(0), second = Box(1), last = Box(2);
        const int w = ClientWidth();
        // With a frame of 2 and a margin of 3, inner is 5: the "box" strip below runs from w - 5
        // to w - 2, the right margin, which holds background and no text.
        const int f = frameWidth, inner = frameWidth + margin;
        const int animated = FindEmoticon(Msg(0));
        const cMsgItem& anim = Msg(0).items[animated];
        ASSERT_NE(anim.emoticon, nullptr);
        // Each area must be of one colour throughout. The four frame strips overlap at the
        // corners, and the first area needs a list shorter than the window.
        const Area areas[] = {
            {"list below the last message", {0, last.bottom, w, ClientHeight()}, listBack, sys.window},
            {"separator", {0, first.bottom, w, first.bottom + separatorWidth}, separatorColor, sys.text},
            {"separator", {0, second.bottom, w, second.bottom + separatorWidth}, separatorColor, sys.text},
            {"frame", {0, first.top, f, first.bottom}, frameColor, sys.text},
            {"frame", {w - f, first.top, w, first.bottom}, frameColor, sys.text},
            {"frame", {0, first.top, w, first.top + f}, frameColor, sys.text},
            {"frame", {0, first.bottom - f, w, first.bottom}, frameColor, sys.text},
            {"box", {w - inner, first.top + f, w - f, first.bottom - f}, boxBack, sys.window},
            {"emoticon cell", ItemBox(0, animated, anim.emoticon->width, anim.emoticon->height),
             boxBack, sys.window},
            // A frame of width 0 disappears into its box.
            {"box without a frame", {w - margin - 1, last.top, w, last.bottom}, plainBoxBack, sys.window},
        };
        for (const Area& a : areas) {
            SCOPED_TRACE(a.part);
            // Comparing Stray's text with "" makes a failure print the place and colour of the
            // first wrong pixel.
            EXPECT_EQ(Stray(a.rect, pick(a.own, a.system)), "");
        }

        // Both the text and the background have a colour for each mode, since a selected word
        // changes both.
        struct Word {
            int msg;
            const char* word;
            HFONT font;
            COLORREF own, system, ownBack, systemBack;
        };
        const cMsgStyle& style = Style(framed);
        // Links are underlined; in high contrast the markup's colour gives way to the link's.
        const Word words[] = {
            {0, "zwykly", style.fontRegular, textColor, sys.text, boxBack, sys.window},
            {0, "barwny", style.fontRegular, markupOlive, sys.text, boxBack, sys.window},
            {0, "odnosnik", style.fontUnderline, linkColor, sys.link, boxBack, sys.window},
            {0, "niebieski", style.fontUnderline, markupBlue, sys.link, boxBack, sys.window},
            {1, "zaznaczone", style.fontRegular, selectionText, sys.highlightText, selectionBack, sys.highlight},
            {1, "slowo", style.fontRegular, textColor, sys.text, boxBack, sys.window},
            {2, "koniec", Style(plain).fontRegular, textColor, sys.text, plainBoxBack, sys.window},
        };
        for (const Word& word : words) {
            SCOPED_TRACE(word.word);
            const int i = FindItem(Msg(word.msg), word.word);
            const cMsgItem& item = Msg(word.msg).items[i];
            // Every pixel must equal the same word drawn separately in the expected font and
            // colours, so a wrong font, text colour or background each fails. "slowo" also shows
            // that the selection next to it does not spill over.
            EXPECT_EQ(Pixels(ItemBox(word.msg, i)),
                      ReferenceText(control->Parts().view.BackBufferDC(), word.font, pick(word.own, word.system),
                                    pick(word.ownBack, word.systemBack), word.word, item.cx, item.cy));
        }

        struct Header {
            const char* part;
            int item;
            COLORREF own, system;
        };
        // The title and the time are elements 0 and 1 of a message, ahead of the words of its
        // body.
        const Header headers[] = {{"title", 0, titleColor, sys.text}, {"time", 1, timeColor, sys.text}};
        for (const Header& h : headers) {
            SCOPED_TRACE(h.part);
            const RECT box = ItemBox(0, h.item);
            EXPECT_TRUE(HasColor(box, pick(h.own, h.system)));
            // The arguments are swapped, so pick gives the other mode's colour, which must not
            // appear: with high contrast on, the title has to contain sys.text and no titleColor.
            EXPECT_FALSE(HasColor(box, pick(h.system, h.own)));
        }
    }

    // Takes in the back buffer as it stands, for Pixel.
    void Snapshot() {
        // Later paints do not reach this copy, so it must be taken again after every change. The
        // width is stored with it because Pixel needs the row length of the same picture.
        pixels = BackBufferPixels(*control);
        pixelsWidth = ClientWidth();
    }

    int framed = 0, plain = 0;
    std::vector<DWORD> pixels;
    int pixelsWidth = 0;
};

// Takes layout, picture and GDI object count once in the styles' colours, then goes through the
// switches and compares with them after each one. The word is selected before the baseline, so the
// selection colours are covered too.
TEST_F(HighContrast, SystemColoursWhileOnTheStylesAgainOnceOff) {
    control->AddMessage("Ala:", firstBody, framed);
    control->AddMessage("Ola:", "zaznaczone slowo", framed);
    control->AddMessage("Ela:", "koniec", plain);
    // ExpectLook looks at all three messages and at the empty space below them, so nothing may
    // need scrolling.
    ASSERT_LT(control->totalHeight, ClientHeight());
    DoubleClick(At(1, FindItem(Msg(1), "zaznaczone")));
    ASSERT_EQ(Msg(1).selFirst, FindItem(Msg(1), "zaznaczone"));
    ASSERT_EQ(Msg(1).selLast, Msg(1).selFirst);

    const std::vector<int> layout = Layout(*control);
    const std::vector<DWORD> ownPicture = BackBufferPixels(*control);
    const long objects = ListMsgsLiveGdiObjects();
    ASSERT_FALSE(control->HighContrast());
    ExpectLook(false);

    // A change of some other setting leaves the picture alone.
    const unsigned changes = control->Parts().view.PictureChanges();
    // The query still answers false, so the message brings no change of mode and the counter of
    // picture changes must stand still.
    Switch(false, WM_SETTINGCHANGE);
    EXPECT_EQ(control->Parts().view.PictureChanges(), changes);

    struct Step {
        bool on;
        UINT message;
        const char* name;
    };
    // Turned on again while on: the system's colours may have changed.
    const Step steps[] = {{true, WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
                          {false, WM_SETTINGCHANGE, "WM_SETTINGCHANGE"},
                          {true, WM_SETTINGCHANGE, "WM_SETTINGCHANGE"},
                          {true, WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
                          {false, WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.on ? "on" : "off") << " by " << step.name);
        Switch(step.on, step.message);
        EXPECT_EQ(control->HighContrast(), step.on);
        // The back buffer was painted anew by the change itself.
        ExpectLook(step.on);
        EXPECT_EQ(Layout(*control), layout);
        // Whatever GDI objects the new colours need must replace the old ones; if they piled up,
        // the count would grow with the steps.
        EXPECT_EQ(ListMsgsLiveGdiObjects(), objects);
        if (!step.on) {
            EXPECT_TRUE(BackBufferPixels(*control) == ownPicture);
        }
    }
}

// Runs actions that may repaint only part of the back buffer and checks that each leaves the same
// pixels as drawing everything again.
TEST_F(HighContrast, EveryPaintWhileOnDrawsWhatAWholeRepaintDraws) {
    Switch(true, WM_SYSCOLORCHANGE);
    // Every third message is plain (2, 5, up to 29), so both styles come into view together.
    for (int i = 0; i < 30; ++i) control->AddMessage("Ala:", firstBody, i % 3 == 2 ? plain : framed);
    // Leaves room for the scrolling actions to move up from the end of the list.
    ASSERT_GT(control->totalHeight, 2 * ClientHeight());
    const long objects = ListMsgsLiveGdiObjects();

    struct Action {
        const char* what;
        std::function<void()> act;
    };
    // The order matters: message 30 exists only after the first action, the double click needs it
    // in view at the end of the list, and each scroll starts where the one before stopped.
    const Action actions[] = {
        {"a message added at the end", [&] { control->AddMessage("Ola:", "nowa", framed); }},
        {"a word selected", [&] { DoubleClick(At(30, FindItem(Msg(30), "nowa"))); }},
        {"an animation tick", [&] { control->OnTimer(); }},
        {"scrolled up by half a message", [&] { control->ScrollTo(ScrollPos() - Msg(30).height / 2); }},
        {"scrolled up a page", [&] { control->ScrollTo(ScrollPos() - ClientHeight()); }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        action.act();
        // Must come before RedrawBackBuffer: it keeps what the action itself painted, and taken
        // later it would compare the whole repaint with itself.
        Snapshot();
        control->RedrawBackBuffer();
        EXPECT_TRUE(pixels == BackBufferPixels(*control));
        // Nothing of the styles' or the list's own colours anywhere.
        const COLORREF own[] = {listBack, separatorColor, boxBack, plainBoxBack, frameColor, selectionBack};
        for (COLORREF color : own)
            EXPECT_FALSE(HasColor({0, 0, ClientWidth(), ClientHeight()}, color)) << std::hex << color;
        EXPECT_EQ(ListMsgsLiveGdiObjects(), objects);
    }
    // The selection made by the second action has to outlast the tick and both scrolls; otherwise
    // the later comparisons would have run without it.
    EXPECT_EQ(Msg(30).selFirst, FindItem(Msg(30), "nowa"));
}
