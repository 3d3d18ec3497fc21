// Conversions between the control's encodings (the ANSI code page, UTF-8)
// and UTF-16, the platform's wide text. Internal; not installed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace text {

// Decodes UTF-8 into UTF-16. Whatever is no UTF-8 (a byte 0x80-0xFF that
// starts nothing, a truncated or overlong sequence, an encoded surrogate,
// anything above U+10FFFF) becomes U+FFFD, one for each maximal piece that
// could have started a sequence, as Unicode recommends. When `offsets` is
// given it gets, for every unit of `out`, the offset in `text` of the byte
// that unit's character starts at, and one more entry: `length`.
void Utf8ToUtf16(const char* text, int length, std::wstring& out, std::vector<int>* offsets = nullptr);

// The same into `out`, which has room for `length` units (UTF-16 never
// takes more units than UTF-8 takes bytes); returns the units written.
int Utf8ToUtf16(const char* text, int length, wchar_t* out);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const wchar_t* text, int length);

// Text in the control's encoding as UTF-16, and back; `utf8` false means the
// ANSI code page, converted with the system's best fit.
std::wstring ToUtf16(const std::string& text, bool utf8);
std::string FromUtf16(const wchar_t* text, int length, bool utf8);

// Both ways between UTF-16 and a code page through the system; empty when
// the conversion fails.
std::wstring CodePageToUtf16(UINT codePage, const char* text, int length);
std::string Utf16ToCodePage(UINT codePage, const wchar_t* text, int length);

// True when every byte is ASCII.
bool IsAscii(const char* text, int length);

}  // namespace text
