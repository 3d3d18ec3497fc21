#include "DemoSetup.h"

#include "DemoContent.h"

namespace bench {
namespace {

unsigned long pictureCalls = 0;

HICON SystemIcon(unsigned picture, unsigned frame) {
    // Shared system icons: drawing them creates no GDI object of our own.
    static const HICON icons[] = {
        LoadIconA(nullptr, IDI_APPLICATION), LoadIconA(nullptr, IDI_HAND),
        LoadIconA(nullptr, IDI_QUESTION),    LoadIconA(nullptr, IDI_EXCLAMATION),
        LoadIconA(nullptr, IDI_ASTERISK),    LoadIconA(nullptr, IDI_WINLOGO),
    };
    if (picture == parvelle::kPictureError) return icons[1];
    if (picture == parvelle::kPictureInformation) return icons[4];
    if (picture == parvelle::kPictureWarning) return icons[3];
    return icons[(picture + frame) % (sizeof icons / sizeof icons[0])];
}

}  // namespace

void CheapPicture(HDC dc, RECT* rect, unsigned, unsigned frame) {
    ++pictureCalls;
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
           frame % 2 ? BLACKNESS : WHITENESS);
}

void IconPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    ++pictureCalls;
    DrawIconEx(dc, rect->left, rect->top, SystemIcon(picture, frame), rect->right - rect->left,
               rect->bottom - rect->top, 0, nullptr, DI_NORMAL);
}

unsigned long PictureCalls() { return pictureCalls; }

}  // namespace bench
