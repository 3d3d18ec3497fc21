// Emoticon animation: every timer tick redraws the animated emoticons of the
// visible messages in the back buffer.
#include "Gdi.h"
#include "ListMsgs.h"

void cListMsgs::OnTimer() {
    ++animationTick;
    // Restarts at 1 shortly before the unsigned counter would wrap to 0.
    if (animationTick > 0xFFFFFFF0u) animationTick = 1;
    if (!hwnd || !backBuffer) return;

    RECT client;
    GetClientRect(hwnd, &client);
    int p = ScrollPosition();
    int bandHeight = client.bottom - client.top;
    int n = static_cast<int>(messages.size());
    // Only a complete layout lets the walk start at the first visible message and stop below the
    // band. Until then it starts at 0 and tests each message with IntersectsBand.
    int first = layoutComplete ? FirstMessageReaching(p) : 0;
    for (int i = first; i < n; ++i) {
        cMsg& msg = messages[i];
        if (layoutComplete && msg.top > p + bandHeight) break;
        if (msg.IntersectsBand(p, bandHeight)) msg.AnimateEmoticons(backBufferDC, client, msg.top - p);
    }
    // Only marks the window for repainting, without erasing its background.
    InvalidateRect(hwnd, nullptr, FALSE);
}

int cMsg::AnimateEmoticons(HDC dc, const RECT&, int yOffset) {
    cMsgStyle* msgStyle = owner->GetStyle(static_cast<unsigned>(style));
    int originX = bodyRect.left;
    int originY = bodyRect.top + yOffset;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        const cMsgItem& item = items[i];
        if (item.kind != ItemKind::Emoticon || !item.emoticon) continue;
        // Draw fills the whole cell, so the colour must match the selection state or a selected
        // emoticon would lose its highlight.
        COLORREF back = IsSelected(i) ? msgStyle->selectionBackColor : msgStyle->backgroundColor;
        item.emoticon->Draw(dc, originX + item.x, originY + item.y, owner->animationTick, back);
    }
    return 0;
}

int cEmoticon::Draw(HDC dc, int x, int y, unsigned tick, COLORREF backColor) {
    // Still pictures need no redraw, and this also keeps a frameCount of 0 out of the modulo
    // below. With 4 frames, tick 10 shows frame 2.
    if (frameCount <= 1) return 0;
    currentFrame = tick % frameCount;
    RECT cell = {x, y, x + width, y + height};
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(backColor));
    FillRect(dc, &cell, brush);
    if (drawProc) drawProc(dc, &cell, static_cast<unsigned>(pictureIndex), currentFrame);
    return 0;
}
