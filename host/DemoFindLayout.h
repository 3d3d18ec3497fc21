// The Parvelle demo's find bar as plain functions: the count it shows, where
// its label, box and count stand, and where Tab goes with the bar open.
#pragma once

#include <windows.h>

#include <string>

namespace parvelle {

// "3 z 17": the current match of all of them. A search that found nothing
// says so with "0 z 0"; an empty box, which searches for nothing, shows no
// count at all; a search that ran out of memory says that instead.
inline std::string FindCountText(bool searching, int found, int current, int count) {
    if (!searching) return std::string();
    if (found < 0) return "Brak pamięci";
    return std::to_string(current) + " z " + std::to_string(count);
}

// What the bar is made of, measured in its font at the window's DPI.
struct FindBarMetrics {
    int textHeight;  // the font's cell height
    int boxFrame;    // the box's window height less its client height
    int boxPadding;  // room above and below the text inside the box
    int margin;      // around the bar's contents
    int gap;         // between the label, the box and the count
    int labelWidth;  // "Szukaj:"
    int countWidth;  // the room kept for the count
};

struct FindBarPlaces {
    RECT label;
    RECT box;
    RECT count;
};

inline int FindBarHeight(const FindBarMetrics& m) {
    return m.textHeight + m.boxPadding * 2 + m.boxFrame + m.margin * 2;
}

// In the bar's own coordinates, `width` wide and FindBarHeight high: the
// label at the left, the count at the right, the box between them taking
// what is left, the texts centred on the box. Narrower than its label and
// count, the bar gives the box nothing rather than a negative width.
inline FindBarPlaces PlaceFindBar(const FindBarMetrics& m, int width) {
    const int height = FindBarHeight(m);
    const int textTop = (height - m.textHeight) / 2;
    FindBarPlaces p = {};
    const int labelLeft = m.margin;
    p.label = {labelLeft, textTop, labelLeft + m.labelWidth, textTop + m.textHeight};
    const int boxLeft = p.label.right + m.gap;
    const int countLeftMost = boxLeft + m.gap;
    int countLeft = width - m.margin - m.countWidth;
    if (countLeft < countLeftMost) countLeft = countLeftMost;
    p.count = {countLeft, textTop, countLeft + m.countWidth, textTop + m.textHeight};
    p.box = {boxLeft, m.margin, countLeft - m.gap, height - m.margin};
    return p;
}

// The places the focus moves among with Tab: the input box, the list and,
// while the bar is open, its box, in that order and round again; Shift+Tab
// goes the other way.
enum class FocusStop { InputBox, List, FindBox };

inline FocusStop NextFocusStop(FocusStop from, bool forward, bool barOpen) {
    const FocusStop order[] = {FocusStop::InputBox, FocusStop::List, FocusStop::FindBox};
    const int stops = barOpen ? 3 : 2;
    int at = 0;
    while (at < 3 && order[at] != from) ++at;
    // From a stop that is not there (the box of a bar just closed) the
    // round starts at the input box.
    if (at >= stops) return FocusStop::InputBox;
    return order[(at + (forward ? 1 : stops - 1)) % stops];
}

} // namespace parvelle
