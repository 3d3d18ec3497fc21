// Emoticon animation: the timer tick's counter, the frames it draws, what it
// leaves alone and the background it redraws on.
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

const COLORREF marker = 0x00123456;  // never painted by the control
// Ground colour expected under an animated picture. Comparing a whole cell with it works because
// RecordingPicture leaves the pixels as it found them.
const COLORREF styleBack = 0x00E0F0F0;

// The frames drawn for `picture` among the recorded calls.
std::vector<unsigned> FramesOf(unsigned picture) {
    // One entry per drawing, in call order, so a picture shown twice gives two entries per pass.
    std::vector<unsigned> frames;
    for (const PictureCall& call : PictureCalls())
        if (call.picture == picture) frames.push_back(call.frame);
    return frames;
}

}  // namespace

// Ticks are sent as messages instead of waiting for a real timer, and results are read from three
// places: the recorded picture calls, the emoticon entry's currentFrame and the pixels of the back
// buffer.
class Animation : public ControlTest {
protected:
    int AddAnimationStyle() {
        int s = AddStyle();
        Style(s).SetBackground(styleBack);
        return s;
    }
    // SendMessageA returns only after the window procedure has handled the tick, so its effects
    // can be checked on the next line.
    void Tick(WPARAM timer = 0) { SendMessageA(control->hwnd, WM_TIMER, timer, 0); }
    // The first emoticon item of message m showing `name`.
    int EmoticonItem(int m, const std::string& name) {
        const cEmoticon* entry = control->FindEmoticon(name);
        for (int i = 0; i < Msg(m).ItemCount(); ++i)
            if (Msg(m).items[i].kind == ItemKind::Emoticon && Msg(m).items[i].emoticon == entry)
                return i;
        return -1;
    }
    // The emoticon's cell in the back buffer.
    RECT Cell(int m, int item) {
        // Message tops count from the start of the whole list, so the scroll position is
        // subtracted. With top 500, scroll position 480, body top 5 and item y 3, the cell starts
        // at y = 28.
        const cMsg& msg = Msg(m);
        const cMsgItem& it = msg.items[item];
        int x = msg.bodyRect.left + it.x;
        int y = msg.top - ScrollPos() + msg.bodyRect.top + it.y;
        return {x, y, x + it.emoticon->width, y + it.emoticon->height};
    }
    // Writes to the back buffer only, not the window; right and bottom are exclusive, as in any
    // RECT.
    void Mark(const RECT& cell) {
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) SetPixel(control->Parts().view.BackBufferDC(), x, y, marker);
    }
    bool AllColor(const RECT& cell, COLORREF color) const {
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (BackPixel(x, y) != color) return false;
        return true;
    }
};

TEST_F(Animation, TicksStepEveryCopyThroughTheFrames) {
    struct Case {
        int frames;
        std::vector<unsigned> expected;  // at the first ticks
    };
    // The frame is the counter modulo the frame count. Starting from 1, the first tick makes the
    // counter 2; with 7 frames the sixth tick makes it 7, which gives frame 0, and with 16 frames
    // that happens at the fifteenth tick.
    const Case cases[] = {
        {7, {2, 3, 4, 5, 6, 0, 1, 2}},
        {16, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // A new control for each case, so that "anim" has this case's frame count and the message
        // added below has index 0.
        Destroy();
        Create(300, 400);
        control->RegisterEmoticon("anim", RecordingPicture, 5, c.frames, 19, 17);
        ClearPictureCalls();
        control->AddMessage("Ala:", "<anim> dwa razy <anim>", AddAnimationStyle());
        // Until the first tick the painting shows frame 0.
        EXPECT_EQ(FramesOf(5), std::vector<unsigned>({0, 0}));
        const int first = EmoticonItem(0, "anim");
        int second = -1;
        // There is no break: the last emoticon found is kept, which with two in the message is the
        // second copy.
        for (int i = first + 1; i < Msg(0).ItemCount(); ++i)
            if (Msg(0).items[i].kind == ItemKind::Emoticon) second = i;
        ASSERT_GT(second, first);
        const cEmoticon& entry = *control->FindEmoticon("anim");
        // Fixes the starting point, whatever the counter was after creation.
        control->animationTick = 1;
        for (unsigned expected : c.expected) {
            ClearPictureCalls();
            Tick();
            // An ASSERT, because the loop below indexes both recorded calls; they must come in
            // item order.
            ASSERT_EQ(PictureCalls().size(), 2u);
            EXPECT_EQ(FramesOf(5), std::vector<unsigned>({expected, expected}));
            EXPECT_EQ(entry.currentFrame, expected);
            for (int k = 0; k < 2; ++k) {
                const RECT cell = Cell(0, k == 0 ? first : second);
                const RECT& drawn = PictureCalls()[k].rect;
                EXPECT_TRUE(EqualRect(&drawn, &cell)) << "copy " << k;
            }
        }
    }
}

TEST_F(Animation, TickRedrawsOnlyAnimatedCellsOnTheirBackground) {
    control->RegisterEmoticon("still", RecordingPicture, 1, 1, 16, 16);
    control->RegisterEmoticon("moving", RecordingPicture, 2, 3, 16, 16);
    control->AddMessage("Ala:", "<still> i <moving>", AddAnimationStyle());
    const RECT still = Cell(0, EmoticonItem(0, "still"));
    const RECT moving = Cell(0, EmoticonItem(0, "moving"));
    ShowWindow(parent, SW_SHOWNA);
    // Pending paints must be handled before the marks go in, or a late repaint could cover them.
    PumpMessages();
    Mark(still);
    Mark(moving);
    // One pixel outside both cells stands for the rest of the back buffer.
    Mark({0, 0, 1, 1});
    // Empties the update region, so that whatever GetUpdateRect reports below comes from the
    // ticks.
    ValidateRect(control->hwnd, nullptr);
    ClearPictureCalls();
    for (int i = 0; i < 20; ++i) Tick();
    RECT update = {};
    const RECT client = {0, 0, ClientWidth(), ClientHeight()};
    EXPECT_TRUE(GetUpdateRect(control->hwnd, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &client)) << "the whole window is invalidated";
    EXPECT_EQ(BackPixel(0, 0), marker) << "nothing but the animated cells is redrawn";
    EXPECT_TRUE(FramesOf(1).empty()) << "a still picture is never redrawn by a tick";
    EXPECT_EQ(FramesOf(2).size(), 20u);
    EXPECT_EQ(control->FindEmoticon("still")->currentFrame, 0u);
    EXPECT_TRUE(AllColor(still, marker));
    EXPECT_TRUE(AllColor(moving, styleBack));
}

TEST_F(Animation, SelectedEmoticonIsRedrawnOnTheSelectionColour) {
    control->RegisterEmoticon("moving", RecordingPicture, 2, 3, 16, 16);
    int s = AddAnimationStyle();
    control->AddMessage("Ala:", "tu <moving> tam", s);
    cMsg& msg = Msg(0);
    const int item = EmoticonItem(0, "moving");
    const RECT cell = Cell(0, item);
    struct Case {
        int first, last;
        COLORREF back;
    };
    const COLORREF selected = Style(s).selectionBackColor;
    // Both ends of the range are inclusive, and -1 at either end means nothing is selected. {-1,
    // item} matters most: a bare first <= item <= last test would take it for selected.
    const Case cases[] = {
        {item, item, selected},     {0, msg.ItemCount() - 1, selected},
        {item + 1, item + 2, styleBack}, {-1, item, styleBack},
        {item, -1, styleBack},      {-1, -1, styleBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        msg.selFirst = c.first;
        msg.selLast = c.last;
        Mark(cell);  // the selection changed without a repaint: the tick alone shows it
        Tick();
        EXPECT_TRUE(AllColor(cell, c.back));
    }
}

TEST_F(Animation, CounterWrapsToOneAfterItsLastValue) {
    control->RegisterEmoticon("anim", RecordingPicture, 5, 7, 16, 16);
    control->AddMessage("Ala:", "<anim>", AddAnimationStyle());
    struct Case {
        unsigned before, after;
    };
    // The last value is 0xFFFFFFF0, after which the counter restarts at 1, not 0; a value already
    // beyond it restarts too. With 7 frames, 0xFFFFFFF0 gives frame 2 and the restart gives frame
    // 1.
    const Case cases[] = {
        {1, 2}, {0xFFFFFFEFu, 0xFFFFFFF0u}, {0xFFFFFFF0u, 1}, {0xFFFFFFFEu, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        control->animationTick = c.before;
        ClearPictureCalls();
        Tick(1234);  // any timer identifier ticks
        EXPECT_EQ(control->animationTick, c.after);
        EXPECT_EQ(FramesOf(5), std::vector<unsigned>({c.after % 7}));
    }
}

TEST_F(Animation, EmoticonOutOfViewKeepsItsFrame) {
    control->RegisterEmoticon("anim", RecordingPicture, 5, 7, 16, 16);
    int s = AddAnimationStyle();
    control->AddMessage("Ala:", "<anim>", s);
    // Two ticks take the counter from 1 to 3, hence frame 3 of 7.
    control->animationTick = 1;
    Tick();
    Tick();
    ASSERT_EQ(control->FindEmoticon("anim")->currentFrame, 3u);
    // Adding scrolls to the end, far from the first message.
    for (int i = 0; i < 30; ++i) control->AddMessage("Ola:", "bez obrazków", s);
    // Without this the checks below would prove nothing, since a visible emoticon is meant to
    // step.
    ASSERT_FALSE(Msg(0).IntersectsBand(ScrollPos(), ClientHeight()));
    ClearPictureCalls();
    // Ten steps in view would have led to counter 13 and frame 6, so a kept frame 3 cannot be
    // mistaken for a stepped one.
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_TRUE(PictureCalls().empty());
    EXPECT_EQ(control->FindEmoticon("anim")->currentFrame, 3u);
    // Back in view, the repaint shows the frame it kept.
    ClearPictureCalls();
    control->ScrollTo(0);
    EXPECT_EQ(FramesOf(5), std::vector<unsigned>({3}));
}
