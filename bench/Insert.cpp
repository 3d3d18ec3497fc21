/*
 * Times a batch of older messages inserted at index 0 of a filled control, at two store sizes, and
 * the same batch built as bare cMsg records. RunInsertPhase prepares the texts once, then passes
 * them to BuildAlone and InsertAtTop, each time with a fresh Ours. InsertAtTop also reports how
 * many messages were re-stacked and how far the view shifted. The difference between the two store
 * sizes then yields an estimate of the re-stack's share of the time.
 */
#include "Insert.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "Clock.h"
#include "Format.h"
#include "ListMsgs.h"
#include "OurWindow.h"
#include "Parts.h"
#include "Workload.h"

namespace bench {
namespace {

// Messages first .. first + count - 1 of the workload, ready before any watch starts.
class Texts {
public:
    Texts(int first, int count) {
        strings_.reserve(2 * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ChatMessage msg = MakeChatMessage(static_cast<unsigned>(first + i));
            strings_.push_back(msg.title);
            strings_.push_back(msg.Markup());
            styles_.push_back(msg.style);
        }
        // batch_ keeps bare pointers into strings_, so it is filled only once strings_ has stopped
        // growing; a reallocation would leave them dangling. Message i has its title at 2i and its
        // body at 2i + 1: message 3 uses strings 6 and 7.
        for (int i = 0; i < count; ++i)
            batch_.push_back({strings_[2 * static_cast<size_t>(i)].c_str(),
                              strings_[2 * static_cast<size_t>(i) + 1].c_str(), styles_[static_cast<size_t>(i)],
                              "[07:30]"});
    }
    const ListMsgsMessage* Data() const { return batch_.data(); }
    size_t Count() const { return batch_.size(); }

private:
    std::vector<std::string> strings_;
    std::vector<int> styles_;
    std::vector<ListMsgsMessage> batch_;
};

// The floor: the same records parsed and laid out at the control's width,
// stacked, in a deque of the bench's own.
double BuildAlone(Ours& ours, const Texts& texts) {
    cListMsgs& control = ours.Control();
    const int width = ours.ClientWidth();
    std::deque<cMsg> built;
    Stopwatch watch;
    for (size_t i = 0; i < texts.Count(); ++i) {
        const ListMsgsMessage& m = texts.Data()[i];
        // The control's own NextTop places each record below the last, so the spacing follows the
        // control's rule; the first starts at 0.
        int top = built.empty() ? 0 : control.NextTop(built.back());
        built.emplace_back(&control, m.title, m.body, m.style, static_cast<int>(i), width, top, std::string(m.time));
    }
    // Read before built is destroyed, so freeing the records is not timed.
    return watch.Seconds();
}

struct Inserted {
    double seconds = 0;
    unsigned long long restacked = 0;
    int moved = 0;  // pixels the view's top message moved
    int stored = 0;
};

// Untimed: the store loaded and the view put in its middle.
Inserted InsertAtTop(Ours& ours, const Texts& store, const Texts& older) {
    cListMsgs& control = ours.Control();
    control.AddMessages(store.Data(), store.Count());
    control.ScrollTo(control.totalHeight / 2);
    // Paints what the fill and the scroll left pending, so that it does not fall into the timed
    // part.
    UpdateWindow(ours.Window());
    const int p = control.ScrollPosition();
    const int top = control.FirstMessageReaching(p);
    const int pixel = control.messages[static_cast<size_t>(top)].top - p;
    const unsigned long long restacked = control.Parts().store.Restacked();
    Inserted result;
    Stopwatch watch;
    const int count = control.InsertMessages(0, older.Data(), older.Count());
    UpdateWindow(ours.Window());
    result.seconds = watch.Seconds();
    result.restacked = control.Parts().store.Restacked() - restacked;
    // The same message now has index top + count. With top 5000 at position 5010, pixel was -10;
    // if it now lies at 7000 and the position is 7010, the result is 0: the view held still.
    result.moved = control.messages[static_cast<size_t>(top + count)].top - control.ScrollPosition() - pixel;
    result.stored = static_cast<int>(store.Count());
    return result;
}

}  // namespace

void RunInsertPhase(const Plan& plan, Results& results) {
    const int storeCount = plan.history;
    const int olderCount = storeCount / 10;
    // older starts where store ends, so the inserted message numbers are not in the store already.
    Texts store(0, storeCount), half(0, storeCount / 2), older(storeCount, olderCount);
    std::vector<double> full, halved, alone;
    unsigned long long restacked[2] = {0, 0};
    int moved = 0;
    // The three take turns, each in a fresh control.
    for (int round = 0; round < plan.historyRounds; ++round) {
        for (int step = 0; step < 3; ++step) {
            Ours ours;
            // The order rotates with the round: round 0 runs alone, full, half; round 1 runs full,
            // half, alone.
            switch ((round + step) % 3) {
                case 0: alone.push_back(BuildAlone(ours, older)); break;
                case 1:
                case 2: {
                    const bool isFull = (round + step) % 3 == 1;
                    Inserted inserted = InsertAtTop(ours, isFull ? store : half, older);
                    (isFull ? full : halved).push_back(inserted.seconds);
                    restacked[isFull ? 1 : 0] = inserted.restacked;
                    // Keeps the largest shift of either store size, with its sign.
                    if (std::abs(inserted.moved) > std::abs(moved)) moved = inserted.moved;
                    break;
                }
            }
        }
    }
    // Every figure counts the messages inserted; the store's size is in its label.
    results.ours["insert.top"] = MedianOf(full, olderCount);
    results.ours["insert.top_half"] = MedianOf(halved, olderCount);
    results.ours["insert.build_alone"] = MedianOf(alone, olderCount);
    results.ours["insert.restacked"] = Count(static_cast<double>(restacked[1]), olderCount);
    results.ours["insert.restacked_half"] = Count(static_cast<double>(restacked[0]), olderCount);
    results.ours["insert.view_moved"] = Count(moved, olderCount);
    // The re-stack's share, from the two sizes: what the larger store costs
    // more, per message re-stacked more, times the messages it re-stacked.
    const Figure& a = results.ours["insert.top"];
    const Figure& b = results.ours["insert.top_half"];
    const double more = static_cast<double>(restacked[1]) - static_cast<double>(restacked[0]);
    if (a.Valid() && b.Valid() && more > 0) {
        // If the stores took 0.030 s and 0.020 s and re-stacked 20000 and 10000 messages, one
        // message costs 0.010 / 10000 s, the re-stack 0.020 s and the rest 0.010 s. This takes the
        // other costs as equal at both sizes, hence the estimated mark.
        Figure restack = Count((a.value - b.value) / more * static_cast<double>(restacked[1]), olderCount);
        restack.estimated = true;
        results.ours["insert.restack"] = restack;
        Figure rest = Count(a.value - restack.value, olderCount);
        rest.estimated = true;
        results.ours["insert.top_less_restack"] = rest;
    }
    if (moved != 0) results.notes.push_back(Format("insert: the view's top message moved %.0f px", moved));
}

}  // namespace bench
