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
    // A fixed table: each run has a set of four slots by its hash, and a
    // newer run takes the slot the set filled longest ago. One slot a run
    // made the words of one message evict each other now and then, by
    // chance of the fonts' handles.
    static const unsigned slotCount = 2048;
    static const unsigned ways = 4;
    static const unsigned setCount = slotCount / ways;
    static unsigned Hash(HFONT font, const char* text, int length);
    const Entry* Lookup(unsigned hash, HFONT font, const char* text, int length) const;
    std::unique_ptr<Entry[]> slots_;
    std::unique_ptr<unsigned char[]> nextVictim_;
};
