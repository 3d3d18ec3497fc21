/*
 * Converts text both ways between UTF-16 and either UTF-8 or a Windows code page. Both Utf8ToUtf16
 * overloads run the same loop: DecodeAt takes one character off the bytes and says where the next
 * begins, and Encode16 turns it into one or two units. The UTF-8 paths are worked out here, while
 * the code page paths ask the system twice, first for the size and then for the text. ToUtf16 and
 * FromUtf16 choose between these paths by their flag.
 */
#include "text/TextEncoding.h"

namespace text {

namespace {

const wchar_t replacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes a valid sequence may have in second place after `lead`: the
// ranges that leave out overlong forms, surrogates and code points above
// U+10FFFF.
bool SecondByteValid(unsigned char lead, unsigned char second) {
    if (!IsContinuation(second)) return false;
    // E0 80 80 would spell U+0000 in three bytes, ED A0 80 the surrogate U+D800, and F4 90 80 80
    // U+110000; the second byte alone is enough to refuse them.
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second <= 0x8F;
    return true;
}

// Also 0 for ASCII, which DecodeAt handles before asking, and for C0 and C1, which could only
// begin overlong forms.
int SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

namespace {

// Decodes the character at `at`; returns where the next one starts.
int DecodeAt(const unsigned char* bytes, int length, int at, unsigned long& codePoint) {
    unsigned char lead = bytes[at];
    // Stands unless a whole sequence is read, so the early return and a truncated sequence both
    // yield it.
    codePoint = replacement;
    if (lead < 0x80) {
        codePoint = lead;
        return at + 1;
    }
    int need = SequenceLength(lead);
    // Moves on one byte only, so the byte that did not fit is read again as a lead: C3 41 gives
    // U+FFFD and then "A".
    if (need == 0 || at + 1 >= length || !SecondByteValid(lead, bytes[at + 1])) return at + 1;
    // The longest valid beginning counts as one piece.
    int have = 2;
    while (have < need && at + have < length && IsContinuation(bytes[at + have])) ++have;
    if (have == need) {
        // The mask keeps the lead's payload, 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC goes
        // 0x2, 0x82, 0x20AC.
        codePoint = lead & (0x7F >> need);
        for (int k = 1; k < need; ++k) codePoint = (codePoint << 6) | (bytes[at + k] & 0x3F);
    }
    return at + have;
}

// Writes the UTF-16 of `codePoint`; returns the number of units.
int Encode16(unsigned long codePoint, wchar_t* out) {
    if (codePoint < 0x10000) {
        out[0] = static_cast<wchar_t>(codePoint);
        return 1;
    }
    // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200: D83D DE00.
    codePoint -= 0x10000;
    out[0] = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
    out[1] = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

}  // namespace

void Utf8ToUtf16(const char* text, int length, std::wstring& out, std::vector<int>* offsets) {
    out.clear();
    if (offsets) offsets->clear();
    if (!text || length <= 0) {
        // Keeps the offsets one entry longer than the text even when it is empty.
        if (offsets) offsets->push_back(0);
        return;
    }
    out.reserve(static_cast<size_t>(length));
    if (offsets) offsets->reserve(static_cast<size_t>(length) + 1);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int at = 0; at < length;) {
        unsigned long codePoint;
        const int start = at;
        at = DecodeAt(bytes, length, at, codePoint);
        wchar_t units[2];
        int count = Encode16(codePoint, units);
        out.append(units, static_cast<size_t>(count));
        // Both halves of a pair get the same offset: "a" followed by a four-byte character gives
        // 0, 1, 1 and then the closing 5.
        if (offsets) offsets->insert(offsets->end(), static_cast<size_t>(count), start);
    }
    if (offsets) offsets->push_back(length);
}

int Utf8ToUtf16(const char* text, int length, wchar_t* out) {
    int written = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int at = 0; text && at < length;) {
        unsigned long codePoint;
        at = DecodeAt(bytes, length, at, codePoint);
        written += Encode16(codePoint, out + written);
    }
    return written;
}

std::string Utf16ToUtf8(const wchar_t* text, int length) {
    std::string out;
    if (!text || length <= 0) return out;
    // Only a starting size, since one unit can take three bytes.
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        unsigned long c = static_cast<unsigned short>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned short>(text[i + 1]) - 0xDC00);
            // The low half is used up here; otherwise the next round would take it for a lone
            // surrogate.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = replacement;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring CodePageToUtf16(UINT codePage, const char* text, int length) {
    std::wstring out;
    if (!text || length <= 0) return out;
    // With the length passed explicitly the count includes no terminator, so the string is sized
    // exactly.
    int wide = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (wide <= 0) return out;
    out.resize(static_cast<size_t>(wide));
    MultiByteToWideChar(codePage, 0, text, length, &out[0], wide);
    return out;
}

std::string Utf16ToCodePage(UINT codePage, const wchar_t* text, int length) {
    std::string out;
    if (!text || length <= 0) return out;
    int bytes = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return out;
    out.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(codePage, 0, text, length, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring ToUtf16(const std::string& source, bool utf8) {
    if (!utf8) return CodePageToUtf16(CP_ACP, source.data(), static_cast<int>(source.size()));
    std::wstring out;
    Utf8ToUtf16(source.data(), static_cast<int>(source.size()), out);
    return out;
}

std::string FromUtf16(const wchar_t* source, int length, bool utf8) {
    return utf8 ? Utf16ToUtf8(source, length) : Utf16ToCodePage(CP_ACP, source, length);
}

// The cast matters where char is signed, as bytes from 0x80 up would compare as negative. A length
// of zero gives true.
bool IsAscii(const char* source, int length) {
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(source[i]) >= 0x80) return false;
    return true;
}

}  // namespace text
