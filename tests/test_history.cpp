// Loading a history and keeping work in step with what changes: redraw off
// (WM_SETREDRAW) and the batch call, repaints of just the messages whose
// selection changed, a tick that copies nothing when nothing animates in
// view, appends that draw only the rows that came in, and the layout's
// width kept across a height-only resize.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/Measure.h"

namespace {

class History : public ControlTest {
protected:
    // Messages of several lines, every third with an emoticon named by its
    // message (picture 100 + i), so that picture calls tell which were painted.
    std::string Body(int i) {
        std::string body = "wiadomość numer " + std::to_string(i) + " <b>pogrubiona</b> i dłuższa";
        if (i % 3 == 0) body += " <e" + std::to_string(i) + ">";
        if (i % 4 == 1) body += "\ndruga linia";
        return body;
    }
    void RegisterPictures(cListMsgs& list, int count) {
        for (int i = 0; i < count; i += 3)
            list.RegisterEmoticon("e" + std::to_string(i), RecordingPicture, 100 + i, 1, 14, 12);
    }
    std::vector<std::string> Bodies(int count) {
        std::vector<std::string> bodies;
        for (int i = 0; i < count; ++i) bodies.push_back(Body(i));
        return bodies;
    }
    // A hidden window keeps no update region: the tests that look at it show theirs.
    void Show() {
        ShowWindow(parent, SW_SHOWNA);
        PumpMessages();
    }
    bool HasUpdateRegion() {
        RECT update;
        return GetUpdateRect(control->hwnd, &update, FALSE) != 0;
    }
    SCROLLINFO Bar() {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(control->hwnd, SB_VERT, &info);
        return info;
    }
};

// Loaded with redraw off or through the batch call, the list ends as the
// same messages added one by one leave it: every message laid out at the
// window's width and stacked, the scroll range set and its end shown, and
// the picture a whole repaint gives.
TEST_F(History, LoadingWithRedrawOffEndsAsSingleAppendsDo) {
    enum class Way { SetRedraw, Batch };
    for (Way way : {Way::SetRedraw, Way::Batch}) {
        SCOPED_TRACE(way == Way::Batch ? "AddMessages" : "WM_SETREDRAW");
        Destroy();
        Create(300, 400);
        const int count = 60;
        Show();
        int s = AddStyle();
        RegisterPictures(*control, count);
        control->AddMessage("Ola:", "już tu była", s);
        PumpMessages();
        const SCROLLINFO before = Bar();
        std::vector<std::string> bodies = Bodies(count);
        ClearPictureCalls();
        if (way == Way::SetRedraw) {
            SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
            EXPECT_FALSE(control->RedrawEnabled());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(control->AddMessage("Ola:", bodies[static_cast<size_t>(i)].c_str(), s), 0);
            // Nothing was painted or invalidated, the scroll bar was left alone.
            EXPECT_TRUE(PictureCalls().empty());
            EXPECT_FALSE(HasUpdateRegion());
            EXPECT_EQ(Bar().nMax, before.nMax);
            EXPECT_EQ(Bar().nPos, before.nPos);
            SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
        } else {
            std::vector<ListMsgsMessage> batch;
            for (int i = 0; i < count; ++i) batch.push_back({"Ola:", bodies[static_cast<size_t>(i)].c_str(), s});
            EXPECT_EQ(control->AddMessages(batch.data(), batch.size()), count);
        }
        EXPECT_TRUE(control->RedrawEnabled());
        EXPECT_TRUE(HasUpdateRegion());
        EXPECT_FALSE(PictureCalls().empty()) << "painted once redraw is on";
        ASSERT_EQ(static_cast<int>(control->messages.size()), count + 1);
        EXPECT_EQ(Bar().nMax, control->totalHeight - 1);
        EXPECT_TRUE(control->IsScrolledToBottom());
        EXPECT_EQ(StoreProblem(*control), "");
        EXPECT_EQ(LayoutProblem(*control), "");
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));

    }
}

// Whatever else would repaint while redraw is off waits for it too, and is
// shown when it comes back; turning redraw on with nothing changed paints nothing.
TEST_F(History, RedrawOffHoldsEveryRepaintUntilItIsOn) {
    Show();
    int s = AddStyle();
    RegisterPictures(*control, 30);
    for (int i = 0; i < 30; ++i) control->AddMessage("Ola:", Body(i).c_str(), s);
    PumpMessages();
    const int position = ScrollPos();

    SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
    ClearPictureCalls();
    control->ScrollTo(0);
    control->OnKeyDown(VK_NEXT, 0);
    SendMessageA(control->hwnd, WM_TIMER, 0, 0);
    Drag(At(0, 2), At(1, 3));
    EXPECT_TRUE(PictureCalls().empty());
    EXPECT_FALSE(HasUpdateRegion());
    EXPECT_NE(ScrollPos(), position) << "the position itself still follows the keys";
    SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(HasUpdateRegion());
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    EXPECT_NE(ScrollPos(), position) << "nothing was added: the reader stays where the keys took them";

    PumpMessages();
    ClearPictureCalls();
    SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(PictureCalls().empty());
    EXPECT_FALSE(HasUpdateRegion());
}

// A size change while redraw is off makes a new back buffer that nothing
// paints; the window is not painted from it, and redraw on shows the list.
TEST_F(History, SizeChangeWhileRedrawIsOffIsShownWhenItIsOn) {
    Show();
    int s = AddStyle();
    for (int i = 0; i < 20; ++i) control->AddMessage("Ola:", Body(i).c_str(), s);
    PumpMessages();
    SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
    Resize(260, 300);
    control->AddMessage("Ela:", "po zmianie rozmiaru", s);
    InvalidateRect(control->hwnd, nullptr, FALSE);
    UpdateWindow(control->hwnd);
    EXPECT_FALSE(HasUpdateRegion());
    SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(HasUpdateRegion());
    EXPECT_EQ(LayoutProblem(*control), "");
    EXPECT_TRUE(control->IsScrolledToBottom());
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
}

// A host that turned redraw off keeps it off through the batch call; an
// unknown style stops the batch with what came before it added and shown.
TEST_F(History, BatchKeepsTheHostsRedrawStateAndStopsAtAnUnknownStyle) {
    Show();
    int s = AddStyle();
    const ListMsgsMessage three[] = {{"Ola:", "raz", s}, {nullptr, nullptr, s}, {"Ela:", "trzy", s}};
    SendMessageA(control->hwnd, WM_SETREDRAW, FALSE, 0);
    EXPECT_EQ(control->AddMessages(three, 3), 3);
    EXPECT_FALSE(control->RedrawEnabled());
    EXPECT_FALSE(HasUpdateRegion());
    SendMessageA(control->hwnd, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(Msg(1).title, "");
    EXPECT_EQ(Msg(1).body, "");
    EXPECT_EQ(control->AddMessages(nullptr, 5), 0);
    EXPECT_EQ(control->AddMessages(three, 0), 0);
    PumpMessages();

    const ListMsgsMessage broken[] = {{"Ola:", "cztery", s}, {"Ola:", "pięć", s + 7}, {"Ola:", "sześć", s}};
    EXPECT_THROW(control->AddMessages(broken, 3), std::out_of_range);
    ASSERT_EQ(static_cast<int>(control->messages.size()), 4);
    EXPECT_EQ(Msg(3).body, "cztery");
    EXPECT_TRUE(control->RedrawEnabled());
    EXPECT_EQ(StoreProblem(*control), "");
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
}

// The pictures of the messages a drag move or a clear repaints, by picture index.
std::vector<unsigned> PicturesCalled() {
    std::vector<unsigned> pictures;
    for (const PictureCall& call : PictureCalls()) pictures.push_back(call.picture);
    std::sort(pictures.begin(), pictures.end());
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    return pictures;
}

// A drag move repaints the messages whose selection changed and no other,
// and the picture is what a whole repaint gives after every move.
TEST_F(History, DragRepaintsOnlyTheMessagesWhoseSelectionChanged) {
    const int separators[] = {0, 1, 5};
    for (int separator : separators) {
        SCOPED_TRACE(separator);
        Destroy();
        Create(300, 500);
        control->SetSeparator(separator, 0x00FF00FF);
        int s = AddStyle();
        for (int i = 0; i < 12; ++i) {
            std::string name = "e" + std::to_string(i);
            control->RegisterEmoticon(name, RecordingPicture, 100 + i, 1, 14, 12);
            control->AddMessage("Ola:", ("słowo <" + name + "> i jeszcze kilka słów tutaj").c_str(), s);
        }
        control->ScrollTo(0);
        PumpMessages();
        int first = control->FirstMessageReaching(0);
        ASSERT_EQ(first, 0);
        Send(WM_LBUTTONDOWN, At(1, 2));
        struct Move {
            int message, item;
            std::vector<unsigned> repainted;
        };
        const Move moves[] = {
            {1, 4, {101}},        // within the first message
            {3, 2, {101, 102, 103}},  // on over two more
            {3, 5, {103}},        // within the last one
            {2, 2, {102, 103}},   // back by one
            {1, 3, {101, 102}},   // back into the first
        };
        // Without a separator neighbours touch, and the one that touches
        // the changed rows is painted there too.
        const bool apart = separator > 0;
        for (const Move& move : moves) {
            ClearPictureCalls();
            Send(WM_MOUSEMOVE, At(move.message, move.item));
            if (apart) {
                EXPECT_EQ(PicturesCalled(), move.repainted) << "moved to " << move.message << "/" << move.item;
            }
            EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control))
                << "moved to " << move.message << "/" << move.item;
        }
        Send(WM_LBUTTONUP, At(1, 3));
        // Clearing visits and repaints only the selected message.
        ClearPictureCalls();
        Send(WM_LBUTTONDOWN, At(6, 2));
        if (apart) {
            EXPECT_EQ(PicturesCalled(), std::vector<unsigned>{101});
        }
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
        Send(WM_LBUTTONUP, At(6, 2));
    }
}

// A message that may draw outside its box (a negative margin) makes every
// partial repaint a whole one: the picture stays right.
TEST_F(History, DragWithMessagesDrawingOutsideTheirBoxesRepaintsWhole) {
    int s = AddStyle(1, -4, 3);
    for (int i = 0; i < 8; ++i) control->AddMessage("Ola:", "jedno dwa trzy cztery pięć", s);
    control->ScrollTo(0);
    Send(WM_LBUTTONDOWN, At(1, 2));
    Send(WM_MOUSEMOVE, At(2, 3));
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    Send(WM_MOUSEMOVE, At(1, 4));
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    Send(WM_LBUTTONUP, At(1, 4));
}

// The tick copies the back buffer to the window only when it drew an
// animated emoticon in view.
TEST_F(History, TickInvalidatesOnlyWhenAnAnimatedEmoticonIsInView) {
    Show();
    int s = AddStyle();
    control->RegisterEmoticon("still", RecordingPicture, 1, 1, 16, 16);
    control->RegisterEmoticon("moving", RecordingPicture, 2, 4, 16, 16);
    control->AddMessage("Ola:", "<moving> na górze", s);
    for (int i = 0; i < 40; ++i) control->AddMessage("Ola:", "<still> i tekst", s);
    struct Case {
        int position;
        bool invalidated;
    };
    const Case cases[] = {{0, true}, {control->totalHeight, false}};
    for (const Case& c : cases) {
        control->ScrollTo(c.position);
        PumpMessages();
        ASSERT_FALSE(HasUpdateRegion());
        SendMessageA(control->hwnd, WM_TIMER, 0, 0);
        EXPECT_EQ(HasUpdateRegion(), c.invalidated) << "at " << c.position;
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    }
}

// An append below a message taller than the window draws only the rows
// that came in: the tall message's text out of them is not drawn again.
TEST_F(History, AppendDrawsOnlyTheRowsThatCameIn) {
    int s = AddStyle();
    std::string tall;
    for (int line = 0; line < 400; ++line) tall += "linia numer " + std::to_string(line) + "\n";
    control->AddMessage("Ola:", tall.c_str(), s);
    PumpMessages();
    const long long before = cMsgStyle::TextRunsDrawn();
    control->AddMessage("Ela:", "jeszcze jedna krótka", s);
    const long long drawn = cMsgStyle::TextRunsDrawn() - before;
    // The new message's header and words, and what of the one above reaches its rows.
    EXPECT_LT(drawn, 40) << "the tall message was drawn again";
    EXPECT_GT(drawn, 3);
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
}

// A message many screens tall is painted from the rows near the view, not
// walked from its first element: each paint looks at about a screen of
// elements, and draws what a walk over all of them draws.
TEST_F(History, PaintingATallMessageVisitsTheElementsNearTheViewOnly) {
    int s = AddStyle();
    struct Case {
        const char* what;
        std::string line;
    } cases[] = {{"lines", "linia numer {n}\n"},
                 {"wrapped words", "słowo {n} i jeszcze kilka innych słów w długim akapicie "},
                 {"cut words", std::string(70, 'w') + "{n} "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tall;
        for (int n = 0; n < 1500; ++n) {
            std::string line = c.line;
            line.replace(line.find("{n}"), 3, std::to_string(n));
            tall += line;
        }
        control->AddMessage("Ola:", tall.c_str(), s);
        const cMsg& msg = control->messages.back();
        ASSERT_TRUE(msg.itemsInRowOrder) << "its rows stand in order";
        ASSERT_GT(msg.height, 20 * ClientHeight());
        for (int p : {msg.top, msg.top + msg.height / 3, msg.top + msg.height - ClientHeight()}) {
            control->ScrollTo(p);
            const long long before = cMsgStyle::ItemsVisited();
            control->RedrawBackBuffer();
            const long long visited = cMsgStyle::ItemsVisited() - before;
            EXPECT_LT(visited, msg.ItemCount() / 10) << "at " << p;
            EXPECT_GT(visited, 10) << "at " << p;
            const std::vector<DWORD> picture = BackBufferPixels(*control);
            // The same paint with every element walked.
            control->messages.back().itemsInRowOrder = false;
            control->RedrawBackBuffer();
            EXPECT_EQ(picture, BackBufferPixels(*control)) << "at " << p;
            control->messages.back().itemsInRowOrder = true;
        }
    }
}

// Relayout called directly lays out for its width; a later size change of
// the height alone must lay the list out again for the window's width.
TEST_F(History, HeightOnlyResizeAfterADirectRelayoutRestoresTheWindowsWidth) {
    int s = AddStyle();
    for (int i = 0; i < 10; ++i) control->AddMessage("Ola:", "dość długa wiadomość, która się zawija w wąskim oknie", s);
    const int width = ClientWidth();
    ASSERT_TRUE(control->Relayout(width / 2));
    Resize(width, ClientHeight() + 30);
    EXPECT_EQ(LayoutProblem(*control), "");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Msg(i).bodyRect.right, Msg(0).bodyRect.right);
}

// Tops that go backwards (a negative separator) must not mislead the searches:
// they answer what a scan from the start answers.
TEST_F(History, SearchesOverTopsThatGoBackwardsAnswerAsAScan) {
    for (int separator : {-30, -5, 0, 4}) {
        SCOPED_TRACE(separator);
        Destroy();
        Create(300, 400);
        control->SetSeparator(separator, 0);
        int s = AddStyle(1, -8, 2);
        for (int i = 0; i < 25; ++i) control->AddMessage("Ola:", i % 2 ? "krótka" : "dłuższa\nwiadomość\nna trzy", s);
        Resize(280, 400);
        const int n = static_cast<int>(control->messages.size());
        for (int y = -5; y <= control->totalHeight + 5; y += 3) {
            int reaching = n;
            for (int i = 0; i < n; ++i)
                if (Msg(i).top + Msg(i).height >= y) {
                    reaching = i;
                    break;
                }
            int at = -1;
            for (int i = n - 1; i >= 0; --i)
                if (Msg(i).ContainsY(y)) {
                    at = i;
                    break;
                }
            ASSERT_EQ(control->FirstMessageReaching(y), reaching) << "y " << y;
            ASSERT_EQ(control->MessageAt(y), at) << "y " << y;
        }
    }
}

}  // namespace

namespace {

// Words are measured once per font and then taken from what was kept; in
// a font replaced through a setter they are measured anew: every word's
// width is the new font's.
TEST_F(History, WordsKeptForAFontAreMeasuredAgainAfterItIsReplaced) {
    int s = AddStyle();
    const char* const words[] = {"ala", "ma", "kota", "źdźbło"};
    const std::string body = "ala ma kota źdźbło";
    struct Case {
        const char* name;
        int height;
    };
    const Case cases[] = {{"as set up", 0}, {"taller", 24}, {"shorter", 9}, {"taller again", 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.height) {
            LOGFONTA font = BodyLogFont();
            font.lfHeight = c.height;
            Style(s).SetTextFonts(&font, 0);
        }
        const long long before = cMeasurer::CharactersMeasured();
        control->AddMessage("Ola:", body.c_str(), s);
        const long long first = cMeasurer::CharactersMeasured() - before;
        control->AddMessage("Ola:", body.c_str(), s);
        const long long again = cMeasurer::CharactersMeasured() - before - first;
        EXPECT_GE(first, static_cast<long long>(body.size()) - 3) << "the words are measured in the new font";
        EXPECT_EQ(again, 0) << "the same words in the same fonts are not measured again";
        const cMsg& msg = control->messages.back();
        for (const char* word : words) {
            const cMsgItem& item = msg.items[static_cast<size_t>(FindItem(msg, word))];
            SIZE expected = MeasureText(ExpectedBodyFont(Style(s), 0, 0, 0), word);
            EXPECT_EQ(item.cx, expected.cx) << word;
            EXPECT_EQ(item.cy, expected.cy) << word;
        }
    }
}

}  // namespace
