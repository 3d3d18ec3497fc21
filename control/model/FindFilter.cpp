// The quick look before the exact search: the bytes scanned in place for a
// character whose fold starts the needle, and from there the needle
// compared unit by unit, decoding and folding as the exact search does.
#include "model/FindFilter.h"

#include <windows.h>

#include <cstring>

namespace {

long long bytesRead = 0;
long long unitsCompared = 0;

// One well-formed UTF-8 character at `at`: its units and the byte after
// it; 0 for anything else (bad, cut short, overlong, a surrogate).
int DecodeUtf8(const unsigned char* bytes, int length, int& at, wchar_t* units) {
    const unsigned b = bytes[at];
    if (b < 0x80) {
        units[0] = static_cast<wchar_t>(b);
        ++at;
        return 1;
    }
    int size;
    unsigned long c;
    unsigned low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        size = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        size = 3;
        c = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        size = 4;
        c = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + size > length) return 0;
    for (int k = 1; k < size; ++k) {
        const unsigned next = bytes[at + k];
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
        c = c << 6 | (next & 0x3F);
    }
    at += size;
    if (c < 0x10000) {
        units[0] = static_cast<wchar_t>(c);
        return 1;
    }
    c -= 0x10000;
    units[0] = static_cast<wchar_t>(0xD800 + (c >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

}  // namespace

bool IsMarkupTag(const char* name, int length) {
    if (length <= 0) return false;
    switch (name[0]) {
        case 'a': return length >= 2 && name[1] == ' ';
        case 'c': return length >= 4 && name[1] == 'o' && name[2] == 'l' && name[3] == ' ';
        case 'b':
        case 'i':
        case 'u': return length == 1;
        case '/':
            if (length == 2) return name[1] == 'a' || name[1] == 'b' || name[1] == 'i' || name[1] == 'u';
            return length == 4 && name[1] == 'c' && name[2] == 'o' && name[3] == 'l';
        default: return false;
    }
}

// Where the first '>' at or after a place stands, as the body's reading
// finds it: known for every place from `origin` up to `close` (the length
// for none), so that a run of '<' looks each byte up once.
struct cFindFilter::Closes {
    const char* text;
    int length;
    int origin = -1;
    int close = -1;

    int From(int at) {
        if (origin >= 0 && at >= origin && at <= close) return close;
        if (origin >= 0 && at < origin) {
            const void* found = std::memchr(text + at, '>', static_cast<size_t>(origin - at));
            origin = at;
            if (found) close = static_cast<int>(static_cast<const char*>(found) - text);
            return close;
        }
        origin = at;
        // Tags are short: the first bytes looked at one by one.
        for (int k = at, end = at + 16 < length ? at + 16 : length; k < end; ++k)
            if (text[k] == '>') return close = k;
        const int from = at + 16;
        const void* found = from < length ? std::memchr(text + from, '>', static_cast<size_t>(length - from)) : nullptr;
        close = found ? static_cast<int>(static_cast<const char*>(found) - text) : length;
        return close;
    }
};

void cFindFilter::Prepare(const std::wstring& needle, text::SearchFolding folding, bool utf8) {
    folding_ = folding;
    utf8_ = utf8;
    always_ = needle.empty();
    std::memset(starts_, 0, sizeof starts_);
    std::memset(starts2_, 0, sizeof starts2_);
    if (always_) return;
    const wchar_t first = needle[0];
    wchar_t units[2 * text::kMaxFoldedUnits];
    auto startsNeedle = [&](wchar_t c) { return text::FoldUnits(c, folding, units) > 0 && units[0] == first; };
    if (utf8) {
        for (int b = 0; b < 0x80; ++b) starts_[b] = startsNeedle(static_cast<wchar_t>(b)) ? 1 : 0;
        for (int c = 0x80; c < 0x800; ++c)
            if (startsNeedle(static_cast<wchar_t>(c))) {
                starts2_[c] = 1;
                starts_[0xC0 | c >> 6] = 1;
            }
        // Three and four bytes: looked at closer wherever they stand.
        for (int lead = 0xE0; lead <= 0xF4; ++lead) starts_[lead] = 1;
        // Bad bytes read as U+FFFD in the exact search.
        if (startsNeedle(0xFFFD)) always_ = true;
    } else {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            if (IsDBCSLeadByte(static_cast<BYTE>(b))) always_ = true;
            wchar_t wide[2];
            int n = MultiByteToWideChar(CP_ACP, 0, &byte, 1, wide, 2);
            if (n <= 0) {
                wide[0] = 0xFFFD;
                n = 1;
            }
            int count = 0;
            for (int k = 0; k < n; ++k) count += text::FoldUnits(wide[k], folding, ansiFolded_[b] + count);
            ansiCount_[b] = static_cast<unsigned char>(count);
            starts_[b] = count > 0 && ansiFolded_[b][0] == first ? 1 : 0;
        }
    }
    starts_[static_cast<unsigned char>('<')] |= 2;
}

bool cFindFilter::MayHold(const std::wstring& needle, const char* text, int length, bool body) const {
    if (length <= 0) return false;
    if (always_) return true;
    bytesRead += length;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    Closes closes{text, length};
    // A needle that nearly occurs everywhere ("aaa...b" in "aaa...a") would
    // be compared from every place: past a few units a byte, the exact
    // search, which is linear, answers instead.
    long long budget = 4LL * length + 2LL * static_cast<long long>(needle.size());
    int at = 0;
    if (body)
        while (at < length && bytes[at] == ' ') ++at;
    for (; at < length; ++at) {
        const unsigned char kind = starts_[bytes[at]];
        if (!kind) continue;
        if (kind & 2 && body) {
            const int close = closes.From(at + 1);
            if (close < length && IsMarkupTag(text + at + 1, close - at - 1)) {
                at = close;
                continue;
            }
        }
        if (!(kind & 1)) continue;
        // A letter of two bytes is looked up whole first.
        if (utf8_ && bytes[at] >= 0xC2 && bytes[at] <= 0xDF && at + 1 < length && (bytes[at + 1] & 0xC0) == 0x80 &&
            !starts2_[(bytes[at] & 0x1F) << 6 | (bytes[at + 1] & 0x3F)]) {
            ++at;
            continue;
        }
        if (Holds(needle, text, length, at, body, closes, budget)) return true;
    }
    return false;
}

bool cFindFilter::Holds(const std::wstring& needle, const char* text, int length, int at, bool body,
                        Closes& closes, long long& budget) const {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t n = needle.size();
    size_t k = 0;
    while (k < n) {
        if (at >= length) return false;
        if (body && bytes[at] == '<') {
            const int close = closes.From(at + 1);
            if (close < length && IsMarkupTag(text + at + 1, close - at - 1)) {
                at = close + 1;
                continue;
            }
        }
        const wchar_t* folded;
        int count;
        wchar_t units[2 * text::kMaxFoldedUnits];
        if (utf8_) {
            wchar_t wide[2];
            const int units16 = DecodeUtf8(bytes, length, at, wide);
            if (units16 == 0) return true;  // the exact search reads it its own way
            count = 0;
            for (int u = 0; u < units16; ++u) count += text::FoldUnits(wide[u], folding_, units + count);
            folded = units;
        } else {
            folded = ansiFolded_[bytes[at]];
            count = ansiCount_[bytes[at]];
            ++at;
        }
        for (int u = 0; u < count && k < n; ++u, ++k) {
            ++unitsCompared;
            if (--budget < 0) return true;
            if (folded[u] != needle[k]) return false;
        }
    }
    return true;
}

long long cFindFilter::BytesRead() { return bytesRead; }

long long cFindFilter::UnitsCompared() { return unitsCompared; }

void cFindFilter::Compared(long long units) { unitsCompared += units; }
