#include "History.h"

#include <deque>
#include <string>
#include <vector>

#include "Clock.h"
#include "DragUnits.h"
#include "Format.h"
#include "HostWindow.h"
#include "ListMsgs.h"
#include "OurWindow.h"
#include "Workload.h"

namespace bench {
namespace {

// The generated messages 0 .. count - 1 in the control's markup, in one
// buffer, ready before any watch starts.
class HistoryTexts {
public:
    explicit HistoryTexts(int count) {
        // Offsets rather than pointers are kept while text_ grows, because an append may move the
        // buffer. Message i has its title at offsets[2 * i] and its body at offsets[2 * i + 1],
        // each ended by a zero byte.
        std::vector<size_t> offsets;  // of each title and body
        std::vector<int> styles;
        offsets.reserve(2 * static_cast<size_t>(count));
        styles.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ChatMessage msg = MakeChatMessage(static_cast<unsigned>(i));
            offsets.push_back(text_.size());
            text_ += msg.title;
            text_ += '\0';
            offsets.push_back(text_.size());
            text_ += msg.Markup();
            text_ += '\0';
            styles.push_back(msg.style);
        }
        batch_.reserve(static_cast<size_t>(count));
        // Pointers are taken only now that text_ is final. They point into it, so this object must
        // stay alive, and be neither copied nor changed, while the records are in use.
        for (int i = 0; i < count; ++i)
            batch_.push_back({text_.data() + offsets[2 * i], text_.data() + offsets[2 * i + 1], styles[i]});
    }
    const ListMsgsMessage* Data() const { return batch_.data(); }
    size_t Count() const { return batch_.size(); }
    const ListMsgsMessage& operator[](size_t i) const { return batch_[i]; }

private:
    std::string text_;
    std::vector<ListMsgsMessage> batch_;
};

// What a loaded control shows, checked after the watch stopped.
struct Loaded {
    double seconds = 0;
    int stored = 0;
    int height = 0;
    bool paintPending = false;  // an update region right before UpdateWindow
    bool atEnd = false;
};

// Leaves seconds and paintPending to the callers, which must take them earlier: once UpdateWindow
// has painted, the update region is gone.
void Inspect(Ours& ours, Loaded& loaded) {
    loaded.stored = ours.Stored();
    loaded.height = ours.Control().totalHeight;
    loaded.atEnd = ours.Control().IsScrolledToBottom();
}

// (a) How a host loads a history without the batch call.
Loaded LoadWithRedrawOff(Ours& ours, const HistoryTexts& texts) {
    cListMsgs& control = ours.Control();
    Loaded loaded;
    Stopwatch watch;
    // Redraw stays off for the whole loop. UpdateWindow further down handles a pending paint at
    // once, which brings that paint inside the measured time.
    SendMessageA(ours.Window(), WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < texts.Count(); ++i) control.AddMessage(texts[i].title, texts[i].body, texts[i].style);
    SendMessageA(ours.Window(), WM_SETREDRAW, TRUE, 0);
    loaded.paintPending = HasPendingPaint(ours.Window());  // a server call: microseconds
    UpdateWindow(ours.Window());
    loaded.seconds = watch.Seconds();
    Inspect(ours, loaded);
    return loaded;
}

// (b) The batch call.
Loaded LoadInBatch(Ours& ours, const HistoryTexts& texts) {
    Loaded loaded;
    Stopwatch watch;
    // All records go in with one call; the paint is timed as in LoadWithRedrawOff, so that the two
    // figures can be compared.
    ours.Control().AddMessages(texts.Data(), texts.Count());
    loaded.paintPending = HasPendingPaint(ours.Window());
    UpdateWindow(ours.Window());
    loaded.seconds = watch.Seconds();
    Inspect(ours, loaded);
    return loaded;
}

// (c) The floor under both: the same message records parsed and laid out at
// the control's width, stacked as the control stacks them, and nothing else.
Loaded BuildAlone(Ours& ours, const HistoryTexts& texts) {
    cListMsgs& control = ours.Control();
    const int width = ours.ClientWidth();
    std::deque<cMsg> built;
    Loaded loaded;
    Stopwatch watch;
    for (size_t i = 0; i < texts.Count(); ++i) {
        // The first record starts at 0 and each later one where the control would put it after its
        // predecessor. A height that differs from the control's list therefore means a different
        // layout.
        int top = built.empty() ? 0 : control.NextTop(built.back());
        built.emplace_back(&control, texts[i].title, texts[i].body, texts[i].style, static_cast<int>(i), width,
                           top);
    }
    // Stopped while built is still alive, so freeing the records is not timed.
    loaded.seconds = watch.Seconds();
    loaded.stored = static_cast<int>(built.size());
    // The list ends at the bottom edge of the last record: top 900 and height 40 give 940.
    loaded.height = built.empty() ? 0 : built.back().top + built.back().height;
    // No window shows these records, so the flag just gets its good value; Check reads it from the
    // other ways only.
    loaded.atEnd = true;
    return loaded;
}

// Adds one note for each difference found and none for a load that matches. The update region is
// tested only when painted is true.
void Check(const char* way, const Loaded& loaded, const Loaded& alone, bool painted, Results& results) {
    std::string name = std::string("history, ") + way;
    if (loaded.stored != alone.stored)
        results.notes.push_back(Format(name + ": %.0f messages stored of %.0f", loaded.stored, alone.stored));
    if (loaded.height != alone.height)
        results.notes.push_back(Format(name + ": the list is %.0f px tall, the records built alone %.0f px: "
                                              "not the same layout",
                                       loaded.height, alone.height));
    if (!loaded.atEnd) results.notes.push_back(name + ": the end of the list is not shown after loading");
    if (painted && !loaded.paintPending)
        results.notes.push_back(name + ": no update region right before UpdateWindow (painted inside the "
                                       "call, or not at all)");
}

}  // namespace

void RunHistoryPhase(const Plan& plan, Results& results) {
    HistoryTexts texts(plan.history);
    const int count = static_cast<int>(texts.Count());

    // First in the process, on a heap that holds nothing freed: the growth is
    // what the store takes, none of it taken from blocks freed before.
    std::size_t workingSet = WorkingSetBytes(), privateBytes = PrivateBytes();
    {
        Ours ours;
        LoadInBatch(ours, texts);
        // Both counters are read while the control is alive, so its own cost is spread over the
        // messages: 30,000,000 bytes more for 20,000 messages give 1,500 each. The subtraction is
        // done in double because size_t would wrap if the counter had fallen.
        results.ours["history.private_per_msg"] =
            Count((static_cast<double>(PrivateBytes()) - static_cast<double>(privateBytes)) / count, count);
        results.ours["history.ws_per_msg"] =
            Count((static_cast<double>(WorkingSetBytes()) - static_cast<double>(workingSet)) / count, count);
    }

    // The three ways take turns, each in a fresh control, so that the heap's
    // state (warm now) and the machine's other work weigh on all alike.
    std::vector<double> redrawOff, batch, alone;
    for (int round = 0; round < plan.historyRounds; ++round) {
        for (int step = 0; step < 3; ++step) {
            Ours ours;
            // Rotates the order: round 0 runs alone, redraw off, batch; round 1 runs redraw off,
            // batch, alone. Each way runs once per round and, over three rounds, takes each place
            // once.
            switch ((round + step) % 3) {
                case 0: {
                    alone.push_back(BuildAlone(ours, texts).seconds);
                    break;
                }
                case 1: {
                    Loaded loaded = LoadWithRedrawOff(ours, texts);
                    redrawOff.push_back(loaded.seconds);
                    // One check is enough, since every round loads the same texts.
                    if (round == 0) {
                        Loaded built = BuildAlone(ours, texts);  // untimed: the reference picture
                        Check("WM_SETREDRAW", loaded, built, true, results);
                    }
                    break;
                }
                case 2: {
                    Loaded loaded = LoadInBatch(ours, texts);
                    batch.push_back(loaded.seconds);
                    if (round == 0) {
                        Loaded built = BuildAlone(ours, texts);
                        Check("AddMessages", loaded, built, true, results);
                    }
                    break;
                }
            }
        }
    }
    results.ours["history.redraw_off"] = MedianOf(redrawOff, count);
    results.ours["history.batch"] = MedianOf(batch, count);
    results.ours["history.build_alone"] = MedianOf(alone, count);
}

void RunMillionPhase(const Plan& plan, Results& results) {
    Stopwatch preparing;
    HistoryTexts texts(plan.million);
    const int count = static_cast<int>(texts.Count());
    results.environment.push_back(
        {"1M texts", Format("%.0f messages' texts ready (untimed) in %.0f s", count, preparing.Seconds())});

    std::size_t workingSet = WorkingSetBytes(), privateBytes = PrivateBytes();
    Ours ours;
    Loaded loaded = LoadInBatch(ours, texts);
    results.ours["million.load"] = Count(loaded.seconds, loaded.stored);
    results.ours["million.private_per_msg"] =
        Count((static_cast<double>(PrivateBytes()) - static_cast<double>(privateBytes)) / count, loaded.stored);
    results.ours["million.ws_per_msg"] =
        Count((static_cast<double>(WorkingSetBytes()) - static_cast<double>(workingSet)) / count, loaded.stored);
    if (loaded.stored != count)
        results.notes.push_back(Format("1M history: %.0f messages stored of %.0f", loaded.stored, count));
    if (!loaded.atEnd) results.notes.push_back("1M history: the end of the list is not shown after loading");

    // A drag over 1,000 of them, by words and by characters.
    MeasureDragUnits(ours, plan.dragSpan, plan.dragMoves, 5, "million.", results);

    // One width change and its paint.
    const int wideHeight = ours.Control().totalHeight;
    Stopwatch relayout;
    ours.Resize(narrowWidth);
    results.ours["million.relayout"] = Count(relayout.Seconds(), ours.Stored());
    if (ours.Control().totalHeight <= wideHeight)
        results.notes.push_back(Format("1M history: the list did not grow at the narrower width (%.0f px, "
                                       "%.0f px before)",
                                       ours.Control().totalHeight, wideHeight));
}

}  // namespace bench
