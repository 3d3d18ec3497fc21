// Where unread messages begin: the read mark's line and label painted over
// the boundary above its message (no layout room, scaled, high-contrast
// aware, repainted only where it was and is), the mark following its
// message, a message scrolled to the top, middle or bottom of the view, and
// the message at the view's top.
#include <algorithm>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

const COLORREF listBack = 0x00E0E0E0;
const COLORREF separatorColor = 0x0000FF00;

bool contrastOn = false;

// An animated picture that fills its cell, a colour for each frame.
void FillingPicture(HDC dc, RECT* rect, unsigned, unsigned frame) {
    HBRUSH brush = CreateSolidBrush(frame % 2 ? 0x00804020 : 0x00208040);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}
bool ContrastQuery() { return contrastOn; }

// A COLORREF as the DIB's 32-bit pixels hold it.
DWORD Pixel(COLORREF color) { return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color); }

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left > right; }
    void Add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

}  // namespace

class ReadMark : public ControlTest {
protected:
    void SetUp() override {
        contrastOn = false;
        ControlTest::SetUp();
        ShowWindow(parent, SW_SHOWNA);
        control->Parts().platform.SetHighContrastQuery(ContrastQuery);
        control->SetBackgroundColor(listBack);
        control->SetSeparator(3, separatorColor);
        style = AddStyle(1, 3, 3);
        // Not the label text's white, which would hide it from a comparison.
        Style(style).SetBackground(0x00F0F8FF);
        for (int i = 0; i < 16; ++i) {
            std::string body = "wiadomość " + std::to_string(i) + std::string(i % 4, '\n') + " koniec";
            control->AddMessage("Ola:", body.c_str(), style);
        }
        PumpMessages();
    }
    void TearDown() override {
        contrastOn = false;
        ControlTest::TearDown();
    }
    void SetDpi(int dpi) {
        RECT suggested = {0, 0, 300, 400};
        SendMessageA(control->hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        ASSERT_EQ(control->Dpi(), dpi);
    }
    void SetContrast(bool on) {
        contrastOn = on;
        control->OnSettingChange();
        ASSERT_EQ(control->HighContrast(), on);
    }
    int N() const { return static_cast<int>(control->messages.size()); }
    int End() const { return std::max(control->totalHeight - ClientHeight(), 0); }
    std::vector<int> Tops() const {
        std::vector<int> tops = {control->totalHeight};
        for (const cMsg& msg : control->messages) tops.insert(tops.end(), {msg.top, msg.height});
        return tops;
    }
    // The middle row of the separator drawn under message m - 1 (the
    // system's text colour in high contrast), found at x = 0 in a picture
    // without the mark; twice its value, to keep halves.
    int SeparatorMiddle2(const std::vector<DWORD>& picture, int m) {
        const int width = ClientWidth(), p = ScrollPos();
        const DWORD color = Pixel(control->HighContrast() ? GetSysColor(COLOR_WINDOWTEXT) : separatorColor);
        const int from = std::max(Msg(m - 1).top + Msg(m - 1).height - p - 1, 0);
        const int to = std::min(Msg(m).top - p, ClientHeight() - 1);
        int first = -1, last = -1;
        for (int y = from; y <= to; ++y)
            if (picture[static_cast<size_t>(y) * width] == color) {
                if (first < 0) first = y;
                last = y;
            }
        if (first < 0) ADD_FAILURE() << "no separator between " << m - 1 << " and " << m;
        return first + last;
    }

    int style = 0;
};

// The mark's pixels are what a picture with it has and one without it has
// not: a line from the left edge, of the mark's colour, centred on the
// separator it lies over, and at its right end a label of the same colour
// with text in another; the rest of the picture and every top stay.
TEST_F(ReadMark, LineAndLabelOverTheBoundaryAboveTheMessage) {
    struct Case {
        int dpi;
        bool contrast;
        int mark;
    } cases[] = {{96, false, 5}, {96, true, 5}, {144, false, 9}, {144, true, 1}, {96, false, 0}, {120, false, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " contrast " << c.contrast << " mark " << c.mark);
        SetDpi(c.dpi);
        SetContrast(c.contrast);
        control->SetReadMark(-1);
        control->ScrollToMessage(c.mark, 1);
        PumpMessages();
        const std::vector<int> tops = Tops();
        const std::vector<DWORD> without = BackBufferPixels(*control);
        control->SetReadMark(c.mark);
        EXPECT_EQ(control->ReadMark(), c.mark);
        EXPECT_EQ(Tops(), tops) << "the mark took room";
        const std::vector<DWORD> with = BackBufferPixels(*control);
        EXPECT_EQ(with, WholeRepaintPixels(*control)) << "the repaint differs from a whole one";
        ASSERT_EQ(with.size(), without.size());
        const int width = ClientWidth(), height = ClientHeight();

        Box changed;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (with[y * width + x] != without[y * width + x]) changed.Add(x, y);
        ASSERT_FALSE(changed.Empty()) << "no mark drawn";
        EXPECT_EQ(changed.left, 0);
        // The line: the changed rows at the left edge, one colour.
        Box line;
        for (int y = 0; y < height; ++y)
            if (with[y * width] != without[y * width]) line.Add(0, y);
        const DWORD mark = with[line.top * width];
        for (int y = line.top; y <= line.bottom; ++y) EXPECT_EQ(with[y * width], mark) << "row " << y;
        const int thickness = line.bottom - line.top + 1;
        EXPECT_EQ(thickness, std::max(1, MulDiv(2, c.dpi, 96)));
        if (c.contrast)
            EXPECT_EQ(mark, Pixel(GetSysColor(COLOR_HIGHLIGHT)));
        else
            EXPECT_NE(mark, Pixel(GetSysColor(COLOR_HIGHLIGHT)));
        // How far the line reaches: where the label begins.
        const int lineRow = line.top;
        int lineEnd = 0;
        while (lineEnd < width && with[lineRow * width + lineEnd] == mark) ++lineEnd;
        EXPECT_GT(lineEnd, width / 2);
        // The label: what changed right of the line's end, its corners the
        // mark's colour, text in another colour inside it.
        Box label;
        int textPixels = 0;
        const DWORD text = Pixel(c.contrast ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0xFF, 0xFF, 0xFF));
        for (int y = changed.top; y <= changed.bottom; ++y)
            for (int x = lineEnd; x < width; ++x)
                if (with[y * width + x] != without[y * width + x]) {
                    label.Add(x, y);
                }
        ASSERT_FALSE(label.Empty()) << "no label";
        for (int y = label.top; y <= label.bottom; ++y)
            for (int x = label.left; x <= label.right; ++x) textPixels += with[y * width + x] == text;
        EXPECT_GT(textPixels, 0) << "no text in the label";
        EXPECT_LT(label.right, width - 1) << "the label touches the edge";
        EXPECT_GT(label.right - label.left, label.bottom - label.top) << "too narrow for its text";
        for (int x : {label.left, label.right})
            for (int y : {label.top, label.bottom}) EXPECT_EQ(with[y * width + x], mark) << x << "," << y;
        EXPECT_EQ(changed.top, label.top);
        EXPECT_EQ(changed.bottom, label.bottom);
        const int lineMiddle2 = line.top + line.bottom, labelMiddle2 = label.top + label.bottom;
        EXPECT_LE(std::abs(lineMiddle2 - labelMiddle2), 2) << "the line is not across the label's middle";
        if (c.mark > 0) {
            // Centred on the separator under the message before it.
            EXPECT_LE(std::abs(lineMiddle2 - SeparatorMiddle2(without, c.mark)), 1);
        } else {
            // Above the first message: wholly inside the list, from its top.
            EXPECT_EQ(changed.top, Msg(0).top - ScrollPos());
        }
    }
}

// A mark past the last message draws nothing until a message comes there;
// out of range it is kept to -1 .. the number of messages.
TEST_F(ReadMark, RangeAndTheMarkPastTheLastMessage) {
    const int n = N();
    struct Case {
        int given, kept;
    } cases[] = {{-5, -1}, {-1, -1}, {0, 0}, {7, 7}, {n - 1, n - 1}, {n, n}, {n + 3, n}, {INT_MAX, n}, {INT_MIN, -1}};
    for (const Case& c : cases) {
        control->SetReadMark(c.given);
        EXPECT_EQ(control->ReadMark(), c.kept) << c.given;
    }
    control->ScrollToBottom();
    control->SetReadMark(-1);
    const std::vector<DWORD> none = BackBufferPixels(*control);
    control->SetReadMark(n);
    EXPECT_EQ(BackBufferPixels(*control), none) << "a mark with no message under it was drawn";
    control->AddMessage("Ola:", "nowa", style);
    EXPECT_EQ(control->ReadMark(), n);
    const std::vector<DWORD> marked = BackBufferPixels(*control);
    EXPECT_EQ(marked, WholeRepaintPixels(*control));
    control->SetReadMark(-1);
    EXPECT_NE(BackBufferPixels(*control), marked) << "the new message has no mark above it";
}

// Moving the mark repaints its old and new rows alone: the window's update
// region holds every pixel that changed and little else, and the picture is
// what a whole repaint gives.
TEST_F(ReadMark, AMoveRepaintsWhereTheMarkWasAndIs) {
    control->ScrollToMessage(6, 1);
    PumpMessages();
    struct Case {
        int from, to;
    } cases[] = {{-1, 6}, {6, 7}, {7, 5}, {5, -1}, {6, 6}, {-1, N()}};
    const int width = ClientWidth(), height = ClientHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        control->SetReadMark(c.from);
        PumpMessages();
        const std::vector<DWORD> before = BackBufferPixels(*control);
        ValidateRect(control->hwnd, nullptr);
        const unsigned paints = control->Parts().view.PictureChanges();
        control->SetReadMark(c.to);
        const unsigned paintsAfter = control->Parts().view.PictureChanges();
        const std::vector<DWORD> after = BackBufferPixels(*control);
        EXPECT_EQ(after, WholeRepaintPixels(*control));
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        const int kind = GetUpdateRgn(control->hwnd, update, FALSE);
        int changedRows = 0, updatedRows = 0;
        for (int y = 0; y < height; ++y) {
            bool changed = false, updated = false;
            for (int x = 0; x < width; ++x) {
                const bool differs = before[y * width + x] != after[y * width + x];
                const bool inside = kind != NULLREGION && PtInRegion(update, x, y);
                if (differs) EXPECT_TRUE(inside) << "changed but not invalidated: " << x << "," << y;
                changed |= differs;
                updated |= inside;
            }
            changedRows += changed;
            updatedRows += updated;
        }
        DeleteObject(update);
        if (c.from == c.to || (c.from < 0 && c.to >= N())) {
            EXPECT_EQ(kind, NULLREGION) << "nothing moved, yet something was invalidated";
            EXPECT_EQ(paintsAfter, paints) << "nothing moved, yet something was painted";
        } else {
            EXPECT_GT(changedRows, 0);
            // Two marks' rows at most, never the whole view.
            EXPECT_LE(updatedRows, 2 * changedRows + 2);
            EXPECT_LT(updatedRows, height / 2);
        }
    }
}

// Messages stored above the mark carry it along with its message; a mark
// past the last message stays there when they come at the end.
TEST_F(ReadMark, TheMarkFollowsItsMessageOverMessagesStoredAbove) {
    const int n = N();
    struct Case {
        int mark, at, count, expected;
    } cases[] = {{5, 2, 3, 8},        {5, 5, 3, 8},     {5, 6, 3, 5},         {0, 0, 2, 2},
                 {-1, 0, 3, -1},      {n, n, 3, n},     {n, 0, 3, n + 3},     {n - 1, n, 1, n - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark << " at " << c.at << " + " << c.count);
        while (N() > n) control->messages.pop_back();
        control->SetReadMark(c.mark);
        // Stood in for by messages at the end: only the count matters to the mark.
        for (int i = 0; i < c.count; ++i) control->messages.push_back(control->messages.back());
        control->Parts().view.ShiftReadMark(c.at, c.count);
        EXPECT_EQ(control->ReadMark(), c.expected);
    }
    while (N() > n) control->messages.pop_back();
    control->SetReadMark(-1);
}

// 0 puts the message's top at the view's top, 1 its middle at the view's
// middle, 2 its bottom at the view's bottom, all within the list; anything
// invalid leaves the view where it is.
TEST_F(ReadMark, ScrollToMessagePlacesItWithinTheList) {
    const int n = N(), view = ClientHeight();
    ASSERT_GT(control->totalHeight, 2 * view);
    auto clamp = [&](long long position) { return static_cast<int>(std::max<long long>(0, std::min<long long>(position, End()))); };
    struct Case {
        int index, where;
    } cases[] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {n / 2, 0}, {n / 2, 1}, {n / 2, 2},
                 {n - 2, 0}, {n - 1, 0}, {n - 1, 1}, {n - 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " where " << c.where);
        control->ScrollToMessage(n / 3, 0);
        const cMsg& msg = Msg(c.index);
        const long long wanted = c.where == 0   ? msg.top
                                 : c.where == 1 ? msg.top + (msg.height - view) / 2
                                                : static_cast<long long>(msg.top) + msg.height - view;
        control->ScrollToMessage(c.index, c.where);
        EXPECT_EQ(ScrollPos(), clamp(wanted));
        if (wanted >= 0 && wanted <= End()) {
            const int y = msg.top - ScrollPos();
            if (c.where == 0) EXPECT_EQ(y, 0);
            if (c.where == 1) EXPECT_LE(std::abs(2 * y + msg.height - view), 1);
            if (c.where == 2) EXPECT_EQ(y + msg.height, view);
        }
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
    }
    const struct {
        int index, where;
    } invalid[] = {{-1, 0}, {n, 0}, {INT_MAX, 1}, {2, -1}, {2, 3}};
    for (const auto& c : invalid) {
        control->ScrollToMessage(n / 2, 1);
        const int before = ScrollPos();
        control->ScrollToMessage(c.index, c.where);
        EXPECT_EQ(ScrollPos(), before) << c.index << " where " << c.where;
    }
}

// The message at the view's top: the one with a row at the top row, or in a
// gap between two, the one below; -1 with none.
TEST_F(ReadMark, TopMessageAtSeveralPlaces) {
    const int n = N();
    struct Case {
        int message, offset, expected;  // position: message's top + offset
    } cases[] = {{0, 0, 0}, {3, 0, 3}, {3, 1, 3}, {5, -1, 5}, {6, 0, 6}, {8, 0, 8}};
    for (const Case& c : cases) {
        control->ScrollTo(Msg(c.message).top + c.offset);
        ASSERT_EQ(ScrollPos(), Msg(c.message).top + c.offset);
        EXPECT_EQ(control->TopMessage(), c.expected) << c.message << " + " << c.offset;
    }
    // The last row of a message, the gap below it and the next one's top.
    for (int m : {2, 7}) {
        const int bottom = Msg(m).top + Msg(m).height;
        ASSERT_GT(Msg(m + 1).top, bottom) << "no gap between messages";
        control->ScrollTo(bottom - 1);
        EXPECT_EQ(control->TopMessage(), m);
        control->ScrollTo(bottom);
        EXPECT_EQ(control->TopMessage(), m + 1);
        control->ScrollTo(Msg(m + 1).top);
        EXPECT_EQ(control->TopMessage(), m + 1);
    }
    control->ScrollToBottom();
    EXPECT_EQ(control->TopMessage(), control->FirstMessageReaching(ScrollPos() + 1));
    EXPECT_LT(control->TopMessage(), n);
    Destroy();
    Create(300, 400);
    EXPECT_EQ(control->TopMessage(), -1);
    control->SetReadMark(0);
    EXPECT_EQ(control->ReadMark(), 0) << "a mark set before any message waits for the first";
}

// What repaints part of the picture (a selection changed, a message added
// at the end shifting it up) draws the mark over it as a whole repaint does.
TEST_F(ReadMark, PartialRepaintsKeepTheMark) {
    struct Case {
        int mark, first, last;  // mark, messages selected
    } cases[] = {{5, 5, 5}, {5, 4, 4}, {5, 3, 6}, {9, 9, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << " selected " << c.first << ".." << c.last);
        control->ScrollToMessage(c.mark, 1);
        control->SetReadMark(c.mark);
        control->ClearSelection();
        control->RedrawBackBuffer();
        const unsigned paints = control->Parts().view.PictureChanges();
        control->SelectMessages(c.first, c.last);
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
        EXPECT_GT(control->Parts().view.PictureChanges(), paints);
    }
    control->ClearSelection();
    control->ScrollToBottom();
    control->SetReadMark(N() - 1);
    control->AddMessage("Ola:", "jeszcze jedna", style);
    EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control));
}

// The timer draws an animated emoticon's next frame over whatever stands in
// its cell; where the mark lies over it, the mark is drawn again.
TEST_F(ReadMark, AnEmoticonsNextFrameLeavesTheMarkOnTop) {
    const int wide = ClientWidth() - 16;
    control->RegisterEmoticon("szeroka", FillingPicture, 1, 2, wide, 20);
    control->AddMessage("Ola:", "pod spodem\n<szeroka>", style);
    control->AddMessage("Ola:", "nieprzeczytana", style);
    const int m = N() - 1;
    control->ScrollToBottom();
    control->SetReadMark(m);
    // The emoticon's cell meets the mark's rows: what changes with the mark
    // is partly inside the cell.
    control->SetReadMark(-1);
    const std::vector<DWORD> without = BackBufferPixels(*control);
    control->SetReadMark(m);
    const std::vector<DWORD> with = BackBufferPixels(*control);
    const cMsg& above = Msg(m - 1);
    int emoticon = 0;
    while (emoticon < above.ItemCount() - 1 && above.items[emoticon].kind != ItemKind::Emoticon) ++emoticon;
    const cMsgItem& cell = above.items[emoticon];
    ASSERT_EQ(cell.kind, ItemKind::Emoticon);
    const int width = ClientWidth(), p = ScrollPos();
    int inside = 0;
    for (int y = 0; y < ClientHeight(); ++y)
        for (int x = 0; x < width; ++x)
            if (with[y * width + x] != without[y * width + x] && x >= above.bodyRect.left + cell.x &&
                x < above.bodyRect.left + cell.x + cell.cx && y >= above.top - p + above.bodyRect.top + cell.y &&
                y < above.top - p + above.bodyRect.top + cell.y + cell.cy)
                ++inside;
    ASSERT_GT(inside, 0) << "the emoticon does not reach the mark";
    for (int tick = 0; tick < 3; ++tick) {
        control->OnTimer();
        EXPECT_EQ(BackBufferPixels(*control), WholeRepaintPixels(*control)) << "tick " << tick;
    }
}

// A move of the mark paints the few messages under its rows, however long
// the list: counted by the icons drawn, at n and 2n messages, against a
// whole repaint's.
TEST_F(ReadMark, AMovePaintsTheSameFewMessagesInAListTwiceAsLong) {
    Style(style).SetIcon(RecordingPicture, 9);
    auto iconsDrawnByMoves = [&] {
        control->ScrollToMessage(N() / 2, 1);
        control->SetReadMark(-1);
        ClearPictureCalls();
        for (int step = 0; step < 6; ++step) control->SetReadMark(N() / 2 - 2 + step);
        return PictureCalls().size();
    };
    const size_t atN = iconsDrawnByMoves();
    ClearPictureCalls();
    control->RedrawBackBuffer();
    const size_t whole = PictureCalls().size();
    const int n = N();
    for (int i = 0; i < n; ++i) control->AddMessage("Ola:", "jeszcze\njedna", style);
    const size_t at2N = iconsDrawnByMoves();
    EXPECT_GT(atN, 0u);
    EXPECT_LE(at2N, atN + 2) << "at n " << atN << ", at 2n " << at2N;
    // Each of the six moves costs less than half a whole repaint of the view.
    EXPECT_LT(2 * atN, 6 * whole) << "a whole repaint draws " << whole;
}
