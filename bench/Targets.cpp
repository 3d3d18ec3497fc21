/*
 * Turns the figures of one run into a list of goals, each with the value reached, the comparison
 * and the limit. Evaluate looks figures up by key, forms ratios, differences or plain values from
 * them and appends the goals in a fixed order, mostly through three small lambdas that share the
 * list. A figure that was not measured does not remove its goal: NaN as the value marks it
 * unknown, which Known reports. Pass then compares value with limit, both in the same unit:
 * seconds, bytes, a count or a bare ratio.
 */
#include "Targets.h"

#include <algorithm>
#include <cmath>

#include "ReportRows.h"

namespace bench {

bool Target::Known() const { return !std::isnan(value); }

// NaN compares false with everything, Equal included, so an unknown target also returns false
// here. Ask Known first to tell "not measured" from "missed".
bool Target::Pass() const {
    switch (compare) {
        case Compare::AtMost: return value <= limit;
        case Compare::AtLeast: return value >= limit;
        case Compare::Below: return value < limit;
        case Compare::Equal: return value == limit;
    }
    // Reached only if compare holds something other than the four enumerators.
    return false;
}

namespace {

// A ratio of the two controls only at the same store size.
double PeerRatio(const Figure* top, const Figure* bottom) {
    // NaN makes the target unknown, so a peer whose filling stopped early is not compared with our
    // control at another size.
    return SameSize(top, bottom) ? Ratio(top, bottom) : NAN;
}

}  // namespace

std::vector<Target> Evaluate(const Plan& plan, const Results& r) {
    const Figure* appendSmall = Find(r.ours, "append.small");
    const Figure* pageSmall = Find(r.ours, "page.small");
    const Figure* relayout = Find(r.ours, "relayout.large");
    const Figure* gdiSmall = Find(r.ours, "gdi.small");
    const Figure* gdiLarge = Find(r.ours, "gdi.large");
    const std::string small = Grouped(plan.small), large = Grouped(plan.large);
    std::vector<Target> targets;
    // The limit stands twice, as words in the name and as the number that Pass uses. Nothing ties
    // them together, so change both.
    auto ratioTarget = [&](const std::string& name, double ratio, Compare compare, double limit) {
        targets.push_back({name, ratio, compare, limit, Times(ratio)});
    };
    // Limits are in seconds and the comparison is strict: a figure exactly at the limit does not
    // pass.
    auto timeTarget = [&](const std::string& name, const Figure* figure, double limit) {
        targets.push_back({name, ValueOrNan(figure), Compare::Below, limit,
                           Marked(figure, ValueOrNan(figure), Kind::Seconds)});
    };
    // Both the private bytes and the working set of a load, per message.
    const double memoryLimit = 1200;
    auto memoryTarget = [&](const std::string& prefix, int count) {
        const Figure* privateBytes = Find(r.ours, prefix + ".private_per_msg");
        const Figure* workingSet = Find(r.ours, prefix + ".ws_per_msg");
        // The larger of the two decides, so one target holds both under the limit: 900 private and
        // 1,300 working set bytes give 1,300, which is over 1,200. With either one missing the
        // target is unknown.
        double larger = privateBytes && workingSet ? std::max(privateBytes->value, workingSet->value) : NAN;
        targets.push_back({"memory per message at " + Grouped(count) + " <= 1.2 kB", larger, Compare::AtMost,
                           memoryLimit,
                           std::isnan(larger) ? "-"
                                              : "private " + Shown(privateBytes->value, Kind::Bytes) + ", WS " +
                                                    Shown(workingSet->value, Kind::Bytes)});
    };

    ratioTarget("append: peer / ours at " + small + " >= 50x",
                PeerRatio(Find(r.peer, "append.small"), appendSmall), Compare::AtLeast, 50);
    // Plain Ratio, not PeerRatio: the two store sizes differ on purpose, to show that the cost
    // hardly grows with the log.
    ratioTarget("append: at " + large + " / at " + small + " <= 1.5x",
                Ratio(Find(r.ours, "append.large"), appendSmall), Compare::AtMost, 1.5);
    // A shorter run keeps the budget per message: 300 ms per 100,000.
    int relaidOut = relayout ? relayout->stored : plan.large;
    // Scaled by the messages really re-laid out: 100,000 give 0.3 s, 50,000 give 0.15 s.
    double relayoutLimit = 0.3 * relaidOut / 100000.0;
    timeTarget("re-layout of " + Grouped(relaidOut) + " msgs < " + Shown(relayoutLimit, Kind::Seconds),
               relayout, relayoutLimit);
    // Ours is on top here, the reverse of the append target, so smaller is better and 1/5 is an
    // upper limit.
    ratioTarget("page: ours / peer at " + small + " <= 1/5",
                PeerRatio(pageSmall, Find(r.peer, "page.small")), Compare::AtMost, 0.2);
    ratioTarget("page: at " + large + " / at " + small + " <= 1.5x",
                Ratio(Find(r.ours, "page.large"), pageSmall), Compare::AtMost, 1.5);
    timeTarget("animation tick + paint < 0.5 ms", Find(r.ours, "tick"), 0.5e-3);
    timeTarget("drag move + paint < 5 ms", Find(r.ours, "drag"), 5e-3);
    const char* const encodingTargets[] = {"append, ASCII", "re-layout, ASCII", "append, Polish",
                                           "re-layout, Polish"};
    // Labels and encodingRows are paired by index, so both must keep the same order; the loop ends
    // with the shorter of the two. In these rows both keys lead into r.ours: the `ours` key is the
    // ANSI figure and the `peer` key the UTF-8 one.
    for (size_t i = 0; i < encodingRows.size() && i < sizeof encodingTargets / sizeof *encodingTargets; ++i) {
        const Figure* ansi = Find(r.ours, encodingRows[i].ours);
        const Figure* utf8 = Find(r.ours, encodingRows[i].peer);
        std::string stored = ansi ? " at " + Grouped(ansi->stored) : std::string();
        ratioTarget(std::string("UTF-8 / ANSI ") + encodingTargets[i] + stored + " <= 1.5x",
                    Ratio(utf8, ansi), Compare::AtMost, 1.5);
    }
    // The target asks for a difference of exactly 0, so 12 against 13 objects fails with 1, and a
    // drop fails as well.
    double growth = gdiSmall && gdiLarge ? gdiLarge->value - gdiSmall->value : NAN;
    targets.push_back({"GDI objects: same at " + small + " and " + large, growth, Compare::Equal, 0,
                       std::isnan(growth) ? "-"
                                          : Shown(gdiSmall->value, Kind::Count) + " vs " +
                                                Shown(gdiLarge->value, Kind::Count)});

    // The shared base of the next two ratios: what each way of loading costs over building the
    // messages alone.
    const Figure* alone = Find(r.ours, buildAloneKey);
    ratioTarget("history: WM_SETREDRAW + AddMessage / build alone <= 1.2x",
                Ratio(Find(r.ours, "history.redraw_off"), alone), Compare::AtMost, 1.2);
    ratioTarget("history: AddMessages / build alone <= 1.2x", Ratio(Find(r.ours, "history.batch"), alone),
                Compare::AtMost, 1.2);
    const Figure* insertAlone = Find(r.ours, "insert.build_alone");
    ratioTarget("insert at the top less its re-stack / build alone <= 1.2x",
                Ratio(Find(r.ours, "insert.top_less_restack"), insertAlone), Compare::AtMost, 1.2);
    const Figure* moved = Find(r.ours, "insert.view_moved");
    targets.push_back({"insert at the top: the view moves 0 px", moved ? moved->value : NAN, Compare::Equal, 0,
                       moved ? Shown(moved->value, Kind::Count) + " px" : "-"});
    const Figure* million = Find(r.ours, "million.load");
    // The count is needed for the names even when the load was not run: the measured size first,
    // then the planned one, then 1,000,000 if the plan has it switched off with 0.
    const int millionCount = million ? million->stored : plan.million > 0 ? plan.million : 1000000;
    timeTarget("history load of " + Grouped(millionCount) + " < 25 s", million, 25);
    memoryTarget("history", plan.history);
    memoryTarget("million", millionCount);
    ratioTarget("drag at " + Grouped(millionCount) + ": by characters / by words <= 1.2x",
                Ratio(Find(r.ours, "million.drag_chars"), Find(r.ours, "million.drag_words")), Compare::AtMost, 1.2);
    const Figure* findFull = Find(r.ours, "find.full");
    const std::string searched = Grouped(findFull ? findFull->stored : millionCount);
    timeTarget("FindAll + paint over " + searched + ", a text in 1% <= 200 ms", findFull, 0.2);
    // Twice the messages should cost about twice the time; 2.2 leaves a tenth for noise and
    // catches growth faster than linear.
    ratioTarget("FindAll: whole log / half <= 2.2x", Ratio(findFull, Find(r.ours, "find.half")), Compare::AtMost,
                2.2);
    ratioTarget("FindAll: one more letter refined / searched afresh < 1x", Ratio(Find(r.ours, "find.refine"), findFull),
                Compare::Below, 1);
    // Pages the heap takes in steps, so a little slack over the vector itself.
    const Figure* kept = Find(r.ours, "find.private_growth");
    const Figure* own = Find(r.ours, "find.match_bytes");
    // For 8,000,000 bytes of matches the limit is 16,262,144 bytes. The fixed 256 kB matters most
    // when the matches are few.
    const double keptLimit = own ? 2 * own->value + 256 * 1024 : NAN;
    targets.push_back({"memory of a standing search <= 2x its matches + 256 kB", ValueOrNan(kept), Compare::AtMost,
                       keptLimit,
                       kept && own ? Shown(kept->value, Kind::Bytes) + " for " + Shown(own->value, Kind::Bytes)
                                   : "-"});
    timeTarget("FindNext + paint at " + searched + " <= 2 ms", Find(r.ours, "find.next_paint"), 2e-3);
    return targets;
}

}  // namespace bench
