// Text folded for a search: letters in lower case unless case matters,
// without their diacritics unless those matter, so that "zolw" finds
// "żółw", "ZÓŁW" and "Żółw". When diacritics matter a letter that carries
// them is taken apart into its base and its marks, so that a precomposed
// "ż" and "z" followed by a combining dot above fold alike. Works on
// UTF-16; internal, not installed.
#pragma once

#include <string>
#include <vector>

namespace text {

struct SearchFolding {
    bool matchCase = false;
    bool matchDiacritics = false;
};

// The most units one unit folds to (a letter and its marks).
const int kMaxFoldedUnits = 4;

// Appends `text` folded to `out`, and to `from` for each unit appended the
// index in `text` of the unit it came from. Combining marks are left out
// when diacritics do not matter, and belong to the letter before them.
void FoldForSearch(const wchar_t* text, int length, SearchFolding folding, std::wstring& out,
                   std::vector<int>& from);

// One unit folded into `out` (room for kMaxFoldedUnits): the number of
// units, 0 for a combining mark when diacritics do not matter.
int FoldUnits(wchar_t c, SearchFolding folding, wchar_t* out);

// The first unit of FoldUnits, 0 when it folds to nothing.
wchar_t FoldUnit(wchar_t c, SearchFolding folding);

// Units folded so far: what searching costs, counted without a clock.
long long UnitsFolded();

}  // namespace text
