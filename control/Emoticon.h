// Emoticon registry entries and the host's picture-drawing hook.
#pragma once

#include <windows.h>

// Draws frame `frame` of picture `picture` into `rect` on `dc`.
typedef void (*PictureDrawProc)(HDC dc, RECT* rect, unsigned picture, unsigned frame);

class cEmoticon {
public:
    int width = 0;
    int height = 0;
    int pictureIndex = 0;
    unsigned frameCount = 1;   // 1: a still picture; 0 is stored as 1
    unsigned currentFrame = 0; // frame last chosen by the animation
    PictureDrawProc drawProc = nullptr;

    cEmoticon() = default;
    cEmoticon(PictureDrawProc proc, int picture, int frames, int w, int h);

    // Redraws the frame that `tick` selects at (x, y) on `backColor`; still
    // pictures are left alone.
    int Draw(HDC dc, int x, int y, unsigned tick, COLORREF backColor);
    // The same into a cell of `size` (the emoticon's size at the list's scale).
    int Draw(HDC dc, int x, int y, SIZE size, unsigned tick, COLORREF backColor);
};
