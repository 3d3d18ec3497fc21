// The display's scale: sizes a host gives in 96-DPI units (frames, margins,
// gaps, the separator, the icon cell, emoticons, font heights, scrolling
// steps) turned into the device pixels of the list's window.
#pragma once

#include <windows.h>

#include "Limits.h"

struct cDisplayScale {
    static constexpr int baseDpi = 96;
    // Dots per inch of the window: 96 at 100%, 144 at 150%, 192 at 200%.
    int dpi = baseDpi;

    bool IsIdentity() const { return dpi == baseDpi; }
    // The nearest pixel, halves away from zero (so -x scales to -(x
    // scaled)); at 96 DPI the size itself.
    int Pixels(int units) const {
        if (dpi == baseDpi) return units;
        const long long scaled = static_cast<long long>(units) * dpi;
        const long long rounded = (scaled >= 0 ? scaled + baseDpi / 2 : scaled - baseDpi / 2) / baseDpi;
        return ListMsgsLimits::Clamp(rounded, -0x3FFFFFFF, 0x3FFFFFFF);
    }
    // A size kept in its range (ListMsgsLimits::Size), then scaled and
    // kept in it again; the same for a distance.
    int Size(int units) const { return ListMsgsLimits::Size(Pixels(ListMsgsLimits::Size(units))); }
    int Distance(int units) const { return ListMsgsLimits::Distance(Pixels(ListMsgsLimits::Distance(units))); }

    // The DPIs a window can have; anything else is taken as the nearest.
    static int ValidDpi(int dpi) { return dpi < 24 ? 24 : dpi > 2400 ? 2400 : dpi; }
};
