// The demo's find bar as plain functions: the count it shows, where its
// label, box and count stand at any scale and width, and the round the
// focus makes with Tab while the bar is open and while it is closed.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "DemoFindLayout.h"

namespace {

using parvelle::FindBarMetrics;
using parvelle::FindBarPlaces;
using parvelle::FocusStop;

TEST(DemoFind, CountText) {
    struct Case {
        bool searching;
        int found, current, count;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, 0, 0, ""},          // an empty box shows no count
        {true, 0, 0, 0, "0 z 0"},      // a word that is nowhere
        {true, 17, 3, 17, "3 z 17"},
        {true, 1, 1, 1, "1 z 1"},
        // Messages that came in since the search grew the count.
        {true, 2, 2, 5, "2 z 5"},
        {true, -1, 3, 17, "Brak pami\xEA" "ci"},  // memory ran out (code page 1250)
        {false, -1, 3, 17, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parvelle::FindCountText(c.searching, c.found, c.current, c.count), c.text)
            << c.searching << " " << c.found << " " << c.current << " " << c.count;
}

FindBarMetrics At(int scale) {
    // Measures as a font and a box frame at 96 DPI might give them, grown
    // by `scale` quarters.
    FindBarMetrics m = {};
    m.textHeight = 16 * scale / 4;
    m.boxFrame = 4 * scale / 4;
    m.boxPadding = 1 * scale / 4;
    m.margin = 3 * scale / 4;
    m.gap = 4 * scale / 4;
    m.labelWidth = 41 * scale / 4;
    m.countWidth = 47 * scale / 4;
    return m;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST(DemoFind, PlacesFollowTheMeasures) {
    for (int scale : {4, 5, 6, 8, 12}) {
        const FindBarMetrics m = At(scale);
        const int height = parvelle::FindBarHeight(m);
        const int natural = m.margin + m.labelWidth + m.gap + m.gap + m.countWidth + m.margin;
        for (int width : {natural + 200, natural + 1, natural, natural - 1, natural / 2, 0}) {
            SCOPED_TRACE(std::to_string(scale) + " quarters, " + std::to_string(width) + " wide");
            const FindBarPlaces p = parvelle::PlaceFindBar(m, width);
            // The box holds a line of the font with its padding and frame,
            // and the bar a margin around the box.
            EXPECT_EQ(Height(p.box), m.textHeight + 2 * m.boxPadding + m.boxFrame);
            EXPECT_EQ(p.box.top, m.margin);
            EXPECT_EQ(height - p.box.bottom, m.margin);
            // The label and the count are as wide as measured, a line high,
            // centred on the box.
            for (const RECT* text : {&p.label, &p.count}) {
                EXPECT_EQ(Height(*text), m.textHeight);
                EXPECT_LE(std::abs((text->top - p.box.top) - (p.box.bottom - text->bottom)), 1);
            }
            EXPECT_EQ(Width(p.label), m.labelWidth);
            EXPECT_EQ(Width(p.count), m.countWidth);
            // Label, box, count from left to right, a gap apart.
            EXPECT_EQ(p.label.left, m.margin);
            EXPECT_EQ(p.box.left, p.label.right + m.gap);
            EXPECT_EQ(p.count.left, p.box.right + m.gap);
            EXPECT_GE(Width(p.box), 0);
            if (width >= natural) {
                // The box takes the rest, the count keeps to the right edge.
                EXPECT_EQ(width - p.count.right, m.margin);
                EXPECT_EQ(Width(p.box), width - natural);
            } else {
                EXPECT_EQ(Width(p.box), 0);
            }
        }
    }
}

TEST(DemoFind, TabRound) {
    struct Case {
        FocusStop from;
        bool forward;
        bool open;
        FocusStop to;
    };
    const Case cases[] = {
        // Closed: the input box and the list, either way to the other.
        {FocusStop::InputBox, true, false, FocusStop::List},
        {FocusStop::InputBox, false, false, FocusStop::List},
        {FocusStop::List, true, false, FocusStop::InputBox},
        {FocusStop::List, false, false, FocusStop::InputBox},
        // A bar just closed leaves its box no stop.
        {FocusStop::FindBox, true, false, FocusStop::InputBox},
        {FocusStop::FindBox, false, false, FocusStop::InputBox},
        // Open: input box, list, find box, and round.
        {FocusStop::InputBox, true, true, FocusStop::List},
        {FocusStop::List, true, true, FocusStop::FindBox},
        {FocusStop::FindBox, true, true, FocusStop::InputBox},
        {FocusStop::InputBox, false, true, FocusStop::FindBox},
        {FocusStop::FindBox, false, true, FocusStop::List},
        {FocusStop::List, false, true, FocusStop::InputBox},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parvelle::NextFocusStop(c.from, c.forward, c.open), c.to)
            << static_cast<int>(c.from) << " " << c.forward << " " << c.open;
}

} // namespace
