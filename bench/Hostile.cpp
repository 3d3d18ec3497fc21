/*
 * Builds single messages that strain the control's parsing, word cutting and storage, and records
 * how long each takes to add and paint. RunHostilePhase splits a phase name into a case and a
 * scale, and the function for that case prepares the body before timing it in a fresh control. The
 * figures go under keys ending in 1x or 2x, so that the two sizes of a case can be set side by
 * side.
 */
#include "Hostile.h"

#include <string>
#include <utility>

#include "Clock.h"
#include "Format.h"
#include "HostWindow.h"
#include "OurWindow.h"
#include "Workload.h"

namespace bench {
namespace {

const char* const cases[] = {"cut", "angles", "link"};
const int cutWidth = 110;

// The demo's own long word (one of its samples, 64 letters): at 300 and at
// 110 pixels it must be cut into pieces.
const char* const longWord = "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów";

std::string CutBody(int scale) {
    std::string body;
    for (int i = 0; i < 16000 * scale; ++i) {
        if (i) body += ' ';
        body += longWord;
    }
    return body;
}

std::string AnglesBody(int scale) { return std::string(static_cast<size_t>(80000 * scale), '<'); }

// "<a TARGET>" over 2,000 of the workload's words.
std::string LinkBody(int scale) {
    std::string target = "http://example.com/";
    while (target.size() < static_cast<size_t>(100000 * scale)) target += "abcdefghij";
    // The loop overshoots: at scale 1 it ends at 19 + 9,999 * 10 = 100,009 bytes, and the trim
    // leaves exactly 100,000, the size RunLink reports.
    target.resize(static_cast<size_t>(100000 * scale));
    std::string words;
    // The words are the same at both scales, so only the target grows from 1x to 2x.
    for (unsigned i = 0; i < 200; ++i) words += (i ? " " : "") + MakeChatMessage(i).middle;
    return "<a " + target + ">" + words + "</a>";
}

int CountKind(const cMsg& msg, unsigned char kind) {
    int count = 0;
    for (const cMsgItem& item : msg.items) count += item.kind == kind;
    return count;
}

// One message with `body`, added and painted; returns the seconds.
double AddPainted(Ours& ours, const std::string& body) {
    // The body comes ready from the caller, so building it is not timed; UpdateWindow brings the
    // paint into the figure.
    Stopwatch watch;
    ours.Control().AddMessage("Michał:", body.c_str(), 4);
    UpdateWindow(ours.Window());
    return watch.Seconds();
}

void RunCut(int scale, const std::string& size, Results& results) {
    const std::string body = CutBody(scale);
    const int words = 16000 * scale;
    Ours ours;
    results.ours["hostile.cut_add." + size] = Count(AddPainted(ours, body), words);
    // back() is the message just added. Its pieces must be counted now, because the resize below
    // lays it out again.
    const int widePieces = CountKind(ours.Control().messages.back(), ItemKind::Piece);
    // To 110 and back, each with its paint, as one figure.
    std::vector<double> roundTrips;
    int narrowPieces = 0;
    // One to three round trips, with no new one once 10 seconds have passed.
    Repeat(1, 3, 10.0, [&] {
        Stopwatch watch;
        ours.Resize(cutWidth);
        narrowPieces = CountKind(ours.Control().messages.back(), ItemKind::Piece);
        ours.Resize(controlWidth);
        double seconds = watch.Seconds();  // the count above takes microseconds
        roundTrips.push_back(seconds);
        PumpMessages();
        return seconds;
    });
    results.ours["hostile.cut_relayout." + size] = MedianOf(roundTrips, words);
    const std::pair<int, int> cuts[] = {{controlWidth, widePieces}, {cutWidth, narrowPieces}};
    // Every cut word yields pieces, so fewer pieces than words means that some word stayed whole.
    // Format takes just two numbers, hence the word count joined in as text.
    for (const auto& [width, pieces] : cuts)
        if (pieces < words)
            results.notes.push_back(Format("hostile cut words (" + size + "): %.0f pieces at width %.0f for " +
                                               std::to_string(words) + " words: not every word was cut",
                                           pieces, width));
}

void RunAngles(int scale, const std::string& size, Results& results) {
    const std::string body = AnglesBody(scale);
    Ours ours;
    results.ours["hostile.angles_add." + size] = Count(AddPainted(ours, body), 80000 * scale);
}

void RunLink(int scale, const std::string& size, Results& results) {
    const std::string body = LinkBody(scale);
    Ours ours;
    // The control exists already: the growth is that of the one message.
    std::size_t before = PrivateBytes();
    results.ours["hostile.link_add." + size] = Count(AddPainted(ours, body), 100000 * scale);
    // Read after the paint, so it includes whatever drawing the message left allocated.
    results.ours["hostile.link_private." + size] =
        Count(static_cast<double>(PrivateBytes()) - static_cast<double>(before), 100000 * scale);
    if (CountKind(ours.Control().messages.back(), ItemKind::Link) == 0)
        results.notes.push_back("hostile link (" + size + "): the message holds no link");
}

}  // namespace

std::vector<std::string> HostilePhases() {
    std::vector<std::string> names;
    for (const char* name : cases)
        for (const char* size : {"1", "2"}) names.push_back(std::string("hostile-") + name + "-" + size);
    return names;
}

bool RunHostilePhase(const std::string& name, const Plan&, Results& results) {
    // "hostile-" has 8 characters and the size suffix 2, so the case is name.size() - 10 long:
    // "hostile-cut-1" has 13 and gives "cut" at scale 1. The length tests keep that subtraction
    // from wrapping on short names, which end up returning false.
    const std::string size = name.size() > 2 ? name.substr(name.size() - 1) : "";
    const int scale = size == "1" ? 1 : size == "2" ? 2 : 0;
    const std::string kind = name.size() > 10 ? name.substr(8, name.size() - 10) : "";
    if (!scale || name.compare(0, 8, "hostile-") != 0) return false;
    const std::string key = size + "x";
    if (kind == "cut")
        RunCut(scale, key, results);
    else if (kind == "angles")
        RunAngles(scale, key, results);
    else if (kind == "link")
        RunLink(scale, key, results);
    else
        return false;
    return true;
}

}  // namespace bench
