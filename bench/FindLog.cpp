#include "FindLog.h"

#include <string>
#include <vector>

#include "Clock.h"
#include "Format.h"
#include "HostWindow.h"
#include "ListMsgs.h"
#include "OurWindow.h"
#include "Workload.h"

namespace bench {
namespace {

// "łódka" and a word after it that starts with "n": in about 1% of the
// generated messages, and only found with the diacritics ignored.
const char* const kRareText = "lodka n";
const char* const kShorterText = "lodka";
const int kRuns = 5;

// Messages [from, to) of the generated stream, added in one batch.
void AddGenerated(Ours& ours, int from, int to) {
    std::vector<std::string> texts;
    std::vector<int> styles;
    texts.reserve(2 * static_cast<size_t>(to - from));
    for (int i = from; i < to; ++i) {
        ChatMessage msg = MakeChatMessage(static_cast<unsigned>(i));
        texts.push_back(msg.title);
        texts.push_back(msg.Markup());
        styles.push_back(msg.style);
    }
    std::vector<ListMsgsMessage> batch;
    batch.reserve(styles.size());
    for (size_t i = 0; i < styles.size(); ++i) batch.push_back({texts[2 * i].c_str(), texts[2 * i + 1].c_str(), styles[i]});
    ours.Control().AddMessages(batch.data(), batch.size());
    UpdateWindow(ours.Window());
}

// A fresh search of `text`, its paint included; the median of kRuns.
Figure TimeFindAll(Ours& ours, const char* text, int& found) {
    std::vector<double> samples;
    for (int run = 0; run < kRuns; ++run) {
        ours.Control().ClearFind();
        UpdateWindow(ours.Window());
        Stopwatch watch;
        found = ours.Control().FindAll(text, 0);
        UpdateWindow(ours.Window());
        samples.push_back(watch.Seconds());
    }
    return MedianOf(samples, ours.Stored());
}

}  // namespace

void RunFindPhase(const Plan& plan, Results& results) {
    const int whole = plan.million > 0 ? plan.million : 1000000;
    const int half = whole / 2;
    Ours ours;
    AddGenerated(ours, 0, half);
    int found = 0;
    results.ours["find.half"] = TimeFindAll(ours, kRareText, found);
    const int foundHalf = found;
    ours.Control().ClearFind();
    AddGenerated(ours, half, whole);
    if (ours.Stored() != whole) results.notes.push_back(Format("find: %.0f messages stored of %.0f", ours.Stored(), whole));

    results.ours["find.full"] = TimeFindAll(ours, kRareText, found);
    results.ours["find.matches"] = Count(found, ours.Stored());
    results.ours["find.matches_per_100"] = Count(100.0 * found / ours.Stored(), ours.Stored());
    if (foundHalf <= 0 || found <= foundHalf)
        results.notes.push_back(Format("find: %.0f matches at half the log, %.0f at the whole", foundHalf, found));

    // What a standing search keeps: the growth of one FindAll from none.
    ours.Control().ClearFind();
    const std::size_t before = PrivateBytes();
    ours.Control().FindAll(kRareText, 0);
    results.ours["find.private_growth"] = Count(static_cast<double>(PrivateBytes()) - static_cast<double>(before), ours.Stored());
    results.ours["find.match_bytes"] = Count(static_cast<double>(found) * 16, ours.Stored());

    // One more letter typed: from the shorter text's matches.
    std::vector<double> refine;
    for (int run = 0; run < kRuns; ++run) {
        ours.Control().ClearFind();
        ours.Control().FindAll(kShorterText, 0);
        UpdateWindow(ours.Window());
        Stopwatch watch;
        const int refined = ours.Control().FindAll(kRareText, 0);
        UpdateWindow(ours.Window());
        refine.push_back(watch.Seconds());
        if (refined != found)
            results.notes.push_back(Format("find: the refined search found %.0f, the full one %.0f", refined, found));
    }
    results.ours["find.refine"] = MedianOf(refine, ours.Stored());

    // Next match after next, each with its paint, from the top of the log.
    ours.Control().ClearFind();
    ours.Control().ScrollTo(0);
    UpdateWindow(ours.Window());
    ours.Control().FindAll(kRareText, 0);
    UpdateWindow(ours.Window());
    std::vector<double> next;
    for (int i = 0; i < 200; ++i) {
        Stopwatch watch;
        ours.Control().FindNext(true);
        UpdateWindow(ours.Window());
        next.push_back(watch.Seconds());
    }
    results.ours["find.next_paint"] = MedianOf(next, ours.Stored());
}

}  // namespace bench
