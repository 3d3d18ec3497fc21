// Following new messages: where the view goes when messages come in, the
// count of those below it, the badge that shows it, and the host's view
// callback with its timing.
#include <algorithm>
#include <string>
#include <vector>

#include "AccessibleProbe.h"
#include "Fixture.h"
#include "Parts.h"

namespace {

enum class Where { End, Middle, Top, Fits, Dragging };
enum class How { One, Batch };

const char* Name(Where w) {
    const char* names[] = {"end", "middle", "top", "fits", "dragging"};
    return names[static_cast<int>(w)];
}

struct Call {
    int newBelow;
    bool atEnd;
    bool nearTop;
    bool insideCall;
};

// What the host saw; `inside` is set while the test is in a call of the control.
struct Host {
    std::vector<Call> calls;
    bool inside = false;
    // Run from the callback, once: the host may change the list there.
    void (*then)(cListMsgs*) = nullptr;
};

void Record(void* context, cListMsgs* control) {
    Host& host = *static_cast<Host*>(context);
    host.calls.push_back({control->NewBelow(), control->IsScrolledToBottom(), control->NearTop(), host.inside});
    if (host.then) {
        auto then = host.then;
        host.then = nullptr;
        then(control);
    }
}

// The bounds of the pixels where `a` and `b` differ; empty when none do.
RECT Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width) {
    RECT box = {0, 0, 0, 0};
    bool any = false;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        if (!any) box = {x, y, x + 1, y + 1};
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
        any = true;
    }
    return box;
}

// The size of the badge's text, measured here in the font the badge is drawn in.
SIZE BadgeTextSize(const std::wstring& text, int pixels) {
    LOGFONTA font = {};
    font.lfHeight = -pixels;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    HFONT made = CreateFontIndirectA(&font);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, made);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(made);
    return size;
}

}  // namespace

class Follow : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ShowWindow(parent, SW_SHOWNA);
        style = AddStyle();
        PumpMessages();
    }
    void FillTo(int height) {
        while (control->totalHeight < height) control->AddMessage("Ala:", "wiersz\nwiersz\nwiersz", style);
    }
    int End() const { return std::max(control->totalHeight - ClientHeight(), 0); }
    // Puts the view where the case says; a drag is left in progress.
    void Place(Where where) {
        if (where == Where::Fits) {
            control->AddMessage("Ala:", "krótko", style);
        } else {
            FillTo(3 * ClientHeight());
        }
        if (where == Where::Middle) control->ScrollTo(End() / 2);
        if (where == Where::Top) control->ScrollTo(0);
        if (where == Where::Dragging) {
            control->ScrollToBottom();
            const int last = static_cast<int>(control->messages.size()) - 1;
            ControlTest::Send(WM_LBUTTONDOWN, At(last, 0));
            ControlTest::Send(WM_MOUSEMOVE, NearBottom(last));
        }
    }
    void Add(How how, Host& host) {
        host.inside = true;
        if (how == How::One) {
            EXPECT_EQ(control->AddMessage("Ola:", "nowa", style), 0);
        } else {
            const ListMsgsMessage batch[] = {{"Ola:", "jeden", style}, {"Ola:", "dwa", style}, {"Ola:", "trzy", style}};
            EXPECT_EQ(control->AddMessages(batch, 3), 3);
        }
        host.inside = false;
    }
    void Watch(Host& host) {
        control->viewCallback = Record;
        control->viewContext = &host;
        PumpMessages();
        host.calls.clear();
    }
    void GoToEnd(int means) {
        switch (means) {
            case 0: control->ScrollToBottom(); break;
            case 1: control->OnKeyDown(VK_END, 0); break;
            case 2: SendMessageA(control->hwnd, WM_VSCROLL, SB_BOTTOM, 0); break;
            case 3:
                for (int i = 0; i < 500 && !control->IsScrolledToBottom(); ++i) control->ScrollByWheel(-120);
                break;
            default: {
                RECT area = {0, 0, ClientWidth(), control->totalHeight + 10};
                control->Move(&area);
                break;
            }
        }
    }
    int style = 0;
};

// Every follow mode, place of the view and way of adding: how far the view
// moved, the count below it, the badge in the picture and the host's calls.
TEST_F(Follow, ModesPlacesAndBatches) {
    for (ListMsgsFollow mode : {ListMsgsFollow::Always, ListMsgsFollow::AtEnd})
        for (Where where : {Where::End, Where::Middle, Where::Top, Where::Fits, Where::Dragging})
            for (How how : {How::One, How::Batch}) {
                SCOPED_TRACE(std::string(mode == ListMsgsFollow::Always ? "always" : "at end") + ", " +
                             Name(where) + (how == How::One ? ", one" : ", a batch"));
                Destroy();
                Create(300, 400);
                ShowWindow(parent, SW_SHOWNA);
                style = AddStyle();
                control->follow = mode;
                control->showNewBelow = true;
                Place(where);
                Host host;
                Watch(host);
                const int before = control->ScrollPosition();
                const bool wasAtEnd = where == Where::Fits || control->IsScrolledToBottom();
                const std::vector<DWORD> pictureBefore = BackBufferPixels(*control);
                const int added = how == How::One ? 1 : 3;

                Add(how, host);

                const bool follows = mode == ListMsgsFollow::Always || where == Where::End || where == Where::Fits;
                const int expectedBelow = follows ? 0 : added;
                EXPECT_EQ(control->ScrollPosition(), follows ? End() : before);
                EXPECT_EQ(control->NewBelow(), expectedBelow);
                EXPECT_TRUE(host.calls.empty()) << "the host is called from the message loop only";

                // The badge is what the back buffer holds beyond a paint of the messages alone.
                const RECT badge = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
                const bool badgeDue = expectedBelow > 0 && where != Where::Dragging;
                EXPECT_EQ(!IsRectEmpty(&badge), badgeDue);
                if (badgeDue) {
                    const SIZE text = BadgeTextSize(L"Nowe wiadomości: " + std::to_wstring(expectedBelow), 12);
                    EXPECT_LE(badge.bottom, ClientHeight());
                    EXPECT_GE(badge.top, ClientHeight() - text.cy - 6 - 4 - 1);
                    EXPECT_GE(badge.bottom - badge.top, text.cy);
                    EXPECT_GE(badge.right - badge.left, text.cx);
                    EXPECT_LE(badge.right - badge.left, text.cx + 8 + 3 * 6 + 1);
                    EXPECT_LE(std::abs(badge.left + badge.right - ClientWidth()), 2);
                    // Nothing but the badge changed in the picture.
                    const RECT rest = Difference(BackBufferPixels(*control), pictureBefore, ClientWidth());
                    RECT both;
                    UnionRect(&both, &rest, &badge);
                    EXPECT_TRUE(EqualRect(&both, &badge));
                }

                PumpMessages();
                const bool movedToEnd = follows && !wasAtEnd;
                const bool leftEnd = where == Where::Dragging && mode == ListMsgsFollow::AtEnd;
                const size_t expectedCalls = expectedBelow != 0 || movedToEnd || leftEnd ? 1 : 0;
                ASSERT_EQ(host.calls.size(), expectedCalls) << "repeats are told once";
                if (expectedCalls) {
                    EXPECT_EQ(host.calls[0].newBelow, expectedBelow);
                    EXPECT_FALSE(host.calls[0].insideCall);
                }
                if (where == Where::Dragging) ControlTest::Send(WM_LBUTTONUP, NearBottom(0));
            }
}

// A message added away from the end repaints nothing in view: the window's
// update region stays empty without the badge, and holds only the badge with it.
TEST_F(Follow, AwayFromTheEndNothingInViewIsPainted) {
    control->follow = ListMsgsFollow::AtEnd;
    FillTo(3 * ClientHeight());
    for (bool badge : {false, true}) {
        SCOPED_TRACE(badge ? "badge" : "no badge");
        control->showNewBelow = badge;
        control->ScrollTo(End() / 2);
        PumpMessages();
        ValidateRect(control->hwnd, nullptr);
        const unsigned paints = control->Parts().view.PictureChanges();
        EXPECT_EQ(control->AddMessage("Ola:", "nowa", style), 0);
        RECT update = {0, 0, 0, 0};
        GetUpdateRect(control->hwnd, &update, FALSE);
        if (!badge) {
            EXPECT_TRUE(IsRectEmpty(&update));
            EXPECT_EQ(control->Parts().view.PictureChanges(), paints);
        } else {
            EXPECT_FALSE(IsRectEmpty(&update));
            EXPECT_GE(update.top, ClientHeight() / 2);
            EXPECT_LE(control->Parts().view.PictureChanges() - paints, 1u);
        }
    }
}

// Reaching the end by any means clears the count, and the host hears of it.
TEST_F(Follow, ReachingTheEndClearsTheCount) {
    const char* means[] = {"ScrollToBottom", "End", "bar", "wheel", "resize"};
    for (int m = 0; m < 5; ++m) {
        SCOPED_TRACE(means[m]);
        Destroy();
        Create(300, 400);
        ShowWindow(parent, SW_SHOWNA);
        style = AddStyle();
        control->follow = ListMsgsFollow::AtEnd;
        control->showNewBelow = true;
        FillTo(3 * ClientHeight());
        control->ScrollTo(0);
        Host host;
        Watch(host);
        control->AddMessage("Ola:", "nowa", style);
        control->AddMessage("Ola:", "druga", style);
        EXPECT_EQ(control->NewBelow(), 2);
        PumpMessages();
        host.calls.clear();
        host.inside = true;
        GoToEnd(m);
        host.inside = false;
        EXPECT_EQ(control->NewBelow(), 0);
        EXPECT_TRUE(host.calls.empty());
        // No badge is left in the picture.
        const RECT badge = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
        EXPECT_TRUE(IsRectEmpty(&badge));
        PumpMessages();
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].newBelow, 0);
        EXPECT_TRUE(host.calls[0].atEnd || control->totalHeight <= ClientHeight());
    }
}

// A click on the badge puts the first unseen message at the top of the view
// and starts no selection; elsewhere a press selects as always.
TEST_F(Follow, ClickOnTheBadgeGoesToTheFirstUnseen) {
    control->follow = ListMsgsFollow::AtEnd;
    control->showNewBelow = true;
    FillTo(3 * ClientHeight());
    control->ScrollTo(0);
    const int first = static_cast<int>(control->messages.size());
    FillTo(6 * ClientHeight());
    const int unseen = static_cast<int>(control->messages.size()) - first;
    ASSERT_EQ(control->NewBelow(), unseen);
    const RECT badge = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
    ASSERT_FALSE(IsRectEmpty(&badge));
    const POINT middle = {(badge.left + badge.right) / 2, (badge.top + badge.bottom) / 2};
    ControlTest::Send(WM_LBUTTONDOWN, middle);
    ControlTest::Send(WM_LBUTTONUP, middle);
    EXPECT_EQ(control->ScrollPosition(), control->messages[first].top);
    EXPECT_EQ(control->selecting, 0);
    EXPECT_EQ(control->selFirstMsg, -1);
    EXPECT_EQ(control->NewBelow(), unseen) << "the view is not at the end yet";
}

// A double click on the badge is two presses on it: neither selects a word
// under it.
TEST_F(Follow, DoubleClickOnTheBadgeSelectsNothing) {
    control->follow = ListMsgsFollow::AtEnd;
    control->showNewBelow = true;
    FillTo(3 * ClientHeight());
    control->ScrollTo(0);
    const int first = static_cast<int>(control->messages.size());
    FillTo(8 * ClientHeight());
    const RECT badge = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
    ASSERT_FALSE(IsRectEmpty(&badge));
    const POINT middle = {(badge.left + badge.right) / 2, (badge.top + badge.bottom) / 2};
    ControlTest::Send(WM_LBUTTONDOWN, middle);
    ControlTest::Send(WM_LBUTTONUP, middle);
    ASSERT_GT(control->NewBelow(), 0) << "the badge stays for the second press";
    ControlTest::Send(WM_LBUTTONDBLCLK, middle);
    ControlTest::Send(WM_LBUTTONUP, middle);
    EXPECT_EQ(control->ScrollPosition(), control->messages[first].top);
    EXPECT_EQ(control->selFirstMsg, -1);
    EXPECT_EQ(control->selecting, 0);
}

// The badge keeps out of a drag's way and comes back after it.
TEST_F(Follow, TheBadgeNeverCoversADrag) {
    control->follow = ListMsgsFollow::AtEnd;
    control->showNewBelow = true;
    FillTo(3 * ClientHeight());
    control->ScrollTo(0);
    control->AddMessage("Ola:", "nowa", style);
    auto badge = [&] { return Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth()); };
    RECT shown = badge();
    ASSERT_FALSE(IsRectEmpty(&shown));
    ControlTest::Send(WM_LBUTTONDOWN, At(0, 0));
    ControlTest::Send(WM_MOUSEMOVE, At(1, 0));
    RECT during = badge();
    EXPECT_TRUE(IsRectEmpty(&during));
    control->AddMessage("Ola:", "druga", style);
    during = badge();
    EXPECT_TRUE(IsRectEmpty(&during));
    ControlTest::Send(WM_LBUTTONUP, At(1, 0));
    RECT after = badge();
    EXPECT_FALSE(IsRectEmpty(&after));
    std::string copied;
    control->GetSelectedText(copied);
    EXPECT_EQ(copied.find("Nowe"), std::string::npos);
}

// Screen readers read the badge as the list's value; with none the list has no value.
TEST_F(Follow, ScreenReadersReadTheBadge) {
    control->follow = ListMsgsFollow::AtEnd;
    FillTo(3 * ClientHeight());
    control->ScrollTo(0);
    control->AddMessage("Ola:", "nowa", style);
    control->AddMessage("Ola:", "druga", style);
    Com<IAccessible> list;
    ASSERT_EQ(AccessibleObjectFromWindow(control->hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(list.Out())),
              S_OK);
    for (bool shown : {false, true}) {
        control->showNewBelow = shown;
        BSTR value = nullptr;
        HRESULT hr = list->get_accValue(Child(CHILDID_SELF), &value);
        if (!shown) {
            EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND);
        } else {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(std::wstring(value), L"Nowe wiadomości: 2");
        }
        SysFreeString(value);
    }
}

// Coming within a page of the top tells the host, from the message loop,
// once however many scrolls came before the loop ran; the host may add
// messages from the call.
TEST_F(Follow, NearTheTopTellsTheHostFromTheLoop) {
    control->follow = ListMsgsFollow::AtEnd;
    FillTo(5 * ClientHeight());
    control->ScrollToBottom();
    Host host;
    Watch(host);
    EXPECT_FALSE(control->NearTop());
    host.inside = true;
    control->ScrollTo(ClientHeight() + 1);
    EXPECT_FALSE(control->NearTop());
    control->ScrollTo(ClientHeight());
    EXPECT_TRUE(control->NearTop());
    control->ScrollTo(ClientHeight() / 2);
    host.inside = false;
    EXPECT_TRUE(host.calls.empty());
    const size_t before = control->messages.size();
    host.then = [](cListMsgs* c) { c->AddMessage("Ola:", "z wywołania", 0); };
    PumpMessages();
    ASSERT_EQ(host.calls.size(), 2u) << "left the end, then the message added from the call";
    EXPECT_TRUE(host.calls[0].nearTop);
    EXPECT_FALSE(host.calls[0].atEnd);
    EXPECT_FALSE(host.calls[0].insideCall);
    EXPECT_EQ(control->messages.size(), before + 1);
    EXPECT_EQ(control->ScrollPosition(), ClientHeight() / 2);
    EXPECT_EQ(host.calls[1].newBelow, 1);
}

namespace {
bool contrastOn = false;
bool ContrastQuery() { return contrastOn; }
COLORREF FromDib(DWORD pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }
}  // namespace

// The badge in the list's colours, the system's in high contrast, and its
// size scaled with the display.
TEST_F(Follow, TheBadgeTakesTheListsLookAndScale) {
    int heightAt96 = 0;
    for (int dpi : {96, 192})
        for (bool contrast : {false, true}) {
            SCOPED_TRACE(std::to_string(dpi) + (contrast ? " dpi, high contrast" : " dpi"));
            Destroy();
            Create(600, 400);
            ShowWindow(parent, SW_SHOWNA);
            contrastOn = contrast;
            control->Parts().platform.SetHighContrastQuery(ContrastQuery);
            control->OnSettingChange();
            control->SetSeparator(1, 0x00804020);
            style = AddStyle();
            if (dpi != 96) {
                RECT suggested = {0, 0, 600, 400};
                SendMessageA(control->hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
                ASSERT_EQ(control->Dpi(), dpi);
            }
            control->follow = ListMsgsFollow::AtEnd;
            control->showNewBelow = true;
            FillTo(3 * ClientHeight());
            control->ScrollTo(0);
            control->AddMessage("Ola:", "nowa", style);
            const RECT badge = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
            ASSERT_FALSE(IsRectEmpty(&badge));
            const SIZE text = BadgeTextSize(L"Nowe wiadomości: 1", 12 * dpi / 96);
            EXPECT_GE(badge.bottom - badge.top, text.cy);
            EXPECT_GE(badge.right - badge.left, text.cx);
            if (dpi == 96 && !contrast) heightAt96 = badge.bottom - badge.top;
            if (dpi == 192) EXPECT_GE(badge.bottom - badge.top, heightAt96 * 9 / 5);
            const std::vector<DWORD> pixels = BackBufferPixels(*control);
            const int y = (badge.top + badge.bottom) / 2, x = badge.left + 3 * dpi / 96;
            const COLORREF fill = FromDib(pixels[static_cast<size_t>(y) * ClientWidth() + x]);
            EXPECT_EQ(fill, contrast ? GetSysColor(COLOR_WINDOWTEXT) : 0x00804020);
            contrastOn = false;
            control->OnSettingChange();
        }
}

// A part of the picture painted again (a selection) keeps the badge whole.
TEST_F(Follow, APartPaintedAgainKeepsTheBadge) {
    control->follow = ListMsgsFollow::AtEnd;
    control->showNewBelow = true;
    FillTo(3 * ClientHeight());
    control->ScrollTo(0);
    control->AddMessage("Ola:", "nowa", style);
    const RECT before = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
    ASSERT_FALSE(IsRectEmpty(&before));
    const int under = control->MessageAt(control->ScrollPosition() + before.top);
    ASSERT_GE(under, 0);
    control->SelectMessages(under, under);
    const RECT after = Difference(BackBufferPixels(*control), WholeRepaintPixels(*control), ClientWidth());
    EXPECT_TRUE(EqualRect(&before, &after));
}

// As the count grows (past 9 too, a wider badge), the picture kept up to
// date message by message is the one a whole repaint gives.
TEST_F(Follow, AGrowingCountLooksAsAWholeRepaint) {
    control->follow = ListMsgsFollow::AtEnd;
    control->showNewBelow = true;
    FillTo(3 * ClientHeight());
    control->ScrollTo(0);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        control->AddMessage("Ola:", "nowa", style);
        const std::vector<DWORD> kept = BackBufferPixels(*control);
        control->RedrawBackBuffer();
        EXPECT_TRUE(kept == BackBufferPixels(*control));
    }
    EXPECT_EQ(control->NewBelow(), 12);
}
