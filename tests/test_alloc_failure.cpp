// Running out of memory at each allocation in turn: adding a message either
// adds it completely or changes nothing, a size change leaves a consistent
// store (and the next one a complete layout), and copying copies nothing.
// This program replaces the global operator new, so it is a program of its own.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "FailingAllocator.h"
#include "Fixture.h"
#include "Parts.h"
#include "text/TextEncoding.h"


namespace {

const char* const kBodies[] = {
    "Ala ma kota, a kot ma <b>Alę</b> i <i>jeszcze</i> coś",
    "bardzo_długie_słowo_które_trzeba_pociąć_na_kawałki_bo_nie_mieści_się_w_wierszu "
    "i_drugie_takie_samo_długie_słowo_do_pocięcia",
    "<a http://example.com/x>link do strony</a> i tekst <smile> koniec",
    "wiersz\ndrugi wiersz\n\ntrzeci   ze   spacjami",
};

struct View {
    size_t count;
    int totalHeight;
    int position;
    int rangeMax;
    std::vector<DWORD> pixels;
    bool operator==(const View& other) const {
        return count == other.count && totalHeight == other.totalHeight &&
               position == other.position && rangeMax == other.rangeMax && pixels == other.pixels;
    }
};

void FillPicture(HDC dc, RECT* rect, unsigned, unsigned) {
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

// Greek, CJK and emoji words, for the UTF-8 mode's own allocations (the
// fallback fonts, the analyses).
const char* const kOtherScripts = u8" Καλημέρα 日本語の文章は空白なしで書かれます 👨‍👩‍👧 שלום";

class OutOfMemory : public ControlTest {
protected:
    void SetUp() override {
        Create(150, 300);
        if (utf8) {
            ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        }
        style = AddStyle();
        // A picture that allocates nothing: only the control's own
        // allocations may fail here.
        control->RegisterEmoticon("smile", FillPicture, 1, 4, 19, 19);
        for (int i = 0; i < 12; ++i) control->AddMessage("Zosia:", Text(kBodies[i % 4]).c_str(), style);
    }
    // Test text (code page 1250 here) in the control's encoding; in UTF-8
    // with words of other scripts after it.
    std::string Text(const std::string& cp1250) const {
        if (!utf8) return cp1250;
        std::wstring wide = text::CodePageToUtf16(1250, cp1250.data(), static_cast<int>(cp1250.size()));
        return text::Utf16ToUtf8(wide.data(), static_cast<int>(wide.size())) + kOtherScripts;
    }
    void AddingEitherAddsCompletelyOrChangesNothing();
    void ASizeChangeLeavesAConsistentStoreAndTheNextOneACompleteLayout();
    bool utf8 = false;
    View Look() {
        int low = 0, high = 0;
        GetScrollRange(control->hwnd, SB_VERT, &low, &high);
        return {control->messages.size(), control->totalHeight, ScrollPos(), high,
                BackBufferPixels(*control)};
    }
    void MoveTo(int width) {
        RECT area = {0, 0, width, 300};
        control->Move(&area);
    }
    int style = 0;
};

class OutOfMemoryInUtf8 : public OutOfMemory {
protected:
    void SetUp() override {
        utf8 = true;
        OutOfMemory::SetUp();
    }
};

}  // namespace

TEST_F(OutOfMemory, AddingEitherAddsCompletelyOrChangesNothing) { AddingEitherAddsCompletelyOrChangesNothing(); }
TEST_F(OutOfMemoryInUtf8, AddingEitherAddsCompletelyOrChangesNothing) {
    AddingEitherAddsCompletelyOrChangesNothing();
}
TEST_F(OutOfMemory, ASizeChangeLeavesAConsistentStoreAndTheNextOneACompleteLayout) {
    ASizeChangeLeavesAConsistentStoreAndTheNextOneACompleteLayout();
}
TEST_F(OutOfMemoryInUtf8, ASizeChangeLeavesAConsistentStoreAndTheNextOneACompleteLayout) {
    ASizeChangeLeavesAConsistentStoreAndTheNextOneACompleteLayout();
}

void OutOfMemory::AddingEitherAddsCompletelyOrChangesNothing() {
    const std::string body = Text(std::string(kBodies[1]) + " <a cel>link</a> <smile> " + kBodies[0]);
    int failures = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        control->ScrollTo(20);
        const View before = Look();
        FailAfter(k);
        int result = control->AddMessage(utf8 ? u8"Michał:" : "Michał:", body.c_str(), style);
        const bool hit = Failed();
        if (result == -1) {
            ++failures;
            EXPECT_TRUE(hit);
            EXPECT_TRUE(Look() == before) << "a failed add changed the control";
            EXPECT_EQ(StoreProblem(*control), "");
            continue;
        }
        // Added (a failure the library itself absorbs, as shrink_to_fit
        // does, adds the message all the same).
        EXPECT_EQ(result, 0);
        EXPECT_EQ(control->messages.size(), before.count + 1);
        EXPECT_EQ(StoreProblem(*control), "");
        View after = Look();
        EXPECT_EQ(after.rangeMax, control->totalHeight - 1);
        EXPECT_EQ(after.position, control->totalHeight - ClientHeight());
        EXPECT_TRUE(after.pixels == WholeRepaintPixels(*control)) << "the added message is not shown";
        if (!hit) break;
    }
    EXPECT_GE(failures, 4) << "building a message allocates in several places";
}

void OutOfMemory::ASizeChangeLeavesAConsistentStoreAndTheNextOneACompleteLayout() {
    // A selection, so that ranges must follow the items that come and go.
    SendMessageA(control->hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(60, 30));
    const int widths[] = {90, 130};
    std::vector<int> reference[2];
    for (int w = 0; w < 2; ++w) {
        MoveTo(widths[w]);
        for (const cMsg& msg : control->messages) reference[w].push_back(msg.height);
    }
    int failures = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        const int w = static_cast<int>(k % 2);
        FailAfter(k / 2);
        MoveTo(widths[w]);
        bool hit = Failed();
        EXPECT_EQ(StoreProblem(*control), "");
        if (!hit) {
            EXPECT_EQ(LayoutProblem(*control), "");
            break;
        }
        ++failures;
        EXPECT_TRUE(control->Parts().store.LayoutFailed());
        // Memory is back: the next tick lays everything out.
        SendMessageA(control->hwnd, WM_TIMER, 0, 0);
        EXPECT_FALSE(control->Parts().store.LayoutFailed());
        EXPECT_EQ(control->Parts().store.LaidOutWidth(), ClientWidth());
        std::vector<int> heights;
        for (const cMsg& msg : control->messages) heights.push_back(msg.height);
        EXPECT_EQ(heights, reference[w]);
        EXPECT_EQ(StoreProblem(*control), "");
        EXPECT_TRUE(BackBufferPixels(*control) == WholeRepaintPixels(*control));
    }
    EXPECT_GE(failures, 2) << "cutting the long words allocates";
}

TEST_F(OutOfMemory, CopyingCopiesNothingAndKeepsTheClipboard) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(block), "earlier", 8);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();

    // Every message selected: the text is long enough to need the heap.
    for (cMsg& msg : control->messages) {
        msg.selFirst = 0;
        msg.selLast = msg.ItemCount() - 1;
    }
    control->selFirstMsg = 0;
    control->selLastMsg = static_cast<int>(control->messages.size()) - 1;
    control->Parts().selection.MarkRange(control->selFirstMsg, control->selLastMsg);
    control->selFirstItem = 0;
    control->selLastItem = control->messages.back().ItemCount() - 1;
    std::string text = "stale";
    FailAfter(0);
    int result = control->GetSelectedText(text);
    bool hit = Failed();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(hit);
    EXPECT_EQ(text, "");
    for (long k = 0; k < 3; ++k) {
        FailAfter(k);
        control->CopySelection();
        hit = Failed();
        EXPECT_TRUE(hit) << "allocation " << k;
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE data = GetClipboardData(CF_TEXT);
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "earlier");
        GlobalUnlock(data);
        CloseClipboard();
    }
}

// A link click whose copy of the target cannot be made: the exception ends
// at the window procedure, the press is over and the control goes on.
TEST_F(OutOfMemory, ALinkClickWithoutMemoryEndsAtTheWindowProcedure) {
    std::string target(200, 'x');
    std::string body = "<a " + target + ">link</a>";
    static int clicks = 0;
    control->linkCallback = [](std::string*) { ++clicks; };
    control->AddMessage("Jan:", body.c_str(), style);
    const cMsg& msg = control->messages.back();
    int link = FindItem(msg, "link");
    const cMsgItem& item = msg.items[static_cast<size_t>(link)];
    int y = msg.top + msg.bodyRect.top + item.y + 2 - ScrollPos();
    LPARAM at = MAKELPARAM(msg.bodyRect.left + item.x + 2, y);
    SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    FailAfter(0);
    SendMessageA(control->hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(Failed());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(control->pressedLinkMsg, -1);
    SendMessageA(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(control->hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 1);
}
