/*
 * Times single appends with their paint under different follow rules, with the view at the end of
 * the list or halfway up. Each way fills a control of its own, sets the rule, moves the view if
 * asked, and lets waiting messages run before the baselines are read. The timed loop then yields a
 * median and an average number of paint passes per append.
 */
#include "Follow.h"

#include <string>
#include <vector>

#include "Clock.h"
#include "HostWindow.h"
#include "ListMsgs.h"
#include "OurWindow.h"
#include "Parts.h"
#include "Workload.h"

namespace bench {

namespace {

struct Way {
    const char* key;
    ListMsgsFollow follow;
    bool away;
    bool badge;
};

}  // namespace

void RunFollowFigures(const Plan& plan, Results& results) {
    const Way ways[] = {
        {"follow.always_end", ListMsgsFollow::Always, false, false},
        {"follow.atend_end", ListMsgsFollow::AtEnd, false, false},
        {"follow.away", ListMsgsFollow::AtEnd, true, false},
        {"follow.away_badge", ListMsgsFollow::AtEnd, true, true},
    };
    for (const Way& way : ways) {
        // A fresh control per way, because the appends enlarge the store and would make the next
        // way start from a longer list.
        Ours ours;
        if (!ours.FillTo(plan.small, plan.fillBudget)) {
            results.notes.push_back(std::string(way.key) + ": the store was not filled in time");
            // Both figures of this way stay unset; the other ways still run.
            continue;
        }
        cListMsgs& control = ours.Control();
        control.follow = way.follow;
        control.showNewBelow = way.badge;
        if (way.away) control.ScrollTo(control.totalHeight / 2);
        PumpMessages();
        std::vector<double> samples;
        const unsigned paintsBefore = control.Parts().view.PictureChanges();
        const int position = control.ScrollPosition();
        for (int i = 0; i < plan.appendBatch; ++i) {
            // The text is made before the watch starts, so generating it costs the figure nothing.
            ChatMessage msg = MakeChatMessage(static_cast<unsigned>(ours.Stored()));
            std::string body = msg.Markup();
            Stopwatch watch;
            control.AddMessage(msg.title.c_str(), body.c_str(), msg.style);
            UpdateWindow(ours.Window());
            samples.push_back(watch.Seconds());
        }
        // Taken before the pump below, so paints that the pump sets off are not counted. 50 passes
        // over 200 appends give 0.25.
        const unsigned paints = control.Parts().view.PictureChanges() - paintsBefore;
        PumpMessages();
        results.ours[way.key] = MedianOf(samples, ours.Stored());
        results.ours[std::string(way.key) + "_paints"] =
            Count(static_cast<double>(paints) / plan.appendBatch, ours.Stored());
        // The count must match without the badge too, as both away ways are checked.
        if (way.away && (control.ScrollPosition() != position || control.NewBelow() != plan.appendBatch))
            results.notes.push_back(std::string(way.key) + ": the view moved or the count is wrong");
    }
}

}  // namespace bench
