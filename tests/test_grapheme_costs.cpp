// UTF-8 bodies that finding graphemes could make cost the square of their
// length: words of lone continuation bytes, runs of joiners, words of
// regional indicators. Adding, laying out again and painting such a message
// cost work in proportion to its length, counted without a clock, each
// case at two sizes.
#include <windows.h>

#include <functional>
#include <string>

#include "Fixture.h"
#include "Measure.h"
#include "Uniscribe.h"

namespace {

// Everything the counters say was done so far.
long long WorkSoFar() {
    return cMeasurer::CharactersMeasured() + cMsgStyle::BytesParsed() + cMsgStyle::LineBreakSteps() +
           uniscribe::GraphemeUnitsRead();
}

std::string Repeated(const std::string& unit, int n) {
    std::string out;
    out.reserve(unit.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

struct CostCase {
    const char* name;
    std::function<std::string(int n)> body;
    int n;           // the smaller size; the larger is twice it
    int width;       // the control's, for the first layout
    int otherWidth;  // of the re-layout
};

const CostCase kCases[] = {
    {"a word of lone continuation bytes", [](int n) { return std::string(static_cast<size_t>(n), '\x80'); }, 4000,
     300, 137},
    {"continuation bytes after a letter",
     [](int n) { return std::string("a").append(static_cast<size_t>(n), '\xBF'); }, 4000, 110, 300},
    {"continuation bytes between truncated sequences",
     [](int n) { return Repeated("\xE2\x82" + std::string(40, '\x80'), n / 42); }, 4000, 300, 137},
    {"a message of joiners", [](int n) { return Repeated(u8"\u200D", n); }, 4000, 300, 137},
    {"a letter and joiners", [](int n) { return std::string("a").append(Repeated(u8"\u200D", n)); }, 4000, 300, 137},
    {"marks that Wine's items cut off, one after another",
     [](int n) { return Repeated(u8"\u0627\U0001F3FB\u064E", n / 4); }, 4000, 300, 137},
    {"a word of flags", [](int n) { return Repeated(u8"\U0001F1F5\U0001F1F1", n / 2); }, 2000, 300, 137},
    {"a word of one regional indicator", [](int n) { return Repeated(u8"\U0001F1FA", n); }, 2000, 300, 137},
};

struct Work {
    long long build = 0;
    long long relayout = 0;
    long long paint = 0;
};

class GraphemeCosts : public ControlTest {
protected:
    // The work of adding a message with the body of `c` at size n to a
    // fresh UTF-8 control, of laying it out at the other width, and of
    // painting the list.
    Work WorkOf(const CostCase& c, int n) {
        Destroy();
        Create(c.width, 400);
        EXPECT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        const int style = AddStyle();
        const std::string body = c.body(n);
        Work work;
        long long before = WorkSoFar();
        EXPECT_EQ(control->AddMessage("Ala:", body.c_str(), style), 0);
        work.build = WorkSoFar() - before;
        cMsg& msg = control->messages.back();
        before = WorkSoFar();
        msg.Layout(c.otherWidth, msg.top);
        work.relayout = WorkSoFar() - before;
        // Back as the list laid it out, so that the store stays sound.
        msg.Layout(ClientWidth(), msg.top);
        before = WorkSoFar();
        WholeRepaintPixels(*control);
        work.paint = WorkSoFar() - before;
        EXPECT_EQ(StoreProblem(*control), "");
        return work;
    }
};

}  // namespace

TEST_F(GraphemeCosts, HostileGraphemesCostInProportionToTheirLength) {
    for (const CostCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Work single = WorkOf(c, c.n);
        const Work twice = WorkOf(c, 2 * c.n);
        EXPECT_LE(twice.build, 2.2 * single.build) << "adding: " << single.build << ", then " << twice.build;
        EXPECT_LE(twice.relayout, 2.2 * single.relayout)
            << "re-layout: " << single.relayout << ", then " << twice.relayout;
        EXPECT_LE(twice.paint, 2.2 * single.paint) << "painting: " << single.paint << ", then " << twice.paint;
    }
}
