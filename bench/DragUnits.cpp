/*
 * Compares the cost of pointer moves in a long drag selection when it snaps to words and when it
 * goes by characters. Mouse messages are sent straight to the control's window, and each move is
 * timed together with its paint. Both units share the control, so each drag ends by clearing its
 * selection before the next begins.
 */
#include "DragUnits.h"

#include <vector>

#include "Clock.h"
#include "Format.h"

namespace bench {
namespace {

// The casts keep the low 16 bits, so a y of -5 travels as 0xFFFB and reads as -5 again when taken
// as a signed short.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// False when a message inside the dragged span was not selected whole.
bool DragOnce(Ours& ours, int first, int span, int moves, std::vector<double>& samples) {
    cListMsgs& control = ours.Control();
    const cMsg& anchor = control.messages[static_cast<size_t>(first)];
    control.ScrollTo(anchor.top);
    UpdateWindow(ours.Window());
    SendMessageA(ours.Window(), WM_LBUTTONDOWN, MK_LBUTTON,
                 Point(60, anchor.top - ours.ScrollPos() + anchor.height / 2));
    const int last = first + span;
    // Half a view is subtracted so that the last message lands mid-view, with the one before it in
    // reach of the pointer too.
    control.ScrollTo(control.messages[static_cast<size_t>(last)].top - controlHeight / 2);
    UpdateWindow(ours.Window());
    for (int i = 0; i < moves; ++i) {
        // Over different characters of different words, in both messages.
        const cMsg& target = control.messages[static_cast<size_t>(last - i % 2)];
        // Five x positions (40 to 132) against two messages give ten different points before the
        // path repeats. The point is worked out before the watch starts.
        const LPARAM point = Point(40 + (i % 5) * 23, target.top - ours.ScrollPos() + target.height / 2);
        Stopwatch watch;
        SendMessageA(ours.Window(), WM_MOUSEMOVE, MK_LBUTTON, point);
        UpdateWindow(ours.Window());
        samples.push_back(watch.Seconds());
    }
    // Read while the button is still down, as ClearSelection below would wipe the evidence.
    const cMsg& middle = control.messages[static_cast<size_t>(first + span / 2)];
    const bool whole = middle.selFirst == 0 && middle.selLast == middle.ItemCount() - 1;
    SendMessageA(ours.Window(), WM_LBUTTONUP, 0, Point(60, 10));
    control.ClearSelection();
    UpdateWindow(ours.Window());
    return whole;
}

}  // namespace

void MeasureDragUnits(Ours& ours, int span, int moves, int rounds, const std::string& prefix, Results& results) {
    cListMsgs& control = ours.Control();
    // Keeps 49 messages below the last one, so the view can still centre it: 1,100 stored and a
    // span of 1,000 give first = 50 and last = 1,050.
    const int first = ours.Stored() - span - 50;
    if (first < 0) {
        results.notes.push_back(prefix + "drag by units: too few messages");
        return;
    }
    std::vector<double> words, chars;
    bool whole = true;
    for (int round = 0; round < rounds; ++round) {
        // Each unit goes first every other round.
        for (int turn = 0; turn < 2; ++turn) {
            const bool byChars = (round + turn) % 2 == 1;
            control.selectionUnit = byChars ? ListMsgsSelect::Characters : ListMsgsSelect::Words;
            // DragOnce stands left of && so that it runs even after an earlier drag has failed the
            // check.
            whole = DragOnce(ours, first, span, moves, byChars ? chars : words) && whole;
        }
    }
    control.selectionUnit = ListMsgsSelect::Words;
    if (!whole) results.notes.push_back(prefix + "drag by units: a message inside the span is not selected whole");
    Figure figure;
    figure.stored = ours.Stored();
    figure.samples = rounds * moves;
    figure.value = Median(words);
    results.ours[prefix + "drag_words"] = figure;
    figure.value = Median(chars);
    results.ours[prefix + "drag_chars"] = figure;
}

}  // namespace bench
