#include "Measure.h"

namespace {
long long charactersMeasured = 0;
}

long long cMeasurer::CharactersMeasured() { return charactersMeasured; }

cMeasurer::cMeasurer(HDC dc) : dc_(dc), ownsScreenDC_(dc == nullptr) {
    if (ownsScreenDC_) dc_ = GetDC(nullptr);
}

cMeasurer::~cMeasurer() {
    if (original_) SelectObject(dc_, original_);
    if (ownsScreenDC_) ReleaseDC(nullptr, dc_);
}

void cMeasurer::Select(HFONT font) {
    if (font == current_ || !font) return;
    HGDIOBJ previous = SelectObject(dc_, font);
    if (!original_) original_ = previous;
    current_ = font;
}

SIZE cMeasurer::Measure(const char* text, int length) {
    SIZE size = {0, 0};
    charactersMeasured += length;
    GetTextExtentPoint32A(dc_, text, length, &size);
    return size;
}

int cMeasurer::Fit(const char* text, int length, int maxWidth) {
    if (length <= 0 || maxWidth < 0) return 0;
    INT fit = 0;
    SIZE size;
    // Only a prefix can fit: measure growing prefixes rather than the whole
    // rest, so that cutting a long word costs time in proportion to it.
    for (int probe = length < 64 ? length : 64;; probe = probe > length / 2 ? length : 2 * probe) {
        charactersMeasured += probe;
        if (!GetTextExtentExPointA(dc_, text, probe, maxWidth, &fit, nullptr, &size)) fit = 0;
        if (fit < probe || probe == length) break;
    }
    // Widths only grow with the length, so the answer is where the measured
    // width first passes maxWidth; settle it with whole-run measurements.
    int n = fit < 0 ? 0 : (fit > length ? length : fit);
    while (n > 0 && Measure(text, n).cx > maxWidth) --n;
    while (n < length && Measure(text, n + 1).cx <= maxWidth) ++n;
    return n;
}
