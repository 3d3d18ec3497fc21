// Links that show where they go: with showLinkTargets set, the pointer
// resting on a link's words gets the common controls' tooltip with the
// target (read back from the tooltip itself), nowhere else and never when
// the member is not set; in either encoding, shortened in the middle when
// long, in a font of the list's DPI, and gone with the list's window.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "input/LinkTooltip.h"

namespace {

class LinkTooltip : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }

    void MoveTo(POINT p) { SendMessageA(control->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }

    // What the tooltip says after the pointer moved to `p`; "<none>" when
    // the list has made no tooltip.
    std::wstring TipAt(POINT p) {
        MoveTo(p);
        const cLinkTooltip* tooltip = control->Parts().pointer.LinkTooltip();
        return tooltip ? tooltip->Text() : L"<none>";
    }

    // A point on the element of message m whose text is `word`.
    POINT On(int m, const std::string& word) {
        const int i = FindItem(Msg(m), word);
        EXPECT_GE(i, 0) << word;
        return At(m, i);
    }

    int style = 0;
};

std::wstring Wide(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

}  // namespace

TEST_F(LinkTooltip, ShowsTheTargetOverALinkAndNothingElsewhere) {
    control->AddMessage("Ala:", "zobacz <a javascript:alert(1)>tutaj</a> albo <a http://x.pl/a&b>tam</a> koniec", style);
    control->showLinkTargets = true;
    const cMsg& msg = Msg(0);
    const int first = FindItem(msg, "tutaj");
    struct Case {
        const char* name;
        POINT at;
        std::wstring tip;
    } cases[] = {
        {"over the first link", On(0, "tutaj"), L"javascript:alert(1)"},
        {"over a word", On(0, "zobacz"), L""},
        {"over the second link", On(0, "tam"), L"http://x.pl/a&b"},
        {"over the space after the first link", AtOffset(0, first, msg.items[first].cx + 2), L""},
        {"back over the first link", On(0, "tutaj"), L"javascript:alert(1)"},
        {"over the title", At(0, 0), L""},
        {"below every message", {10, ClientHeight() - 2}, L""},
        {"over the last word", On(0, "koniec"), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TipAt(c.at), c.tip);
    }
    // The tooltip is the common controls' own.
    ASSERT_NE(control->Parts().pointer.LinkTooltip(), nullptr);
    HWND tip = control->Parts().pointer.LinkTooltip()->Window();
    ASSERT_NE(tip, nullptr);
    wchar_t name[64] = {};
    GetClassNameW(tip, name, 64);
    EXPECT_EQ(std::wstring(name), std::wstring(TOOLTIPS_CLASSW));
}

TEST_F(LinkTooltip, NoneWhenTheMemberIsNotSet) {
    control->AddMessage("Ala:", "zobacz <a http://x.pl/>tutaj</a>", style);
    EXPECT_EQ(TipAt(On(0, "tutaj")), L"<none>") << "no tooltip is made";
    control->showLinkTargets = true;
    EXPECT_EQ(TipAt(On(0, "tutaj")), L"http://x.pl/");
    control->showLinkTargets = false;
    EXPECT_EQ(TipAt(On(0, "tutaj")), L"") << "turned off, it shows nothing";
}

TEST_F(LinkTooltip, NoneWhileDragging) {
    control->AddMessage("Ala:", "zobacz <a http://x.pl/>tutaj</a>", style);
    control->showLinkTargets = true;
    EXPECT_EQ(TipAt(On(0, "tutaj")), L"http://x.pl/");
    Send(WM_LBUTTONDOWN, On(0, "zobacz"));
    EXPECT_EQ(TipAt(On(0, "tutaj")), L"") << "a selection is being made";
    Send(WM_LBUTTONUP, On(0, "tutaj"));
}

// The target in the list's encoding, shown as UTF-16.
TEST_F(LinkTooltip, TheTargetInTheListsEncoding) {
    struct Case {
        const char* name;
        bool utf8;
        std::string target;
        std::wstring tip;
    } cases[] = {
        {"ANSI, code page 1250", false, "http://x.pl/\xB3\xF3\xBF" "ko", Wide(u8"http://x.pl/łóżko")},
        {"UTF-8", true, "http://x.pl/\xC5\x82\xC3\xB3\xC5\xBC\x6B\x6F/\xE6\x97\xA5\xF0\x9F\x98\x80",
         Wide(u8"http://x.pl/łóżko/日😀")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destroy();
        Create(300, 400);
        if (c.utf8) {
            ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        }
        style = AddStyle();
        control->showLinkTargets = true;
        const std::string body = "zobacz <a " + c.target + ">tutaj</a>";
        control->AddMessage("Ala:", body.c_str(), style);
        EXPECT_EQ(TipAt(On(0, "tutaj")), c.tip);
    }
}

// A long target keeps its start and its end around an ellipsis; a pair of
// surrogates is never cut.
TEST_F(LinkTooltip, ALongTargetIsShortenedInTheMiddle) {
    const std::string start = "https://example.com/";
    const std::string end = "/strona.html";
    const std::string target = start + std::string(5000, 'x') + end;
    control->AddMessage("Ala:", ("<a " + target + ">tutaj</a>").c_str(), style);
    control->showLinkTargets = true;
    const std::wstring tip = TipAt(On(0, "tutaj"));
    EXPECT_LE(tip.size(), 80u);
    EXPECT_EQ(tip.compare(0, start.size(), Wide(start.c_str())), 0) << "the start";
    ASSERT_GE(tip.size(), end.size());
    EXPECT_EQ(tip.substr(tip.size() - end.size()), Wide(end.c_str())) << "the end";
    EXPECT_NE(tip.find(L'\x2026'), std::wstring::npos);

    EXPECT_EQ(LinkTargetTip("krotki", false, 80), L"krotki");
    std::string emoji;
    for (int i = 0; i < 100; ++i) emoji += "\xF0\x9F\x98\x80";
    for (size_t longest : {9u, 10u, 11u, 80u}) {
        const std::wstring shortened = LinkTargetTip(emoji, true, longest);
        SCOPED_TRACE(longest);
        EXPECT_LE(shortened.size(), longest);
        for (size_t i = 0; i < shortened.size(); ++i) {
            const wchar_t c = shortened[i];
            if (c >= 0xD800 && c <= 0xDBFF) {
                ASSERT_LT(i + 1, shortened.size());
                EXPECT_TRUE(shortened[i + 1] >= 0xDC00 && shortened[i + 1] <= 0xDFFF) << i;
                ++i;
            } else {
                EXPECT_FALSE(c >= 0xDC00 && c <= 0xDFFF) << "a lone low surrogate at " << i;
            }
        }
    }
}

// The tooltip's font is the system's tooltip font at the list's DPI, made
// again when the DPI changes.
TEST_F(LinkTooltip, ItsFontFollowsTheListsDpi) {
    control->AddMessage("Ala:", "zobacz <a http://x.pl/>tutaj</a>", style);
    control->showLinkTargets = true;
    auto tipFontHeight = [&]() {
        EXPECT_EQ(TipAt(On(0, "tutaj")), L"http://x.pl/");
        MoveTo(On(0, "zobacz"));
        HWND tip = control->Parts().pointer.LinkTooltip()->Window();
        LOGFONTW font = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0)), sizeof font, &font);
        return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    };
    const int at96 = tipFontHeight();
    ASSERT_GT(at96, 0);
    RECT suggested = {0, 0, 300, 400};
    SendMessageA(control->hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(control->Dpi(), 192);
    EXPECT_NEAR(tipFontHeight(), 2 * at96, 1);
}

// The tooltip and its font go with the list's window.
TEST_F(LinkTooltip, GoesWithTheList) {
    Destroy();
    const long withoutList = ListMsgsLiveGdiObjects();
    Create(300, 400);
    style = AddStyle();
    control->AddMessage("Ala:", "zobacz <a http://x.pl/>tutaj</a>", style);
    control->showLinkTargets = true;
    const long withoutTip = ListMsgsLiveGdiObjects();
    EXPECT_EQ(TipAt(On(0, "tutaj")), L"http://x.pl/");
    EXPECT_EQ(ListMsgsLiveGdiObjects(), withoutTip + 1) << "its font";
    HWND tip = control->Parts().pointer.LinkTooltip()->Window();
    ASSERT_TRUE(IsWindow(tip));
    DestroyWindow(control->hwnd);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(control->Parts().pointer.LinkTooltip(), nullptr);
    control.reset();
    EXPECT_EQ(ListMsgsLiveGdiObjects(), withoutList);
}
