/*
 * Wraps the demo's icon loading and drawing for the benchmark and counts each DemoPicture call in
 * a running total that is never reset, so callers take differences.
 */
#include "DemoSetup.h"

#include <initializer_list>

#include "DemoPictures.h"

namespace bench {
namespace {

unsigned long pictureCalls = 0;

}  // namespace

bool LoadDemoPictures() {
    LoadIcons(GetModuleHandleA(nullptr));
    // One null icon is enough for false; nothing already loaded is released here.
    for (HICON icon : {iconTongue, iconWink, iconSurprised, iconSad, iconSmile, iconGrin, iconError,
                       iconInformation, iconWarning})
        if (!icon) return false;
    return true;
}

void FreeDemoPictures() { FreeIcons(); }

void DemoPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame) {
    ++pictureCalls;
    DrawPicture(dc, rect, picture, frame);
}

unsigned long PictureCalls() { return pictureCalls; }

}  // namespace bench
