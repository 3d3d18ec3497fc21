// Long use leaves nothing behind: GDI objects (the control's own count, and
// the system's where it answers), USER objects, and the clipboard's memory
// when the clipboard is held by another window while the control copies.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Fixture.h"

namespace {

void DrawFace(HDC dc, RECT* rect, unsigned, unsigned frame) {
    // Stock brushes belong to the system and need no deleting, so drawing adds nothing to the GDI
    // counts being checked.
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(frame % 2 ? GRAY_BRUSH : BLACK_BRUSH)));
}

// A result of 0 means the call gave no answer, and the test below then skips the comparison with
// the system's count.
DWORD SystemGdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
DWORD SystemUserObjects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

LPARAM Point(int x, int y) {
    // The casts keep the low 16 bits of each coordinate with its sign, as mouse messages carry
    // them: (-1, 5) packs to 0x0005FFFF.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Blocks in use on the process heap, where GlobalAlloc takes its memory.
long BusyHeapBlocks() {
    HANDLE heap = GetProcessHeap();
    long busy = 0;
    // The lock keeps other threads from changing the heap during the walk. A result of -1 says
    // nothing could be counted, and callers have to test for it.
    if (!HeapLock(heap)) return -1;
    // The zeroed entry tells HeapWalk to begin at the first block; each call then moves the entry
    // on.
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++busy;
    HeapUnlock(heap);
    return busy;
}

const char* const bodies[] = {
    "Ala ma <b>kota</b> <smile> i <a http://example.com/>link</a>",
    "<col ff0000>czerwony <col 00c000>zielony</col></col> <anim> tekst\nnowa linia",
    "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów <anim><anim>",
    "<i>kursywa</i> <u>podkreślenie</u>\t\ttabulatory\r\n<sad> koniec",
};

}  // namespace

using Leaks = ControlTest;

// Add, resize, scroll, select, copy and an animation tick, ten thousand times
// over, with the control made and destroyed again every 100 cycles.
TEST_F(Leaks, TenThousandCyclesLeaveNoGdiOrUserObjectsBehind) {
    // The fixture's own control goes first, so the starting counts are those of a process without
    // a control.
    Destroy();
    const long liveBefore = ListMsgsLiveGdiObjects();
    const DWORD gdiBefore = SystemGdiObjects();
    const DWORD userBefore = SystemUserObjects();
    const int cycles = 10000, perControl = 100;
    long liveBuilt = 0;
    int controls = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle % perControl == 0) {
            if (control) {
                // The hundred cycles before this one may not have changed the count taken when the
                // control was built.
                EXPECT_EQ(ListMsgsLiveGdiObjects(), liveBuilt) << "during the life of control " << controls;
                Destroy();
                ASSERT_EQ(ListMsgsLiveGdiObjects(), liveBefore) << "after control " << controls;
            }
            Create(300, 400);
            ++controls;
            control->SetBackgroundColor(0x00F0F0F0);
            control->SetSeparator(2, 0x00808080);
            control->RegisterEmoticon("smile", DrawFace, 0, 1, 19, 19);
            control->RegisterEmoticon("sad", DrawFace, 1, 0, 19, 19);
            control->RegisterEmoticon("anim", DrawFace, 2, 5, 20, 20);
            AddStyle();
            AddStyle(0, 0, 0);
            int framed = AddStyle(4, 6, 2);
            control->GetStyle(framed)->SetIcon(DrawFace, 3);
            // Setters that replace GDI objects.
            control->GetStyle(framed)->SetFrame(3, 0x00FF0000);
            control->GetStyle(framed)->SetBackground(0x00E0FFE0);
            LOGFONTA body = BodyLogFont();
            control->GetStyle(framed)->SetTextFonts(&body, 0x00000080);
            Resize(300, 400);
            // Taken after the last setter and the resize, so it is the level this control has to
            // hold through its cycles.
            liveBuilt = ListMsgsLiveGdiObjects();
        }
        HWND w = control->hwnd;
        control->AddMessage("Ala:", bodies[cycle % 4], cycle % 3);

        // Sizes run from 180 to 599 wide and 120 to 599 high; cycle 1 gives 217 by 173. The steps
        // share no factor with the ranges, so the width repeats only after 420 cycles.
        RECT area = {0, 0, 180 + (cycle * 37) % 420, 120 + (cycle * 53) % 480};
        control->Move(&area);

        switch (cycle % 5) {
            case 0: SendMessageA(w, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0); break;
            case 1: SendMessageA(w, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, (cycle * 97) % 2000), 0); break;
            case 2: control->OnKeyDown(VK_HOME, 0); break;
            case 3: control->ScrollByWheel(120); break;
            default: control->OnKeyDown(VK_NEXT, 0); break;
        }

        // The max keeps the divisor positive when the client area is 20 pixels high or less.
        int y = 10 + (cycle * 29) % std::max(1, ClientHeight() - 20);
        if (cycle % 7 == 0) {
            SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(60, y));
            SendMessageA(w, WM_LBUTTONUP, 0, Point(60, y));
            SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(60, y));
            SendMessageA(w, WM_LBUTTONUP, 0, Point(60, y));
        } else {
            // The drag can end below the window: in a client area 300 high, y reaches 289 and the
            // button is released at 359.
            SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(40, y));
            SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, Point(150, y + 30));
            SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, Point(250, y + 70));
            SendMessageA(w, WM_LBUTTONUP, 0, Point(250, y + 70));
        }

        if (cycle % 2) {
            control->CopySelection();
        } else {
            // Ctrl is let go straight after the key, or the keys and clicks of later cycles would
            // be handled with it held.
            SetCtrlDown(true);
            control->OnKeyDown('C', 0);
            SetCtrlDown(false);
        }
        control->OnTimer();
        if (cycle % 50 == 0) PumpMessages();
    }
    // The check in the loop runs only when the next control is due, so the last one is checked
    // here.
    EXPECT_EQ(ListMsgsLiveGdiObjects(), liveBuilt) << "during the life of control " << controls;
    Destroy();
    PumpMessages();
    EXPECT_EQ(ListMsgsLiveGdiObjects(), liveBefore);
    if (gdiBefore != 0)
        EXPECT_EQ(SystemGdiObjects(), gdiBefore);
    else
        std::printf("GetGuiResources(GR_GDIOBJECTS) answers 0 here; only the control's own count was checked\n");
    if (userBefore != 0)
        EXPECT_EQ(SystemUserObjects(), userBefore);
    else
        std::printf("GetGuiResources(GR_USEROBJECTS) answers 0 here; USER objects were not counted\n");
}

// ---- The clipboard held open by another window -----------------------------

namespace {

// Another thread's window opens the clipboard and keeps it open until told.
class ClipboardHolder {
public:
    ClipboardHolder() {
        // Both events exist before the thread starts, because it uses them at once. They are
        // manual-reset, so once set they stay set.
        held_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] {
            HWND window = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          nullptr, GetModuleHandleA(nullptr), nullptr);
            // The window is tested first because OpenClipboard accepts null and would open the
            // clipboard with no window behind it.
            opened_ = window && OpenClipboard(window);
            // Signalled even when opening failed, or the constructor would wait forever. opened_
            // is written before it, so the constructor's thread reads the final value.
            SetEvent(held_);
            WaitForSingleObject(release_, INFINITE);
            // Closing the clipboard and destroying the window both have to happen on the thread
            // that opened and made them, so they stay in the lambda.
            if (opened_) CloseClipboard();
            if (window) DestroyWindow(window);
        });
        WaitForSingleObject(held_, INFINITE);
    }
    ~ClipboardHolder() { Release(); }
    void Release() {
        // After the join the thread is no longer joinable, so the destructor does nothing when the
        // test has already called Release.
        if (!thread_.joinable()) return;
        SetEvent(release_);
        thread_.join();
        // The handles are closed only after the join, since the thread may still be waiting on
        // release_ until then.
        CloseHandle(held_);
        CloseHandle(release_);
    }
    bool opened() const { return opened_; }

private:
    HANDLE held_ = nullptr;
    HANDLE release_ = nullptr;
    bool opened_ = false;
    std::thread thread_;
};

// Counts (and stops) every window made on this thread while it is installed:
// an error box would be one.
int windowsMade = 0;
LRESULT CALLBACK RefuseWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        ++windowsMade;
        // A nonzero answer stops the window from being created, so an error box cannot halt the
        // test waiting for a click.
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

using ClipboardHeld = ControlTest;

TEST_F(ClipboardHeld, CopyingWhileAnotherWindowHoldsTheClipboardCopiesNothingAndLosesNothing) {
    AddStyle();
    control->AddMessage("Ala:", "tekst do skopiowania", 0);
    const cMsg& msg = control->messages[0];
    const cMsgItem& word = msg.items[2];
    // Aims two pixels inside the word: its place is relative to the body, the body's to the
    // message, and top places the message in the list.
    LPARAM on = Point(msg.bodyRect.left + word.x + 2, msg.top + msg.bodyRect.top + word.y + 2);
    SendMessageA(control->hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, on);
    SendMessageA(control->hwnd, WM_LBUTTONUP, 0, on);
    std::string selected;
    control->GetSelectedText(selected);
    ASSERT_EQ(selected, "tekst");
    // This has to come before the holder, which keeps everyone else from writing the clipboard.
    ASSERT_TRUE(PutClipboardText(parent, "what was there before"));
    const long live = ListMsgsLiveGdiObjects();

    ClipboardHolder holder;
    ASSERT_TRUE(holder.opened());
    // The block the copy allocates must go back when the clipboard refuses it.
    for (int i = 0; i < 5; ++i) control->CopySelection();  // the heap settles first
    const long blocks = BusyHeapBlocks();
    windowsMade = 0;
    // The hook covers just this thread, which is the one that runs the copies.
    HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (int i = 0; i < 200; ++i) control->CopySelection();
    SetCtrlDown(true);
    for (int i = 0; i < 200; ++i) control->OnKeyDown('C', 0);
    SetCtrlDown(false);
    UnhookWindowsHookEx(hook);
    const long blocksAfter = BusyHeapBlocks();
    EXPECT_EQ(windowsMade, 0) << "a window (an error box?) came up while copying";
    if (blocks >= 0 && blocksAfter >= 0) {
        // One block lost per copy would show as about 400; the allowance of 40 leaves room for
        // unrelated changes on the heap.
        EXPECT_LT(blocksAfter - blocks, 40) << "400 refused copies left blocks on the process heap";
    }
    // Released before the clipboard is read, because reading it means opening it.
    holder.Release();

    EXPECT_EQ(ClipboardText(parent), "what was there before");
    EXPECT_EQ(ListMsgsLiveGdiObjects(), live);
    std::string copied;
    control->GetSelectedText(copied);
    EXPECT_EQ(copied, "tekst") << "the selection is unchanged";

    // Free again: the next copy goes through.
    control->CopySelection();
    EXPECT_EQ(ClipboardText(parent), "tekst");
}

// The check above sees a block that stays behind: a copy made while the
// clipboard is refused that does not free its block would show as many.
TEST_F(ClipboardHeld, TheHeapCountSeesBlocksThatStayBehind) {
    const long before = BusyHeapBlocks();
    ASSERT_GE(before, 0);
    HGLOBAL kept[400];
    for (HGLOBAL& block : kept) block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 40);
    const long during = BusyHeapBlocks();
    // Freed before the expectation, so the blocks are returned whatever the count says.
    for (HGLOBAL block : kept) GlobalFree(block);
    // Asks for 300 of the 400 to allow for other heap changes, which is still far above the 40 the
    // test before it tolerates.
    EXPECT_GE(during - before, 300);
}
