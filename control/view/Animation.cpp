// Emoticon animation: every timer tick redraws the animated emoticons of the
// visible messages in the back buffer.
#include <algorithm>

#include "platform/Display.h"
#include "platform/Gdi.h"
#include "ListMsgs.h"
#include "view/PaintDoors.h"

void cListMsgs::OnTimer() {
    ++animationTick;
    if (animationTick > 0xFFFFFFF0u) animationTick = 1;
    if (hwnd && internal.layoutFailed) {
        RECT client;
        GetClientRect(hwnd, &client);
        OnSize(client.right, client.bottom);
        InvalidateView(true);
    }
    if (!hwnd || !backBuffer || internal.redrawOff) return;

    RECT client;
    GetClientRect(hwnd, &client);
    int p = ScrollPosition();
    int bandHeight = std::min<int>(client.bottom - client.top, internal.backBufferHeight);
    const unsigned paint = internal.pictureChanges;
    int first = internal.layoutComplete ? FirstMessageReaching(p) : 0;
    // Nothing is copied to the window when no animated emoticon is in view.
    RECT drawn = {0, 0, 0, 0};
    // The host's pictures may change the list: stop there, its own repaint
    // shows the new state.
    for (int i = first; i < static_cast<int>(messages.size()) && internal.pictureChanges == paint; ++i) {
        cMsg& msg = messages[i];
        if (internal.layoutComplete && msg.top > p + bandHeight) break;
        if (msg.IntersectsBand(p, bandHeight)) msg.AnimateEmoticons(internal.backBufferDC, client, msg.top - p, drawn);
    }
    if (internal.pictureChanges != paint) {
        InvalidateView(false);
    } else if (!IsRectEmpty(&drawn)) {
        RECT view = {0, 0, internal.backBufferWidth, internal.backBufferHeight};
        if (IntersectRect(&drawn, &drawn, &view)) InvalidateView(false);
    }
}

int cMsg::AnimateEmoticons(HDC dc, const RECT& clientRect, int yOffset) {
    RECT drawn = {0, 0, 0, 0};
    return AnimateEmoticons(dc, clientRect, yOffset, drawn);
}

int cMsg::AnimateEmoticons(HDC dc, const RECT&, int yOffset, RECT& drawn) {
    if (!hasEmoticons) return 0;
    cMsgStyle* msgStyle = StyleOf(owner, style);
    int originX = bodyRect.left;
    int originY = bodyRect.top + yOffset;
    const unsigned paint = PictureChangesOf(owner);
    for (int i = 0; i < ItemCount() && PictureChangesOf(owner) == paint; ++i) {
        const cMsgItem& item = items[i];
        if (item.kind != ItemKind::Emoticon || !item.emoticon || item.emoticon->frameCount <= 1) continue;
        const int y = originY + item.y;
        const cDisplay::Colors colors = ColorsOf(owner, msgStyle);
        COLORREF back = IsSelected(i) ? colors.selectionBack : colors.background;
        const int x = originX + item.x;
        const SIZE size = DisplayOf(owner).EmoticonPixels(*item.emoticon);
        item.emoticon->Draw(dc, x, y, size, AnimationTickOf(owner), back);
        RECT cell = {x, y, x + size.cx, y + size.cy};
        UnionRect(&drawn, &drawn, &cell);
    }
    return 0;
}

int cEmoticon::Draw(HDC dc, int x, int y, unsigned tick, COLORREF backColor) {
    return Draw(dc, x, y, {ListMsgsLimits::Size(width), ListMsgsLimits::Size(height)}, tick, backColor);
}

int cEmoticon::Draw(HDC dc, int x, int y, SIZE size, unsigned tick, COLORREF backColor) {
    if (frameCount <= 1) return 0;
    currentFrame = tick % frameCount;
    RECT cell = {x, y, x + size.cx, y + size.cy};
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(backColor));
    FillRect(dc, &cell, brush);
    if (drawProc) drawProc(dc, &cell, static_cast<unsigned>(pictureIndex), currentFrame);
    return 0;
}
