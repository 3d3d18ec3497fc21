// The demo's pictures: its face icons (resources of Demo.rc) and the picture
// function the control calls for emoticons and style icons. Shared with the
// benchmark, which draws the same pictures.
#pragma once

#include <windows.h>

// Filled by LoadIcons; DrawPicture draws with them.
extern HICON iconTongue;
extern HICON iconWink;
extern HICON iconSurprised;
extern HICON iconSad;
extern HICON iconSmile;
extern HICON iconGrin;
extern HICON iconError;
extern HICON iconInformation;
extern HICON iconWarning;

// The face icons from the resources of `instance` (Demo.rc), the style icons
// from the system's.
void LoadIcons(HINSTANCE instance);
void FreeIcons();
void DrawPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);
