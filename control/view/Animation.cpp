// Emoticon animation: a message redraws its animated emoticons in a frame
// the timer chose, and an emoticon draws that frame.
#include <algorithm>

#include "platform/Display.h"
#include "platform/Gdi.h"
#include "Msg.h"
#include "MsgStyle.h"
#include "view/FindPaint.h"
#include "view/PaintDoors.h"

int cMsg::AnimateEmoticons(HDC dc, const RECT& clientRect, int yOffset) {
    RECT drawn = {0, 0, 0, 0};
    return AnimateEmoticons(dc, clientRect, yOffset, drawn);
}

// Draws whatever the client rectangle, which is ignored, and adds each cell to `drawn` without
// emptying it first: the caller sets its starting value.
int cMsg::AnimateEmoticons(HDC dc, const RECT&, int yOffset, RECT& drawn) {
    if (!hasEmoticons) return 0;
    cMsgStyle* msgStyle = StyleOf(owner, style);
    int originX = bodyRect.left;
    int originY = bodyRect.top + yOffset;
    const unsigned paint = PictureChangesOf(owner);
    // Drawing can call the host, which may change the picture; the loop then stops, as what it was
    // drawing is out of date.
    for (int i = 0; i < ItemCount() && PictureChangesOf(owner) == paint; ++i) {
        const cMsgItem& item = items[i];
        if (item.kind != ItemKind::Emoticon || !item.emoticon || item.emoticon->frameCount <= 1) continue;
        const int y = originY + item.y;
        const cDisplay::Colors colors = ColorsOf(owner, msgStyle);
        // Selected only where a stretch of characters reaches its tag.
        int from = 0, to = 0;
        const bool selected = SelectedPart(i, from, to);
        // Selection wins over a find match, both in the back colour here and in the outline below.
        COLORREF back = selected ? colors.selectionBack : findpaint::EmoticonBack(*this, i, colors);
        const int x = originX + item.x;
        const SIZE size = DisplayOf(owner).EmoticonPixels(*item.emoticon);
        item.emoticon->Draw(dc, x, y, size, AnimationTickOf(owner), back);
        RECT cell = {x, y, x + size.cx, y + size.cy};
        // The outline comes after Draw, which fills the whole cell and would cover it.
        if (!selected && PictureChangesOf(owner) == paint)
            findpaint::OutlineEmoticon(dc, *this, i, cell, colors, msgStyle->Scale());
        UnionRect(&drawn, &drawn, &cell);
    }
    return 0;
}

// Takes the emoticon's own width and height, where AnimateEmoticons passes the size the display
// gives.
int cEmoticon::Draw(HDC dc, int x, int y, unsigned tick, COLORREF backColor) {
    return Draw(dc, x, y, {ListMsgsLimits::Size(width), ListMsgsLimits::Size(height)}, tick, backColor);
}

int cEmoticon::Draw(HDC dc, int x, int y, SIZE size, unsigned tick, COLORREF backColor) {
    if (frameCount <= 1) return 0;
    // The test above also keeps a zero count from this division. With 4 frames, tick 7 shows frame
    // 3 and tick 8 starts again at 0.
    currentFrame = tick % frameCount;
    RECT cell = {x, y, x + size.cx, y + size.cy};
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(backColor));
    // Wipes the frame drawn before; without a drawProc the cell stays in the back colour.
    FillRect(dc, &cell, brush);
    if (drawProc) drawProc(dc, &cell, static_cast<unsigned>(pictureIndex), currentFrame);
    return 0;
}
