// The ranges the control keeps every size in, so that no sum of positions
// and sizes overflows an int.
#pragma once

struct ListMsgsLimits {
    // Frame widths and emoticon widths and heights: 0 .. maxSize.
    static constexpr int maxSize = 32767;
    // Margins, gaps and the separator: -maxDistance .. maxDistance. Font
    // heights and widths (lfHeight, lfWidth) are kept in the same range.
    static constexpr int maxDistance = 32767;
    // Every message's top and bottom lie in 0 .. maxListHeight (about a
    // billion pixels, room for millions of messages): a message that would
    // reach further is cut short there, and messages after it stand at the
    // limit with height 0. Below the limit tops follow each other exactly.
    static constexpr int maxListHeight = 0x3FFFFFFF;

    static int Clamp(long long value, int low, int high) {
        return value < low ? low : value > high ? high : static_cast<int>(value);
    }
    static int Size(long long value) { return Clamp(value, 0, maxSize); }
    static int Distance(long long value) { return Clamp(value, -maxDistance, maxDistance); }
};
