// Text folded for a search: letters in lower case unless case matters,
// without their diacritics unless those matter, so that "zolw" finds
// "żółw", "ZÓŁW" and "Żółw". Works on UTF-16; internal, not installed.
#pragma once

#include <string>
#include <vector>

namespace text {

struct SearchFolding {
    bool matchCase = false;
    bool matchDiacritics = false;
};

// Appends `text` folded to `out`, and to `from` for each unit appended the
// index in `text` of the unit it came from. Combining marks are left out
// when diacritics do not matter, and belong to the letter before them.
void FoldForSearch(const wchar_t* text, int length, SearchFolding folding, std::wstring& out,
                   std::vector<int>& from);

// One unit folded (a combining mark, when diacritics do not matter, folds
// to 0: it is left out).
wchar_t FoldUnit(wchar_t c, SearchFolding folding);

// Units folded so far: what searching costs, counted without a clock.
long long UnitsFolded();

}  // namespace text
