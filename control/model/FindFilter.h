// The quick look that comes before a search of one text: whether the text,
// as read and folded, can hold the folded needle at all. It reads the raw
// bytes once, decodes and folds only where a letter may start the needle,
// and copies nothing; the exact search runs only where it answers yes. It
// may answer yes where there is no match (inside a grapheme, or text it
// does not decode), never no where there is one.
#pragma once

#include <string>

#include "text/SearchFold.h"

// The tags the parser takes for markup whatever emoticons there are: they
// are never shown, so they are not searched.
bool IsMarkupTag(const char* name, int length);

class cFindFilter {
public:
    // For `needle` (folded by `folding`) in texts of the ANSI code page or
    // of UTF-8.
    void Prepare(const std::wstring& needle, text::SearchFolding folding, bool utf8);
    // Whether `text` may hold the needle; `body` reads it as a body (its
    // markup tags and leading spaces left out).
    bool MayHold(const std::wstring& needle, const char* text, int length, bool body) const;

    // Bytes looked at so far: what filtering costs, counted without a clock.
    static long long BytesRead();
    // Units of a needle compared so far, here and by the exact search.
    static long long UnitsCompared();
    static void Compared(long long units);

private:
    struct Closes;
    bool Holds(const std::wstring& needle, const char* text, int length, int at, bool body, Closes& closes,
               long long& budget) const;

    text::SearchFolding folding_;
    bool utf8_ = false;
    // Every text goes to the exact search (code pages of two-byte
    // characters, a needle that starts with what bad bytes decode to).
    bool always_ = false;
    // For each byte: 1 when a character that starts with it may fold to the
    // needle's first unit, 2 for '<' in a body.
    unsigned char starts_[256] = {};
    // In UTF-8, for each character of two bytes (U+0080 to U+07FF): 1 when
    // it folds to the needle's first unit.
    unsigned char starts2_[0x800] = {};
    // In the ANSI code page, each byte widened and folded.
    unsigned char ansiCount_[256] = {};
    wchar_t ansiFolded_[256][2 * text::kMaxFoldedUnits] = {};
};
