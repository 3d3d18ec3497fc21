// The Parvelle demo's pictures: the icons and the picture function that
// draws emoticons and style icons with them.
#include "DemoPictures.h"

#include <cmath>
#include <initializer_list>

#include "DemoContent.h"
#include "resource.h"

HICON iconTongue = nullptr;
HICON iconWink = nullptr;
HICON iconSurprised = nullptr;
HICON iconSad = nullptr;
HICON iconSmile = nullptr;
HICON iconGrin = nullptr;
HICON iconError = nullptr;
HICON iconInformation = nullptr;
HICON iconWarning = nullptr;

namespace {

HICON LoadFace(HINSTANCE instance, int id) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
}

void DrawIconAt(HDC dc, HICON icon, int x, int y, int width, int height) {
    DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

void Stretched(HDC dc, const RECT* rect, HICON icon) {
    DrawIconAt(dc, icon, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

} // namespace

void LoadIcons(HINSTANCE instance) {
    iconTongue = LoadFace(instance, IDI_TONGUE);
    iconWink = LoadFace(instance, IDI_WINK);
    iconSurprised = LoadFace(instance, IDI_SURPRISED);
    iconSad = LoadFace(instance, IDI_SAD);
    iconSmile = LoadFace(instance, IDI_SMILE);
    iconGrin = LoadFace(instance, IDI_GRIN);
    iconError = LoadIconA(nullptr, IDI_HAND);
    iconInformation = LoadIconA(nullptr, IDI_ASTERISK);
    iconWarning = LoadIconA(nullptr, IDI_EXCLAMATION);
}

// The system icons are shared and stay.
void FreeIcons() {
    for (HICON* icon : {&iconTongue, &iconWink, &iconSurprised, &iconSad, &iconSmile, &iconGrin}) {
        if (*icon) DestroyIcon(*icon);
        *icon = nullptr;
    }
}

void DrawPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    const int left = rect->left;
    const int top = rect->top;
    switch (picture) {
    case 0: // pulsing
        if (frame <= 1)
            DrawIconAt(dc, iconSmile, left + 8, top + 8, 16, 16);
        else if (frame == 2 || frame == 5 || frame == 6)
            DrawIconAt(dc, iconSmile, left + 4, top + 4, 24, 24);
        else
            DrawIconAt(dc, iconSmile, left, top, 32, 32);
        break;
    case 1:
        Stretched(dc, rect, iconSad);
        break;
    case 2:
        Stretched(dc, rect, frame >= 2 && frame <= 6 ? iconWink : iconTongue);
        break;
    case 3:
        Stretched(dc, rect, iconSurprised);
        break;
    case 4:
        Stretched(dc, rect, frame <= 3 ? iconWink : iconGrin);
        break;
    case 5:
        Stretched(dc, rect, iconGrin);
        break;
    case 6: { // circling
        const int w = rect->right - rect->left;
        const int h = rect->bottom - rect->top;
        const double angle = 0.3925 * static_cast<double>(frame);
        const int x = left + w / 4 + static_cast<int>(8.0 * std::cos(angle));
        const int y = top + h / 4 + static_cast<int>(8.0 * std::sin(angle));
        DrawIconAt(dc, iconTongue, x, y, 16, 16);
        break;
    }
    case parvelle::kPictureError:
        Stretched(dc, rect, iconError);
        break;
    case parvelle::kPictureInformation:
        Stretched(dc, rect, iconInformation);
        break;
    case parvelle::kPictureWarning:
        Stretched(dc, rect, iconWarning);
        break;
    default:
        break;
    }
}
