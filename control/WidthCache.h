// Sizes of short runs already measured in one of the control's fonts. A
// chat log repeats its words all the time, and a history of thousands of
// messages spends most of its building time measuring them; GDI gives the
// same size for the same bytes in the same font every time, so a size found
// here is the one a measurement would give. The control clears it whenever
// a font of its own may have gone (a handle can be reused for another font).
#pragma once

#include <windows.h>

#include <memory>

class cWidthCache {
public:
    // Runs longer than this are measured every time.
    static const int longestRun = 24;

    // True, with `size`, when the run was stored for `font`.
    bool Find(HFONT font, const char* text, int length, SIZE& size) const;
    void Store(HFONT font, const char* text, int length, SIZE size);
    void Clear();

private:
    struct Entry {
        HFONT font = nullptr;
        unsigned hash = 0;
        unsigned char length = 0;
        char text[longestRun];
        SIZE size = {0, 0};
    };
    // A fixed table, each run in one slot by its hash: a newer run takes
    // the slot of an older one.
    static const unsigned slotCount = 2048;
    static unsigned Hash(HFONT font, const char* text, int length);
    std::unique_ptr<Entry[]> slots_;
};
