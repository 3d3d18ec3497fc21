// What one call into Uniscribe or GDI's text functions is given. A chat
// log shows text from strangers, and Wine's shaping and drawing corrupt the
// heap on some of it (long rows of combining marks, marks stacked on many
// letters of one string, runs of supplementary characters under a
// right-to-left override) and take time growing with the square of one
// string's length; uniscribe::Measure, Draw and Analyse hand their text on
// in parts that keep clear of both. Text that needs none of it goes on
// whole, exactly as before. Internal; not installed.
#pragma once

#include <string>
#include <vector>

#include "text/Uniscribe.h"

namespace uniscribe {

// Marks kept in a row after one character (Unicode's stream-safe limit);
// the rest of the row is neither measured nor drawn, though the text, and
// so every copy of it, keeps them.
constexpr int mostMarksInARow = 30;
// Marks past the third in a row count against one part: Wine's shaping
// and drawing write past their buffers once one string holds some thirty
// of them (Thai, Hebrew and Arabic; on one letter or spread over many). A
// part holds no more than one letter at the limit brings.
constexpr int mostExtraMarksInAPart = mostMarksInARow - 3;
// Units of text in one part at most (a grapheme longer than that is cut
// before one of its characters that carries no mark): far more than any
// word of a natural language, few enough that Wine's costs, which grow
// with the square of a string's length, stay in proportion to the text.
constexpr int longestPart = 256;

// The one-call functions behind Measure, Draw and Analyse (Uniscribe.cpp):
// the text as one string, in the DC's font and the fallback's.
SIZE MeasurePart(HDC dc, const wchar_t* text, int length, FontFallback& fallback);
void DrawPart(HDC dc, int x, int y, const wchar_t* text, int length, const RECT* clip,
              FontFallback& fallback);
bool AnalysePart(HDC dc, const wchar_t* text, int length, Breaks& breaks, FontFallback& fallback);

// The halves of a surrogate pair, and the code point that starts at unit
// `at` of the text (a lone surrogate stands for itself).
bool IsHigh(wchar_t c);
bool IsLow(wchar_t c);
unsigned long CodePointAt(const wchar_t* text, int length, int at);
// Copies the text into `out` without the code points `leave` picks (asked
// once each, in order), and the index in `text` of each unit kept into
// `kept` when given. False, with nothing written, when it picks none: `out`
// may then be the buffer `text` stands in.
template <class Leave>
bool LeaveOut(const wchar_t* text, int length, Leave leave, std::wstring& out, std::vector<int>* kept) {
    int i = 0;
    int first = -1;
    while (i < length && first < 0) {
        const unsigned long c = CodePointAt(text, length, i);
        if (leave(c)) first = i;
        i += c >= 0x10000 ? 2 : 1;
    }
    if (first < 0) return false;
    out.assign(text, static_cast<size_t>(first));
    if (kept) {
        kept->resize(static_cast<size_t>(first));
        for (int k = 0; k < first; ++k) (*kept)[static_cast<size_t>(k)] = k;
    }
    while (i < length) {
        const unsigned long c = CodePointAt(text, length, i);
        const int units = c >= 0x10000 ? 2 : 1;
        if (!leave(c)) {
            for (int k = i; k < i + units && k < length; ++k) {
                out += text[k];
                if (kept) kept->push_back(k);
            }
        }
        i += units;
    }
    return true;
}
// Whether the code point belongs to the character before it (combining
// marks, joiners, variation selectors, emoji modifiers, tags).
bool IsMark(unsigned long c);
// Whether a line may wrap next to the code point (CJK, emoji).
bool IsWideCharacter(unsigned long c);

// Units handed to ScriptStringAnalyse, each call's length times itself,
// summed over every call so far: what Wine's analysis costs, counted
// without a clock. And the longest string it was handed.
void CountShaping(int length);
long long ShapingWork();
int LongestShaped();

}  // namespace uniscribe
