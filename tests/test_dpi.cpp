// The list at display scales other than 100%: every size given in 96-DPI
// units drawn scaled, fonts made at the scaled height, and the way back to
// 96 DPI giving the same list again.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "text/Uniscribe.h"

namespace {

// A size at `dpi`, to the nearest pixel (halves up), worked out here apart
// from the control's own arithmetic.
int Scaled(int units, int dpi) {
    const int sign = units < 0 ? -1 : 1;
    const int magnitude = units * sign;
    return sign * ((magnitude * dpi * 2 + 96) / 192);
}

const int kDpis[] = {96, 120, 144, 192};

std::string linkTarget;
void OnLink(void*, cListMsgs*, const std::string& target) { linkTarget = target; }

class DisplayScale : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle(2, 3, 4);
        Style(style).SetIcon(RecordingPicture, 9);
        control->RegisterEmoticon("smile", RecordingPicture, 7, 1, 19, 18);
        control->SetSeparator(3, 0x00FF00);
        control->linkCallbackEx = OnLink;
        linkTarget.clear();
        for (int i = 0; i < 12; ++i) {
            std::string body = "wiadomość <b>numer</b> " + std::to_string(i) + " <smile> i <a http://x.pl/" +
                               std::to_string(i) + ">link</a> na końcu" + std::string(i % 3, '\n') + " ostatnie";
            control->AddMessage("Ola:", body.c_str(), style);
        }
    }

    void SetDpi(int dpi) {
        RECT suggested = {0, 0, 300, 400};
        SendMessageA(control->hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        ASSERT_EQ(control->Dpi(), dpi);
    }

    int style = 0;
};

LOGFONTA FontOf(HGDIOBJ font) {
    LOGFONTA out = {};
    GetObjectA(font, sizeof out, &out);
    return out;
}

TEST_F(DisplayScale, TheListStartsAtItsWindowsDpi) {
    // The tests' prefix runs at 96 DPI; a process that is not DPI-aware is
    // told 96 wherever it runs.
    EXPECT_EQ(control->Dpi(), 96);
}

TEST_F(DisplayScale, FontsAreMadeAtTheScaledHeight) {
    for (int dpi : kDpis) {
        SCOPED_TRACE(dpi);
        SetDpi(dpi);
        const cMsgStyle& s = Style(style);
        struct Font {
            HFONT font;
            LOGFONTA given;
        } fonts[] = {{s.titleFont, TitleLogFont()}, {s.timeFont, TimeLogFont()}, {s.fontRegular, BodyLogFont()},
                     {s.fontBoldItalicUnderline, BodyLogFont()}};
        for (const Font& f : fonts) {
            EXPECT_EQ(FontOf(f.font).lfHeight, Scaled(f.given.lfHeight, dpi));
            EXPECT_EQ(FontOf(f.font).lfWidth, Scaled(f.given.lfWidth, dpi));
        }
        // A font set while scaled is made scaled too.
        LOGFONTA bigger = BodyLogFont();
        bigger.lfHeight = 20;
        Style(style).SetTextFonts(&bigger, 0);
        EXPECT_EQ(FontOf(Style(style).fontBold).lfHeight, Scaled(20, dpi));
        LOGFONTA body = BodyLogFont();
        Style(style).SetTextFonts(&body, 0);
        // Words are measured in those fonts: a word's element is as high as
        // the scaled font's line.
        const cMsg& msg = Msg(0);
        const int word = FindItem(msg, "wiadomość");
        EXPECT_EQ(msg.items[word].cy, MeasureText(Style(style).fontRegular, "wiadomość").cy);
        EXPECT_EQ(msg.items[word].cx, MeasureText(Style(style).fontRegular, "wiadomość").cx);
    }
}

TEST_F(DisplayScale, FramesMarginsIconsAndEmoticonsAreScaledAlike) {
    for (int dpi : kDpis) {
        SCOPED_TRACE(dpi);
        SetDpi(dpi);
        const int frame = Scaled(2, dpi), margin = Scaled(3, dpi), gap = Scaled(4, dpi), icon = Scaled(16, dpi);
        LOGPEN pen = {};
        GetObjectA(Style(style).framePen, sizeof pen, &pen);
        EXPECT_EQ(pen.lopnWidth.x, frame);
        GetObjectA(control->separatorPen, sizeof pen, &pen);
        EXPECT_EQ(pen.lopnWidth.x, Scaled(3, dpi));

        control->ScrollTo(0);
        ClearPictureCalls();
        control->RedrawBackBuffer();
        for (int m = 0; m + 1 < static_cast<int>(control->messages.size()); ++m) {
            const cMsg& msg = Msg(m);
            EXPECT_EQ(Msg(m + 1).top, msg.top + msg.height + Scaled(3, dpi));
            EXPECT_EQ(msg.bodyRect.left, margin + 2 * gap + icon + frame);
            const int smile = FindItem(msg, "link") - 4;
            ASSERT_EQ(int(msg.items[smile].kind), int(ItemKind::Emoticon)) << Describe(msg);
            EXPECT_EQ(msg.items[smile].cx, Scaled(19, dpi) + Scaled(1, dpi));
            EXPECT_EQ(msg.items[smile].cy, Scaled(18, dpi));
        }
        // The host's pictures get the scaled cells: icons at the box's
        // corner inside frame and margins, emoticons where their element is.
        int icons = 0, emoticons = 0;
        for (const PictureCall& call : PictureCalls()) {
            const int width = call.rect.right - call.rect.left, height = call.rect.bottom - call.rect.top;
            if (call.picture == 9) {
                ++icons;
                EXPECT_EQ(width, icon);
                EXPECT_EQ(height, icon);
                EXPECT_EQ(call.rect.left, frame + margin);
            } else {
                ++emoticons;
                EXPECT_EQ(call.picture, 7u);
                EXPECT_EQ(width, Scaled(19, dpi));
                EXPECT_EQ(height, Scaled(18, dpi));
            }
        }
        EXPECT_GT(icons, 0);
        EXPECT_EQ(icons, emoticons);
        // The painted frame is `frame` pixels wide at the box's left edge.
        const cMsg& first = Msg(0);
        const int y = first.top + first.height / 2;
        for (int x = 0; x < frame; ++x) EXPECT_EQ(BackPixel(x, y), 0x000000u) << "x " << x;
        EXPECT_EQ(BackPixel(frame, y), 0xFFFFFFu);
    }
}

// The time is drawn once, centred on the title's line, as the header draws
// it: the rows of its element above the centred text stay blank.
TEST_F(DisplayScale, TheTimeIsDrawnOnceAtEveryScale) {
    for (int dpi : {144, 192}) {
        SCOPED_TRACE(dpi);
        SetDpi(dpi);
        control->ScrollTo(0);
        const cMsg& msg = Msg(0);
        const cMsgItem& time = msg.items[1];
        ASSERT_EQ(int(time.kind), int(ItemKind::Time));
        const int offset = (time.cy - MeasureText(Style(style).timeFont, msg.time).cy) / 2;
        ASSERT_GE(offset, 2);
        const int left = msg.bodyRect.left + time.x, top = msg.top + msg.bodyRect.top + time.y;
        int timeColoured = 0, above = 0;
        for (int y = top; y < top + time.cy; ++y)
            for (int x = left; x < left + time.cx; ++x)
                if (BackPixel(x, y) == 0x505050u) (y < top + offset ? above : timeColoured)++;
        EXPECT_GT(timeColoured, 10);
        EXPECT_EQ(above, 0);
    }
}

TEST_F(DisplayScale, HitTestsSelectionLinksAndScrollingWorkAtTheScaledPlaces) {
    ShowWindow(parent, SW_SHOWNA);
    for (int dpi : kDpis) {
        SCOPED_TRACE(dpi);
        SetDpi(dpi);
        control->ScrollTo(0);
        const int numer = FindItem(Msg(1), "numer");
        DoubleClick(At(1, numer));
        EXPECT_EQ(Msg(1).selFirst, numer);
        EXPECT_EQ(Msg(1).selLast, numer);
        control->ClearSelection();

        Drag(At(0, FindItem(Msg(0), "numer")), At(1, FindItem(Msg(1), "końcu")));
        std::string copied;
        ASSERT_EQ(control->GetSelectedText(copied), 0);
        EXPECT_EQ(copied.substr(0, 5), "numer");
        EXPECT_NE(copied.find("na końcu"), std::string::npos);
        control->ClearSelection();

        const POINT link = At(2, FindItem(Msg(2), "link"));
        Send(WM_LBUTTONDOWN, link);
        Send(WM_LBUTTONUP, link);
        EXPECT_EQ(linkTarget, "http://x.pl/2");
        linkTarget.clear();

        const int before = ScrollPos();
        SendMessageA(control->hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
        EXPECT_EQ(ScrollPos(), before + Scaled(50, dpi));
        control->ScrollByWheel(-120);
        EXPECT_EQ(ScrollPos(), before + 2 * Scaled(50, dpi));
    }
}

TEST_F(DisplayScale, ARoundTripReturnsToTheSameListAndKeepsTheReadersPlace) {
    struct Snapshot {
        std::vector<int> numbers;
        std::vector<DWORD> pixels;
        int position;
    };
    auto take = [&] {
        Snapshot shot;
        for (const cMsg& msg : control->messages) {
            for (long v : {long(msg.top), long(msg.height), msg.bodyRect.left, msg.bodyRect.top, msg.bodyRect.right,
                           msg.bodyRect.bottom})
                shot.numbers.push_back(static_cast<int>(v));
            for (const cMsgItem& it : msg.items)
                for (int v : {it.x, it.y, it.cx, it.cy, static_cast<int>(it.kind)}) shot.numbers.push_back(v);
        }
        shot.numbers.push_back(control->totalHeight);
        shot.pixels = BackBufferPixels(*control);
        shot.position = ScrollPos();
        return shot;
    };
    control->ScrollTo(Msg(5).top);
    const Snapshot before = take();
    for (int dpi : {144, 192, 120}) {
        SCOPED_TRACE(dpi);
        SetDpi(dpi);
        // The message at the top stays there.
        EXPECT_EQ(ScrollPos(), Msg(5).top);
        EXPECT_EQ(LayoutProblem(*control), "");
        EXPECT_EQ(StoreProblem(*control), "");
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    }
    SetDpi(96);
    const Snapshot after = take();
    EXPECT_EQ(after.numbers, before.numbers);
    EXPECT_EQ(after.position, before.position);
    EXPECT_TRUE(after.pixels == before.pixels);

    // Told by its parent, the list asks the system again: 96 here.
    SetDpi(144);
    SendMessageA(control->hwnd, WM_DPICHANGED_AFTERPARENT, 0, 0);
    EXPECT_EQ(control->Dpi(), 96);
    EXPECT_EQ(take().numbers, before.numbers);
}

// In UTF-8 mode too: text drawn partly in fallback faces is measured in
// faces of the scaled size, and the way back gives the same list.
TEST(DisplayScaleUtf8, ARoundTripInUtf8ModeGivesTheSameList) {
    RegisterTestClasses();
    HWND parent = MakeParentWindow(300, 400);
    ASSERT_NE(parent, nullptr);
    {
        cListMsgs control(parent, GetModuleHandleA(nullptr));
        control.postQuitOnDestroy = false;
        ASSERT_EQ(control.SetTextEncoding(CP_UTF8), 0);
        RECT area = {0, 0, 300, 400};
        control.Move(&area);
        int s = control.AddStyle();
        LOGFONTA title = TitleLogFont(), time = TimeLogFont(), body = BodyLogFont();
        control.GetStyle(s)->SetTitleFont(&title, 0);
        control.GetStyle(s)->SetTimeFont(&time, 0);
        control.GetStyle(s)->SetTextFonts(&body, 0);
        const std::string texts[] = {u8"Καλημέρα \U0001F600 κόσμε", u8"Київ <b>сьогодні</b>", u8"日本語のテキストと中文"};
        for (const std::string& text : texts) control.AddMessage("Ola:", text.c_str(), s);
        auto numbers = [&] {
            std::vector<int> out;
            for (const cMsg& msg : control.messages) {
                out.push_back(msg.top);
                out.push_back(msg.height);
                for (const cMsgItem& it : msg.items)
                    for (int v : {it.x, it.y, it.cx, it.cy}) out.push_back(v);
            }
            return out;
        };
        const std::vector<int> before = numbers();
        const int greek = static_cast<int>(control.messages[0].items.size());
        RECT suggested = area;
        SendMessageA(control.hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
        ASSERT_EQ(control.Dpi(), 192);
        EXPECT_EQ(LayoutProblem(control), "");
        // Twice the size, give or take the rounding of each glyph.
        const cMsg& first = control.messages[0];
        ASSERT_EQ(static_cast<int>(first.items.size()), greek);
        EXPECT_GT(first.height, before[1] * 3 / 2);
        SendMessageA(control.hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(numbers(), before);
    }
    DestroyWindow(parent);
}


// Fonts a fallback face was made in for one scale are deleted when the
// list goes to another: a sweep over every scale and back leaves the
// fallback holding no more fonts than before, and the others are no GDI
// objects any more. The same when a style's fonts are replaced.
TEST(DisplayScaleUtf8, FallbackFontsOfSizesNoLongerShownAreDeleted) {
    RegisterTestClasses();
    HWND parent = MakeParentWindow(300, 400);
    ASSERT_NE(parent, nullptr);
    {
        cListMsgs control(parent, GetModuleHandleA(nullptr));
        control.postQuitOnDestroy = false;
        ASSERT_EQ(control.SetTextEncoding(CP_UTF8), 0);
        RECT area = {0, 0, 300, 400};
        control.Move(&area);
        int s = control.AddStyle();
        LOGFONTA title = TitleLogFont(), time = TimeLogFont(), body = BodyLogFont();
        control.GetStyle(s)->SetTitleFont(&title, 0);
        control.GetStyle(s)->SetTimeFont(&time, 0);
        control.GetStyle(s)->SetTextFonts(&body, 0);
        const std::string texts[] = {u8"Καλημέρα \U0001F600 <b>κόσμε</b>", u8"<i>שלום</i> 日本語", u8"\u0391\u03B8\u03AE\u03BD\u03B1:"};
        for (const std::string& text : texts) control.AddMessage(texts[2].c_str(), text.c_str(), s);
        ASSERT_EQ(control.RedrawBackBuffer(), 0);
        const uniscribe::FontFallback& fallback = *control.Parts().text.Fallback();
        const std::vector<HFONT> before = fallback.Fonts();
        ASSERT_GE(before.size(), 3u) << "the set-up installs the fallback faces";
        std::set<HFONT> made(before.begin(), before.end());
        auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            ASSERT_EQ(control.RedrawBackBuffer(), 0);
            const std::vector<HFONT> now = fallback.Fonts();
            made.insert(now.begin(), now.end());
            EXPECT_LE(now.size(), before.size());
        };
        RECT suggested = area;
        for (int dpi = 24; dpi <= 2400; dpi += dpi < 480 ? 24 : 240) {
            SendMessageA(control.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            check(std::to_string(dpi).c_str());
        }
        SendMessageA(control.hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
        check("back at 96");
        for (int height : {20, 31, 13}) {
            LOGFONTA other = BodyLogFont();
            other.lfHeight = height;
            control.GetStyle(s)->SetTextFonts(&other, 0);
            control.GetStyle(s)->SetTitleFont(&other, 0);
            check(("fonts " + std::to_string(height) + " high").c_str());
        }
        control.GetStyle(s)->SetTitleFont(&title, 0);
        check("the title font back");
        // Faces tried first and passed over may be gone too.
        const std::vector<HFONT> after = fallback.Fonts();
        EXPECT_LE(after.size(), before.size());
        EXPECT_GT(after.size(), 0u);
        EXPECT_GT(made.size(), 4 * before.size()) << "every scale made fonts of its own";
        int left = 0;
        for (HFONT font : made)
            if (std::find(after.begin(), after.end(), font) == after.end() && GetObjectType(font) != 0) ++left;
        EXPECT_EQ(left, 0) << "fonts no longer held are still GDI objects";
    }
    DestroyWindow(parent);
}

}  // namespace
