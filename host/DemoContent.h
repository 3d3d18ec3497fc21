// What the Parvelle demo shows, shared with the benchmark: the three fonts,
// the emoticons, the five styles and the 25 sample messages, and the set-up
// of a control with them.
#pragma once

#include <windows.h>

#include "ListMsgs.h"

namespace parvelle {

// Picture numbers of the icons of styles 0 to 2; the emoticons use 0 to 7.
constexpr unsigned kPictureError = 100;
constexpr unsigned kPictureInformation = 101;
constexpr unsigned kPictureWarning = 102;

// The width of a picture at 96 DPI (its emoticon's; 16, the style icons'):
// against the rectangle the control gives, the display's scale.
int PictureSize(unsigned picture);

// Tahoma 15 bold for titles, 10 for times, 13 for bodies.
LOGFONTA TitleFont();
LOGFONTA TimeFont();
LOGFONTA BodyFont();

// The eight emoticons, each drawn by `picture`.
void RegisterEmoticons(cListMsgs& list, PictureDrawProc picture);
// Styles 0 error, 1 information, 2 warning, 3 and 4 the two chatting people;
// `picture` draws the icons of styles 0 to 2.
void AddStyles(cListMsgs& list, PictureDrawProc picture);
// Background, separator, back buffer, `link` as the link callback, then the
// emoticons and the styles: everything but the messages.
void ConfigureControl(cListMsgs& list, PictureDrawProc picture, LinkClickProc link);
// The 25 sample messages, each showing off a feature of the markup.
void AddSamples(cListMsgs& list);
// The demo's set-up at WM_CREATE: ConfigureControl, then AddSamples.
void SetUpLikeDemo(cListMsgs& list, PictureDrawProc picture, LinkClickProc link);

} // namespace parvelle
