/*
 * Makes and deletes GDI objects and memory DCs while keeping one count of those alive. Each
 * creator passes its handle through Counted, which skips a failed, null one; the two delete
 * functions take one off only when the system confirms the deletion. What is made here must be
 * deleted here, or the count drifts.
 */
#include "platform/Gdi.h"

namespace gdi {
namespace {
long liveObjects = 0;

template <typename Handle>
Handle Counted(Handle handle) {
    if (handle) ++liveObjects;
    return handle;
}
}  // namespace

HFONT MakeFont(const LOGFONTA& font) { return Counted(CreateFontIndirectA(&font)); }
HFONT MakeFont(const LOGFONTW& font) { return Counted(CreateFontIndirectW(&font)); }
HBRUSH MakeBrush(COLORREF color) { return Counted(CreateSolidBrush(color)); }
HPEN MakePen(int style, int width, COLORREF color) { return Counted(CreatePen(style, width, color)); }
HPEN MakeRecolouredPen(HPEN pen, COLORREF color) {
    LOGPEN look = {};
    if (!pen || GetObjectA(pen, sizeof look, &look) != sizeof look) return nullptr;
    // A LOGPEN holds its width in x alone; y is unused.
    return MakePen(static_cast<int>(look.lopnStyle), look.lopnWidth.x, color);
}
HBITMAP MakeBitmap(HDC compatible, int width, int height) {
    return Counted(CreateCompatibleBitmap(compatible, width, height));
}
HDC MakeMemoryDC(HDC compatible) { return Counted(CreateCompatibleDC(compatible)); }

void Delete(HGDIOBJ object) {
    if (object && DeleteObject(object)) --liveObjects;
}

void DeleteMemoryDC(HDC dc) {
    if (dc && DeleteDC(dc)) --liveObjects;
}

long LiveCount() { return liveObjects; }

}  // namespace gdi
