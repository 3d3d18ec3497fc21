// The Parvelle demo's pictures: the icons and the picture function that
// draws emoticons and style icons with them.
#include "DemoPictures.h"

#include <cmath>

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

enum Face { kTongue, kWink, kSurprised, kSad, kSmile, kGrin, kFaceCount };

const int kFaceIds[kFaceCount] = {IDI_TONGUE, IDI_WINK,  IDI_SURPRISED,
                                  IDI_SAD,    IDI_SMILE, IDI_GRIN};
HICON* const kSmallFaces[kFaceCount] = {&iconTongue, &iconWink, &iconSurprised,
                                        &iconSad,    &iconSmile, &iconGrin};

// The images each face's icon holds besides its 16 x 16 one. A face scaled
// with the display is drawn from the smallest that is not smaller, shrunk a
// little rather than blown up; past the largest, the largest is stretched.
constexpr int kLargerSizes[] = {24, 32};
constexpr int kLargerCount = sizeof kLargerSizes / sizeof kLargerSizes[0];

HINSTANCE faceInstance = nullptr;
// Loaded when a scaled face is first drawn: at 96 DPI they are never needed.
HICON largerFaces[kFaceCount][kLargerCount] = {};

HICON LoadFace(HINSTANCE instance, int id, int size) {
    return static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

// The face's image for art drawn `size` pixels wide.
HICON FaceAt(Face face, int size) {
    if (size <= 16) return *kSmallFaces[face];
    int slot = 0;
    while (slot + 1 < kLargerCount && kLargerSizes[slot] < size) ++slot;
    HICON& icon = largerFaces[face][slot];
    if (!icon && faceInstance) icon = LoadFace(faceInstance, kFaceIds[face], kLargerSizes[slot]);
    return icon ? icon : *kSmallFaces[face];
}

void DrawIconAt(HDC dc, HICON icon, int x, int y, int width, int height) {
    DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

void Stretched(HDC dc, const RECT* rect, HICON icon) {
    DrawIconAt(dc, icon, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

} // namespace

void LoadIcons(HINSTANCE instance) {
    faceInstance = instance;
    for (int face = 0; face < kFaceCount; ++face)
        *kSmallFaces[face] = LoadFace(instance, kFaceIds[face], 16);
    iconError = LoadIconA(nullptr, IDI_HAND);
    iconInformation = LoadIconA(nullptr, IDI_ASTERISK);
    iconWarning = LoadIconA(nullptr, IDI_EXCLAMATION);
}

// The system icons are shared and stay.
void FreeIcons() {
    for (int face = 0; face < kFaceCount; ++face) {
        HICON* icon16 = kSmallFaces[face];
        if (*icon16) DestroyIcon(*icon16);
        *icon16 = nullptr;
        for (HICON& icon : largerFaces[face]) {
            if (icon) DestroyIcon(icon);
            icon = nullptr;
        }
    }
    faceInstance = nullptr;
}

void DrawPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    const int left = rect->left;
    const int top = rect->top;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    // The control gives the rectangle in the window's pixels, grown with the
    // display; the pictures' lengths are those of 96 DPI, grown alike, and
    // the faces' art, 16 pixels there, comes from the image of its new size.
    const int size = parvelle::PictureSize(picture);
    auto scaled = [w, size](int length) { return MulDiv(length, w, size); };
    const int art = scaled(16);
    switch (picture) {
    case 0: { // pulsing
        HICON smile = FaceAt(kSmile, art);
        if (frame <= 1)
            DrawIconAt(dc, smile, left + scaled(8), top + scaled(8), scaled(16), scaled(16));
        else if (frame == 2 || frame == 5 || frame == 6)
            DrawIconAt(dc, smile, left + scaled(4), top + scaled(4), scaled(24), scaled(24));
        else
            DrawIconAt(dc, smile, left, top, scaled(32), scaled(32));
        break;
    }
    case 1:
        Stretched(dc, rect, FaceAt(kSad, art));
        break;
    case 2:
        Stretched(dc, rect, FaceAt(frame >= 2 && frame <= 6 ? kWink : kTongue, art));
        break;
    case 3:
        Stretched(dc, rect, FaceAt(kSurprised, art));
        break;
    case 4: // the same at 16 and, as picture 7, at 32 pixels
    case 7:
        Stretched(dc, rect, FaceAt(frame <= 3 ? kWink : kGrin, art));
        break;
    case 5:
        Stretched(dc, rect, FaceAt(kGrin, art));
        break;
    case 6: { // circling
        const double angle = 0.3925 * static_cast<double>(frame);
        const double radius = 8.0 * w / size;
        const int x = left + w / 4 + static_cast<int>(radius * std::cos(angle));
        const int y = top + h / 4 + static_cast<int>(radius * std::sin(angle));
        DrawIconAt(dc, FaceAt(kTongue, art), x, y, art, art);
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
