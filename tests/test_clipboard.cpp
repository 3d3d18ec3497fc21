// Copying: the text of a selection as it reaches the clipboard (CF_TEXT),
// Ctrl+C, the context menu, and a clipboard that another window holds.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"

namespace {

// What CF_TEXT holds, or "<none>" when the clipboard has no text.
std::string ClipboardText() {
    // The two placeholder texts keep a clipboard that could not be opened and one without text
    // apart from an empty text, which is a valid result of a copy.
    if (!OpenClipboard(nullptr)) return "<not opened>";
    std::string text = "<none>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // The length is bounded by the block's size, so a text without a terminating zero is
            // not read past its end.
            text.assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    // The clipboard keeps ownership of the data handle, so it is unlocked but not freed. Closing
    // matters because the control must be able to open the clipboard for the next copy.
    CloseClipboard();
    return text;
}

// Put on the clipboard before a copy that should do nothing: finding it afterwards shows that the
// clipboard was neither emptied nor rewritten.
const char* const sentinel = "earlier clipboard text";

// Runs from inside the menu's modal loop, which dispatches timer messages; EndMenu then lets the
// blocked call return.
VOID CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// What the context menu held when it opened, seen through a subclass of the
// control's window.
struct MenuSeen {
    int opened = 0;
    int count = -1;
    UINT id = 0;
    UINT state = 0;
    std::string label;
};
// These are globals because a window procedure has no parameter through which a test could pass
// its own state.
MenuSeen menuSeen;
WNDPROC controlProc = nullptr;
LRESULT CALLBACK WatchMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This message arrives just before the menu is shown, with its handle in wParam, so the
    // entries are already in place and can be read.
    if (message == WM_INITMENUPOPUP) {
        HMENU menu = reinterpret_cast<HMENU>(wParam);
        ++menuSeen.opened;
        menuSeen.count = GetMenuItemCount(menu);
        menuSeen.id = GetMenuItemID(menu, 0);
        menuSeen.state = GetMenuState(menu, 0, MF_BYPOSITION);
        char label[32] = {};
        GetMenuStringA(menu, 0, label, sizeof label, MF_BYPOSITION);
        menuSeen.label = label;
    }
    // Every message goes on to the control's own procedure, so watching does not change how the
    // control behaves.
    return CallWindowProcA(controlProc, window, message, wParam, lParam);
}

}  // namespace

// Helpers are public so that the case table below can use them.
class Copying : public ControlTest {
public:
    using ControlTest::control;
    using ControlTest::Msg;
    using ControlTest::Resize;

    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
        control->RegisterEmoticon("smile", RecordingPicture, 0, 1, 16, 16);
        // Each test starts with known text on the clipboard, whatever earlier tests or other
        // programs left there.
        ASSERT_TRUE(PutClipboardText(parent, sentinel));
    }
    void TearDown() override {
        // Ctrl is released here as well, since a test may end early or leave it down, and the key
        // state would carry over into the next test.
        SetCtrlDown(false);
        ControlTest::TearDown();
    }

    // Returns the index of the new message, so the first one added gives 0.
    int Add(const char* body, const char* title = "Ala:") {
        control->AddMessage(title, body, style);
        return static_cast<int>(control->messages.size()) - 1;
    }

    // The item's own x is taken out of the offset: for an item at x 40 the offset is -46, so the
    // point does not depend on where in its line the item stands.
    POINT LeftOfBody(int m, int i) { return AtOffset(m, i, -6 - Msg(m).items.at(i).x); }


    // Runs the context menu at p, with `keys` waiting in the queue for its
    // modal loop. A watchdog closes the menu should the keys go unheard, so
    // that a failure shows as a wrong result, not as a hang.
    void ContextMenu(POINT p, std::vector<WPARAM> keys) {
        // The keys have to be posted before the right click, because SendMessageA does not return
        // until the menu has closed.
        for (WPARAM key : keys) {
            PostMessageA(control->hwnd, WM_KEYDOWN, key, 1);
            // The lParam of a key release: repeat count 1, with the two top bits set for a key
            // that was down and is now going up.
            PostMessageA(control->hwnd, WM_KEYUP, key, 0xC0000001);
        }
        // Without a window the system picks the timer's identifier, so the returned value is the
        // one to pass to KillTimer.
        UINT_PTR watchdog = SetTimer(nullptr, 0, 3000, CloseMenu);
        SendMessageA(control->hwnd, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        KillTimer(nullptr, watchdog);
        // Handles what is left in the queue, so that late messages take effect before the caller
        // reads the clipboard and do not reach the next menu.
        PumpMessages();
    }


    int Item(int m, const std::string& text) { return FindItem(Msg(m), text); }
    int FirstOfKind(int m, unsigned char kind) {
        for (int i = 0; i < Msg(m).ItemCount(); ++i)
            if (Msg(m).items[i].kind == kind) return i;
        // Records the failure but still returns a usable index, so that the selecting code can go
        // on without indexing out of range.
        ADD_FAILURE() << "no element of kind " << int(kind) << " in message " << m;
        return 0;
    }

    // "Ala: [hh:mm]\r\n" of message m.
    std::string Header(int m) { return Msg(m).title + " " + Msg(m).time + "\r\n"; }

    int style = 0;
};

// How a case selects, and what the clipboard then holds.
struct CopyCase {
    // The name becomes part of the test's name, so it must be unique and made of letters, digits
    // or underscores only.
    const char* name;
    std::vector<const char*> bodies;
    void (*select)(Copying& t);
    // Called after the copy, so it can read the title, the time and the layout that the message
    // really has.
    std::string (*expected)(Copying& t);
};

class CopyCases : public Copying, public ::testing::WithParamInterface<CopyCase> {};

// Messages are added in the order of `bodies`, so body 0 is message 0 in the case's functions.
// Nothing is laid out or selected again between the copy and the comparison.
TEST_P(CopyCases, ClipboardHoldsTheSelectedSource) {
    const CopyCase& c = GetParam();
    for (const char* body : c.bodies) Add(body);
    c.select(*this);
    control->CopySelection();
    EXPECT_EQ(ClipboardText(), c.expected(*this));
}

const CopyCase copyCases[] = {
    {"OneWholeMessage", {"Ala ma kota"}, [](Copying& t) { t.SelectAll(); },
     [](Copying& t) { return t.Header(0) + "Ala ma kota"; }},
    {"TwoWholeMessages", {"Ala ma kota", "Kot ma Alę"}, [](Copying& t) { t.SelectAll(); },
     [](Copying& t) { return t.Header(0) + "Ala ma kota\r\n\r\n" + t.Header(1) + "Kot ma Alę"; }},
    {"StretchOverALineBreak", {"one two\nthree four"},
     [](Copying& t) { t.Drag(t.At(0, t.Item(0, "two")), t.At(0, t.Item(0, "three"))); },
     [](Copying& t) { return std::string("two\r\nthree"); }},
    {"ThreeMessagesFromMiddleToMiddle", {"one two", "three four", "five six"},
     [](Copying& t) { t.Drag(t.At(0, t.Item(0, "two")), t.At(2, t.Item(2, "five"))); },
     [](Copying& t) { return "two\r\n\r\n" + t.Header(1) + "three four\r\n\r\n" + t.Header(2) + "five"; }},
    {"FromTheTimeStamp", {"one two"},
     [](Copying& t) {
         // Item 0 is the title and item 1 the time stamp. The range is set by hand, in the message
         // and in the control alike, because the copy needs both the messages involved and the
         // items within them.
         t.Msg(0).selFirst = 1;
         t.Msg(0).selLast = t.Msg(0).ItemCount() - 1;
         t.control->selFirstMsg = t.control->selLastMsg = 0;
     },
     [](Copying& t) { return t.Msg(0).time + "\r\none two"; }},
    {"TitleAloneKeepsItsSpace", {"one two"}, [](Copying& t) { t.DoubleClick(t.At(0, 0)); },
     [](Copying& t) { return t.Msg(0).title + " "; }},
    {"TagsBetweenSelectedWords", {"zero one <b>two</b> <col ff0000>three</col> <i>four</i>"},
     [](Copying& t) { t.Drag(t.At(0, t.Item(0, "one")), t.At(0, t.Item(0, "four"))); },
     [](Copying& t) { return std::string("one <b>two</b> <col ff0000>three</col> <i>four"); }},
    {"LeadingSpacesAndTagsButNoClosingTagAtTheEnd", {"  <u>start</u> and <b>end</b>"},
     [](Copying& t) { t.SelectAll(); },
     [](Copying& t) { return t.Header(0) + "  <u>start</u> and <b>end"; }},
    {"TabAsEightSpaces", {"a\tb"}, [](Copying& t) { t.SelectAll(); },
     [](Copying& t) { return t.Header(0) + "a        b"; }},
    {"LinkTagsAroundSelectedWords", {"see <a t1>the page</a> now"},
     [](Copying& t) { t.Drag(t.At(0, t.Item(0, "see")), t.At(0, t.Item(0, "now"))); },
     [](Copying& t) { return std::string("see <a t1>the page</a> now"); }},
    {"PolishBytesUnchanged", {"Zażółć gęślą jaźń"}, [](Copying& t) { t.SelectAll(); },
     [](Copying& t) { return t.Header(0) + "Zażółć gęślą jaźń"; }},
    // Elements without a text span copy the source where they stand.
    {"BodyEndingInAnEmoticon", {"hello <smile>"}, [](Copying& t) { t.SelectAll(); },
     [](Copying& t) { return t.Header(0) + "hello <smile>"; }},
    {"DoubleClickOnAnEmoticon", {"a <smile> b"},
     [](Copying& t) { t.DoubleClick(t.At(0, t.FirstOfKind(0, ItemKind::Emoticon))); },
     [](Copying& t) { return std::string("<smile>"); }},
    {"StartingOnAnEmoticon", {"a <smile> b c"},
     [](Copying& t) { t.Drag(t.At(0, t.FirstOfKind(0, ItemKind::Emoticon)), t.At(0, t.Item(0, "c"))); },
     [](Copying& t) { return std::string("<smile> b c"); }},
    {"EndingOnAnEmoticon", {"a b <smile> c"},
     [](Copying& t) { t.Drag(t.At(0, t.Item(0, "b")), t.At(0, t.FirstOfKind(0, ItemKind::Emoticon))); },
     [](Copying& t) { return std::string("b <smile>"); }},
    // A word cut into pieces by a narrow layout: a piece copies from where it
    // starts in the body.
    {"FromALaterPieceOfACutWord", {"toJestJakaśStrasznieDługaWiadomość koniec"},
     [](Copying& t) {
         // The narrow width is what cuts the long word. It must be set before the drag, since the
         // points are computed from the current layout.
         t.Resize(120, 400);
         t.Drag(t.At(0, t.FirstOfKind(0, ItemKind::Piece) + 1), t.At(0, t.Item(0, "koniec")));
     },
     [](Copying& t) {
         const cMsgItem& second = t.Msg(0).items[t.FirstOfKind(0, ItemKind::Piece) + 1];
         // Makes sure the word was cut into at least two pieces; otherwise the item after the
         // first piece would be something else and the case would test nothing.
         EXPECT_EQ(second.kind, ItemKind::Piece);
         // The selection runs to the last word, so the expected text is simply the rest of the
         // body from where the second piece starts.
         return t.Msg(0).body.substr(second.textStart);
     }},
    {"EndingOnALineBreak", {"one two\nthree", "next"},
     [](Copying& t) { t.Drag(t.At(0, t.Item(0, "two")), t.LeftOfBody(0, t.Item(0, "three"))); },
     [](Copying& t) {
         // The message's own text keeps the single \n of its source; the \r\n pairs seen in the
         // other cases belong to the copied text.
         std::string own;
         t.Msg(0).GetSelectedText(own);
         EXPECT_EQ(own, "two\n") << "the stretch takes the line break it ends on";
         // ... and the line ends at the very end of the copy are dropped.
         return std::string("two");
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyCases, ::testing::ValuesIn(copyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST_F(Copying, CopyKeepsTheSelectionAndCopiesAgain) {
    Add("Ala ma kota");
    SelectAll();
    control->CopySelection();
    EXPECT_EQ(ClipboardText(), Header(0) + "Ala ma kota");
    EXPECT_EQ(Msg(0).selFirst, 0);
    EXPECT_EQ(Msg(0).selLast, Msg(0).ItemCount() - 1);
    // Replacing the text in between proves that the second copy really writes again and does not
    // just leave the first result in place.
    ASSERT_TRUE(PutClipboardText(parent, sentinel));
    control->CopySelection();
    EXPECT_EQ(ClipboardText(), Header(0) + "Ala ma kota");
}

// Such a double click makes the message part of the selection but selects none of its items. The
// copy therefore goes ahead with an empty text and replaces the sentinel, unlike a copy with no
// selection at all.
TEST_F(Copying, BlankSpaceDoubleClickCopiesAnEmptyText) {
    Add("one two");
    DoubleClick(NearBottom(0));
    ASSERT_EQ(control->selLastMsg, 0);
    ASSERT_EQ(Msg(0).selFirst, -1);
    control->CopySelection();
    EXPECT_EQ(ClipboardText(), "");
}

TEST_F(Copying, NothingSelectedLeavesTheClipboardAsItWas) {
    Add("one two");
    struct Case {
        const char* name;
        void (*make)(Copying&);
    };
    const Case cases[] = {
        {"never selected", [](Copying&) {}},
        {"a click without a move", [](Copying& t) {
             // Press and release fall on the same point, so no stretch is ever spanned.
             POINT p = t.At(0, 2);
             t.Send(WM_LBUTTONDOWN, p);
             t.Send(WM_LBUTTONUP, p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(*this);
        control->CopySelection();
        EXPECT_EQ(ClipboardText(), sentinel);
        // The keyboard route must respect the empty selection just as the direct call does. Ctrl
        // stays down until TearDown releases it.
        SetCtrlDown(true);
        control->OnKeyDown('C', 0);
        EXPECT_EQ(ClipboardText(), sentinel);
    }
}

TEST_F(Copying, EmptyStoreCopiesNothing) {
    std::string text = "untouched";
    // 1 means there was nothing to copy. The output string is cleared even then, so a caller never
    // sees its old contents.
    EXPECT_EQ(control->GetSelectedText(text), 1);
    EXPECT_EQ(text, "");
    control->CopySelection();
    EXPECT_EQ(ClipboardText(), sentinel);
}

TEST_F(Copying, CtrlCCopiesAndOtherKeysDoNot) {
    Add("Ala ma kota");
    SelectAll();
    struct Case {
        const char* name;
        bool control;
        WPARAM key;
        bool copies;
    };
    const Case cases[] = {
        {"C alone", false, 'C', false},
        {"Ctrl+X", true, 'X', false},
        {"Ctrl+C", true, 'C', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sentinel is put back for each case, so a copy made by one case cannot pass for the
        // result of the next.
        ASSERT_TRUE(PutClipboardText(parent, sentinel));
        SetCtrlDown(c.control);
        // OnKeyDown is called directly, so the simulated Ctrl must show in this thread's key state
        // before the call.
        ASSERT_EQ(GetKeyState(VK_CONTROL) < 0, c.control);
        // The result is 0 whether or not the key copied anything, so only the clipboard tells the
        // cases apart.
        EXPECT_EQ(control->OnKeyDown(c.key, 0), 0);
        EXPECT_EQ(ClipboardText(), c.copies ? Header(0) + "Ala ma kota" : sentinel);
    }
}

TEST_F(Copying, ClipboardHeldOpenElsewhereCopiesNothing) {
    Add("Ala ma kota");
    SelectAll();
    HWND other = MakeParentWindow(50, 50);
    // While one window has the clipboard open, opening it for another window fails, even within
    // the same thread.
    ASSERT_TRUE(OpenClipboard(other));
    control->CopySelection();
    SetCtrlDown(true);
    control->OnKeyDown('C', 0);
    SetCtrlDown(false);
    // Success here shows that the failed copies did not close a clipboard they had not opened. It
    // also has to be closed before ClipboardText can open it.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(ClipboardText(), sentinel);
    EXPECT_EQ(Msg(0).selFirst, 0) << "the selection stays";

    // Once the clipboard is free again, the copy goes through.
    control->CopySelection();
    EXPECT_EQ(ClipboardText(), Header(0) + "Ala ma kota");
    DestroyWindow(other);
}

TEST_F(Copying, ContextMenuEntryCopies) {
    Add("Ala ma kota");
    SelectAll();
    // Down highlights the first entry and Return chooses it.
    ContextMenu(At(0, 2), {VK_DOWN, VK_RETURN});
    EXPECT_EQ(ClipboardText(), Header(0) + "Ala ma kota");
}

TEST_F(Copying, ContextMenuHasOneEnabledEntryMadeAnewEachTime) {
    menuSeen = MenuSeen();
    // Installing the new procedure returns the previous one, which WatchMenu needs for passing
    // messages on.
    controlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchMenu)));
    ContextMenu({20, 20}, {VK_ESCAPE});
    // Opening the menu twice matters: were the entry appended to a menu kept from the first time,
    // the count seen here would be 2.
    ContextMenu({40, 40}, {VK_ESCAPE});
    // The control's own procedure goes back before the checks, so the teardown runs without the
    // watcher.
    SetWindowLongPtrA(control->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc));
    EXPECT_EQ(menuSeen.opened, 2);
    EXPECT_EQ(menuSeen.count, 1);
    EXPECT_EQ(menuSeen.id, 200u);
    EXPECT_EQ(menuSeen.label, "Kopiuj");
    // None of these bits set means an ordinary entry that can be chosen: not greyed, not disabled,
    // no submenu and no separator.
    EXPECT_EQ(menuSeen.state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR), 0u);
}

TEST_F(Copying, ContextMenuClosedWithoutAChoiceCopiesNothing) {
    Add("Ala ma kota");
    SelectAll();
    ContextMenu(At(0, 2), {VK_ESCAPE});
    EXPECT_EQ(ClipboardText(), sentinel);
    EXPECT_EQ(Msg(0).selFirst, 0);
}

TEST_F(Copying, ContextMenuEntryWithNothingSelectedCopiesNothing) {
    struct Case {
        const char* name;
        bool withMessage;
    };
    // The empty store has to come first, because messages added by one case stay for the next.
    for (const Case& c : {Case{"empty store", false}, Case{"nothing selected", true}}) {
        SCOPED_TRACE(c.name);
        if (c.withMessage) Add("Ala ma kota");
        ContextMenu({20, 20}, {VK_DOWN, VK_RETURN});
        EXPECT_EQ(ClipboardText(), sentinel);
    }
}
