// Our control configured like the demonstration program: background,
// separator, eight emoticons and five styles with the demo's fonts.
#pragma once

#include "ListMsgs.h"

namespace bench {

// Draws nothing but one pattern fill: the bulk workload's pictures.
void CheapPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);
// Draws a system icon the way the demo draws its face icons (DrawIconEx).
void IconPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);
// Calls of either picture function so far.
unsigned long PictureCalls();

// `picture` draws every emoticon and the icons of styles 0 to 2.
void SetUpLikeDemo(cListMsgs& control, PictureDrawProc picture);

}  // namespace bench
