/*
 * Measures a control as its store grows from small to mid to large, then runs the same workloads
 * in ANSI and UTF-8 mode side by side. RunOurControl keeps one control alive through filling,
 * appends, re-layouts, paging and the drag, so each figure depends on the size reached before it;
 * the tick gets a fresh control with the demo's samples. Texts are prepared before a watch starts,
 * and UpdateWindow stands inside the timing wherever the paint should count. Medians go into
 * results under named keys, and conditions that make a figure doubtful are added as notes.
 */
#include "OurControl.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "Clock.h"
#include "DemoContent.h"
#include "DemoSetup.h"
#include "Format.h"
#include "HostWindow.h"
#include "ListMsgs.h"
#include "OurWindow.h"
#include "Workload.h"

namespace bench {
namespace {

Figure MeasureAppend(Ours& ours, int batch) {
    Figure figure;
    // The size before the batch; the store holds batch more messages when the figure is done.
    figure.stored = ours.Stored();
    std::vector<double> samples;
    for (int i = 0; i < batch; ++i) {
        // The current size serves as the index, so each append takes the next message of the
        // series instead of repeating one.
        ChatMessage msg = MakeChatMessage(static_cast<unsigned>(ours.Stored()));
        std::string body = msg.Markup();
        Stopwatch watch;
        ours.Control().AddMessage(msg.title.c_str(), body.c_str(), msg.style);
        UpdateWindow(ours.Window());
        samples.push_back(watch.Seconds());
    }
    figure.value = Median(samples);
    figure.samples = batch;
    // Waiting messages are handled after the last sample, outside the timing.
    PumpMessages();
    return figure;
}

// Seconds one re-layout of the whole store would take, from laying a spread
// sample of messages out again at the width they have (which changes nothing).
double EstimateRelayout(Ours& ours) {
    std::deque<cMsg>& messages = ours.Control().messages;
    const int n = static_cast<int>(messages.size());
    const int sample = std::min(n, 200);
    RECT client;
    GetClientRect(ours.Window(), &client);
    Stopwatch watch;
    for (int i = 0; i < sample; ++i) {
        // Spreads the picks evenly: with n = 1,000 and 200 picks, i = 3 takes message 15. The
        // product is formed in long long because 199 * n passes the range of int above about 10.8
        // million messages.
        cMsg& msg = messages[static_cast<size_t>(static_cast<long long>(i) * n / sample)];
        msg.Layout(client.right, msg.top);
    }
    // The mean time per picked message times n: 0.02 s for 200 out of 100,000 gives 10 s. An empty
    // store gives 0 instead of a division by zero.
    return sample ? watch.Seconds() / sample * n : 0;
}

// One re-layout is one width change; a 300 -> 200 -> 300 round trip gives two.
// A store whose re-layout would take longer than the budget gets the estimate.
Figure MeasureRelayout(Ours& ours, const Plan& plan, Results& results) {
    Figure figure;
    figure.stored = ours.Stored();
    double estimate = EstimateRelayout(ours);
    // Decided up front, so that a store over the budget is not resized here at all; the value is
    // marked as estimated.
    if (estimate > plan.relayoutBudget) {
        figure.value = estimate;
        figure.estimated = true;
        results.notes.push_back(Format("re-layout at %.0f messages not run: about %.0f s, estimated "
                                       "from laying out 200 of them",
                                       figure.stored, estimate));
        return figure;
    }
    int wideHeight = ours.Control().totalHeight;
    int narrowHeight = wideHeight;
    std::vector<double> samples;
    // Each pass adds two samples, one per width change, so resizeRuns = 2 gives up to four. The
    // time of the whole round trip goes only into Repeat's own list, which is dropped.
    Repeat(1, plan.resizeRuns, 10.0, [&] {
        Stopwatch roundTrip;
        Stopwatch narrow;
        ours.Resize(narrowWidth);
        samples.push_back(narrow.Seconds());
        narrowHeight = ours.Control().totalHeight;
        Stopwatch wide;
        ours.Resize(controlWidth);
        samples.push_back(wide.Seconds());
        PumpMessages();
        return roundTrip.Seconds();
    });
    // The narrow list must be taller, and the return to the first width must restore the first
    // height exactly. If not, the samples do not stand for a true re-layout.
    if (narrowHeight <= wideHeight || ours.Control().totalHeight != wideHeight)
        results.notes.push_back(Format("re-layout at %.0f messages: list height did not follow the "
                                       "width (narrow %.0f px)",
                                       figure.stored, narrowHeight));
    figure.value = Median(samples);
    figure.samples = static_cast<int>(samples.size());
    return figure;
}

// What one allocation of a message-sized block costs with the store alive:
// the heap's state explains re-layout figures that grow with the store.
Figure MeasureAllocation(int stored) {
    std::vector<double> samples;
    for (int i = 0; i < 200; ++i) {
        Stopwatch watch;
        // Freed at the end of each turn, after the sample is taken, so the figure covers
        // allocating and zeroing the block but not releasing it.
        std::vector<char> block(2600);
        samples.push_back(watch.Seconds());
    }
    Figure figure;
    figure.value = Median(samples);
    figure.stored = stored;
    figure.samples = 200;
    return figure;
}

// From the top to the end, or to `maxPages` pages when that is not 0.
Figure MeasurePaging(Ours& ours, const Plan& plan, Results& results, int maxPages = 0) {
    Figure figure;
    figure.stored = ours.Stored();
    // Starts from the top wherever the step before left the list, and paints that jump before the
    // first sample.
    ours.Control().OnKeyDown(VK_HOME, 0);
    UpdateWindow(ours.Window());
    PumpMessages();
    std::vector<double> samples;
    Stopwatch budget;
    int last = ours.ScrollPos();
    bool reachedEnd = false;
    // With maxPages 0 this stays true, and only the end of the list or the time budget stops the
    // loop.
    auto pagesLeft = [&] { return !maxPages || static_cast<int>(samples.size()) < maxPages; };
    while (budget.Seconds() < plan.pageBudget && pagesLeft()) {
        Stopwatch watch;
        ours.Control().OnKeyDown(VK_NEXT, 0);
        UpdateWindow(ours.Window());
        double seconds = watch.Seconds();
        int position = ours.ScrollPos();
        // A key press that no longer moves the list marks the end and is not counted as a page. If
        // even the first press moves nothing, there are no samples and the median is NaN.
        if (position == last) {
            reachedEnd = true;
            break;
        }
        samples.push_back(seconds);
        last = position;
    }
    // Both conditions hold only when time ran out; reaching the end or maxPages is a normal finish
    // and needs no note.
    if (!reachedEnd && pagesLeft())
        results.notes.push_back(Format("paging at %.0f messages stopped after %.0f pages (time cap)",
                                       figure.stored, static_cast<double>(samples.size())));
    figure.value = Median(samples);
    figure.samples = static_cast<int>(samples.size());
    PumpMessages();
    return figure;
}

// Packs two client coordinates the way mouse messages carry them, 16 bits each. The casts keep a
// negative x from spilling into the half that holds y.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Press in one message, scroll `span` messages further (wheel-like, during
// the drag) and move the pointer back and forth between two messages there.
Figure MeasureDrag(Ours& ours, const Plan& plan, Results& results) {
    cListMsgs& control = ours.Control();
    Figure figure;
    figure.stored = ours.Stored();
    // Leaves room for the span and 50 messages beyond it: 20,000 stored and a span of 1,000 give
    // first = 18,950 and last = 19,950.
    int first = ours.Stored() - plan.dragSpan - 50;
    if (first < 0) {
        results.notes.push_back("too few messages for the drag figure");
        return figure;
    }
    const int x = 60;
    const cMsg& anchor = control.messages[first];
    control.ScrollTo(anchor.top);
    // Message tops count from the start of the list, so the scroll position is subtracted to get a
    // point in the window; half the height aims at the middle of the message. The position is read
    // back because ScrollTo may stop short of the value asked for.
    SendMessageA(ours.Window(), WM_LBUTTONDOWN, MK_LBUTTON,
                 Point(x, anchor.top - ours.ScrollPos() + anchor.height / 2));
    int last = first + plan.dragSpan;
    // Brings the far end to about the middle of the window while the button is still down, so that
    // the moves select across the whole span.
    control.ScrollTo(control.messages[last].top - controlHeight / 2);
    UpdateWindow(ours.Window());
    // Each move with the paint it causes; then, for reference, the handler alone.
    std::vector<double> painted, handler;
    for (int i = 0; i < 2 * plan.dragMoves; ++i) {
        // i % 2 alternates between last and last - 1, so each move shifts the end of the selection
        // instead of repeating the same point.
        const cMsg& target = control.messages[last - i % 2];
        LPARAM point = Point(x, target.top - ours.ScrollPos() + target.height / 2);
        bool withPaint = i < plan.dragMoves;
        Stopwatch watch;
        SendMessageA(ours.Window(), WM_MOUSEMOVE, MK_LBUTTON, point);
        if (withPaint) UpdateWindow(ours.Window());
        (withPaint ? painted : handler).push_back(watch.Seconds());
        // Matters for the turns that time the handler alone: their paint happens here, outside the
        // timing, so the next turn starts with none pending.
        UpdateWindow(ours.Window());
    }
    // A message halfway along the span is neither its start nor its end, so it must be selected
    // from its first item to its last. If it is not, the timed moves did not extend a long
    // selection.
    const cMsg& middle = control.messages[first + plan.dragSpan / 2];
    if (middle.selFirst != 0 || middle.selLast != middle.ItemCount() - 1)
        results.notes.push_back("drag: a message inside the dragged span is not selected whole");
    // Ends the drag, so that the control does not go on treating the button as held.
    SendMessageA(ours.Window(), WM_LBUTTONUP, 0, Point(x, 10));
    figure.value = Median(painted);
    figure.samples = plan.dragMoves;
    // The copy takes over stored and samples, which hold for both halves, as each ran dragMoves
    // times.
    Figure alone = figure;
    alone.value = Median(handler);
    results.ours["drag_handler"] = alone;
    PumpMessages();
    return figure;
}

void MeasureTick(const Plan& plan, Results& results) {
    Ours ours;
    parvelle::AddSamples(ours.Control());
    UpdateWindow(ours.Window());
    PumpMessages();
    const int stored = ours.Stored();

    // The tick as the timer calls it, with the paint it causes.
    unsigned long before = PictureCalls();
    std::vector<double> painted;
    for (int i = 0; i < plan.ticks; ++i) {
        Stopwatch watch;
        // Called directly, so the ticks follow one another without waiting for a real timer.
        ours.Control().OnTimer();
        UpdateWindow(ours.Window());
        painted.push_back(watch.Seconds());
    }
    // The difference of the running count leaves out pictures drawn before the loop: 300 calls in
    // 100 ticks give 3 per tick.
    double pictures = static_cast<double>(PictureCalls() - before) / plan.ticks;
    results.ours["tick"] = MedianOf(painted, stored);
    results.ours["tick_pictures"] = Count(pictures, stored);

    // For reference: the handler alone, the window painted outside the timing.
    std::vector<double> ticks;
    for (int i = 0; i < plan.ticks; ++i) {
        Stopwatch watch;
        ours.Control().OnTimer();
        ticks.push_back(watch.Seconds());
        UpdateWindow(ours.Window());
    }
    results.ours["tick_handler"] = MedianOf(ticks, stored);

    // The WM_PAINT alone, for reference: one copy of the back buffer.
    std::vector<double> paints;
    for (int i = 0; i < plan.ticks; ++i) {
        Stopwatch watch;
        // Marks the whole client area, so that each turn has a full paint to do although nothing
        // in the control changed.
        InvalidateRect(ours.Window(), nullptr, FALSE);
        UpdateWindow(ours.Window());
        paints.push_back(watch.Seconds());
    }
    results.ours["paint"] = MedianOf(paints, stored);
}

void MeasureAt(Ours& ours, const Plan& plan, const std::string& size, Results& results,
               bool withPaging) {
    // The order matters: the allocation and GDI figures describe the store as it was filled, then
    // the appends add appendBatch messages, and re-layout and paging run on that larger store.
    results.platform["alloc." + size] = MeasureAllocation(ours.Stored());
    results.ours["gdi." + size] = Count(ListMsgsLiveGdiObjects(), ours.Stored());
    results.ours["gui_gdi." + size] = Count(SystemGdiObjects(), ours.Stored());
    results.ours["append." + size] = MeasureAppend(ours, plan.appendBatch);
    results.ours["relayout." + size] = MeasureRelayout(ours, plan, results);
    if (withPaging) results.ours["page." + size] = MeasurePaging(ours, plan, results);
}

// Message `index` of a workload in the bytes one mode takes: in the ANSI code
// page for ANSI mode, converted to UTF-8 for UTF-8 mode.
struct EncodedMessage {
    std::string title;
    std::string body;
    int style = 0;
};

enum class Text { Ascii, Polish, Mixed };

// Mixed-script text is UTF-8 already, for UTF-8 mode only.
EncodedMessage Encoded(unsigned index, Text text, bool utf8) {
    ChatMessage msg = text == Text::Ascii   ? MakeAsciiChatMessage(index)
                      : text == Text::Mixed ? MakeMixedScriptMessage(index)
                                            : MakeChatMessage(index);
    EncodedMessage out{msg.title, msg.Markup(), msg.style};
    // Mixed-script text must not be converted a second time, which would garble it.
    if (utf8 && text != Text::Mixed) {
        out.title = AnsiToUtf8(out.title);
        out.body = AnsiToUtf8(out.body);
    }
    return out;
}

// One side of the comparison: a control in one mode and what was timed on it.
struct EncodingSide {
    Ours ours;
    bool utf8;
    std::vector<double> appends;
    std::vector<double> relayouts;
    int narrowHeight = 0;

    // utf8 records the mode asked for, not the one the control took; RunEncodingComparison makes
    // sure beforehand that UTF-8 mode is to be had.
    explicit EncodingSide(UINT codePage) : ours(codePage), utf8(codePage == CP_UTF8) {}

    // Makes the text inside the call, so it suits untimed filling only; TimeAppends is the timed
    // counterpart.
    void Add(unsigned index, Text text) {
        EncodedMessage msg = Encoded(index, text, utf8);
        ours.Control().AddMessage(msg.title.c_str(), msg.body.c_str(), msg.style);
    }
    // Timed like MeasureAppend: the text is ready before the watch starts.
    void TimeAppends(int count, Text text) {
        for (int i = 0; i < count; ++i) {
            EncodedMessage msg = Encoded(static_cast<unsigned>(ours.Stored()), text, utf8);
            Stopwatch watch;
            ours.Control().AddMessage(msg.title.c_str(), msg.body.c_str(), msg.style);
            UpdateWindow(ours.Window());
            appends.push_back(watch.Seconds());
        }
        PumpMessages();
    }
    // One 300 -> 200 -> 300 round trip, timed like MeasureRelayout.
    void TimeRelayout() {
        Stopwatch narrow;
        ours.Resize(narrowWidth);
        relayouts.push_back(narrow.Seconds());
        // Has to be read between the two resizes, the only time the narrow layout exists. The
        // callers compare it with the wide height afterwards.
        narrowHeight = ours.Control().totalHeight;
        Stopwatch wide;
        ours.Resize(controlWidth);
        relayouts.push_back(wide.Seconds());
        PumpMessages();
    }
};

// Both modes over one workload, each control in its own window beside the
// other's (visible together, neither covering the other). The timed runs
// alternate between the two in small groups, so that whatever else the
// machine does meanwhile weighs on both alike.
void CompareEncodings(const Plan& plan, Results& results, Text text, const std::string& workload) {
    EncodingSide ansi(CP_ACP);
    EncodingSide utf8(CP_UTF8);
    // The second window starts 10 pixels to the right of the first. A covered window may have less
    // to paint, and the two modes would then not do equal work.
    RECT left = ansi.ours.PlaceHost(0, 0);
    RECT right = utf8.ours.PlaceHost(left.right + 10, 0);
    if (right.right > GetSystemMetrics(SM_CXVIRTUALSCREEN))
        results.notes.push_back("encodings: the screen is too narrow for the two windows side by "
                                "side; one covers part of the other");

    // The UTF-8 side first: should its filling stop at the budget, the ANSI
    // side stops at the same size.
    Stopwatch filling;
    utf8.ours.FillWith(plan.encodingStore, plan.encodingFillBudget,
                       [&](unsigned index) { utf8.Add(index, text); });
    ansi.ours.FillWith(utf8.ours.Stored(), plan.encodingFillBudget,
                       [&](unsigned index) { ansi.Add(index, text); });
    const int stored = utf8.ours.Stored();
    // Either side can fall short: UTF-8 below the planned store, or ANSI below the size UTF-8
    // reached. The comparison goes on with what there is, and the note tells the sizes.
    if (stored < plan.encodingStore || ansi.ours.Stored() != stored)
        results.notes.push_back(Format("encodings, " + workload + ": filling stopped at %.0f (ANSI %.0f) "
                                       "messages (fill time budget)",
                                       stored, ansi.ours.Stored()));
    results.environment.push_back(
        {workload + " fill", Format("%.0f messages in each mode (untimed) in %.0f s", stored,
                                    filling.Seconds())});
    // The same text in the same fonts wraps alike in both modes.
    if (ansi.ours.Control().totalHeight != utf8.ours.Control().totalHeight)
        results.notes.push_back(Format("encodings, " + workload + ": the list is %.0f px tall in ANSI "
                                       "mode and %.0f px in UTF-8 mode; the same text is not laid out alike",
                                       ansi.ours.Control().totalHeight, utf8.ours.Control().totalHeight));

    const int group = 10;
    // Even rounds let ANSI go first and odd rounds UTF-8. The last group takes what is left: an
    // appendBatch of 25 runs as 10, 10 and 5.
    for (int done = 0, round = 0; done < plan.appendBatch; done += group, ++round) {
        int count = std::min(group, plan.appendBatch - done);
        EncodingSide& first = round % 2 ? utf8 : ansi;
        EncodingSide& second = round % 2 ? ansi : utf8;
        first.TimeAppends(count, text);
        second.TimeAppends(count, text);
    }
    results.ours["append." + workload + "_ansi"] = MedianOf(ansi.appends, stored);
    results.ours["append." + workload + "_utf8"] = MedianOf(utf8.appends, stored);

    // The appends have added to both stores, so the count and the wide heights are read afresh;
    // the check after the round trips would fail against the heights from before.
    const int relaidOut = ansi.ours.Stored();
    const int wideHeight[2] = {ansi.ours.Control().totalHeight, utf8.ours.Control().totalHeight};
    for (int round = 0; round < plan.encodingResizeRuns; ++round) {
        (round % 2 ? utf8 : ansi).TimeRelayout();
        (round % 2 ? ansi : utf8).TimeRelayout();
    }
    results.ours["relayout." + workload + "_ansi"] = MedianOf(ansi.relayouts, relaidOut);
    results.ours["relayout." + workload + "_utf8"] = MedianOf(utf8.relayouts, relaidOut);
    EncodingSide* sides[2] = {&ansi, &utf8};
    for (int i = 0; i < 2; ++i)
        if (sides[i]->narrowHeight <= wideHeight[i] || sides[i]->ours.Control().totalHeight != wideHeight[i])
            results.notes.push_back(Format("encodings, " + workload + ", " +
                                               (i ? "UTF-8" : "ANSI") +
                                               ": list height did not follow the width (narrow %.0f px, "
                                               "wide %.0f px)",
                                           sides[i]->narrowHeight, wideHeight[i]));
    // Last, so that the figures above are those of a run without it: the
    // reference of the mixed-script paging.
    if (text == Text::Polish)
        results.ours["page." + workload + "_utf8"] = MeasurePaging(utf8.ours, plan, results, plan.encodingPages);
}

// UTF-8 mode over other scripts: one control filled to the comparison's store
// and timed as its UTF-8 side is. Informational, beside the Polish figures.
void MeasureMixedScripts(const Plan& plan, Results& results) {
    // Tries the first 100 messages as a sample before any control is created, and gives up on the
    // first bad one, since malformed text would not exercise the scripts it is meant to.
    for (unsigned index = 0; index < 100; ++index) {
        ChatMessage msg = MakeMixedScriptMessage(index);
        if (!IsUtf8(msg.title) || !IsUtf8(msg.Markup())) {
            results.notes.push_back(Format("mixed scripts: message %.0f is not well-formed UTF-8; "
                                           "not measured",
                                           index));
            return;
        }
    }
    EncodingSide mixed(CP_UTF8);
    Stopwatch filling;
    mixed.ours.FillWith(plan.encodingStore, plan.encodingFillBudget,
                        [&](unsigned index) { mixed.Add(index, Text::Mixed); });
    const int stored = mixed.ours.Stored();
    if (stored < plan.encodingStore)
        results.notes.push_back(Format("mixed scripts: filling stopped at %.0f messages (fill time budget)",
                                       stored));
    results.environment.push_back(
        {"mixed fill", Format("%.0f messages in UTF-8 mode (untimed) in %.0f s", stored, filling.Seconds())});

    // In groups of 10, as each side of the comparison.
    for (int done = 0; done < plan.appendBatch; done += 10)
        mixed.TimeAppends(std::min(10, plan.appendBatch - done), Text::Mixed);
    results.ours["append.mixed_utf8"] = MedianOf(mixed.appends, stored);

    // As in CompareEncodings, count and height are taken after the appends, which changed both.
    const int relaidOut = mixed.ours.Stored();
    const int wideHeight = mixed.ours.Control().totalHeight;
    for (int round = 0; round < plan.encodingResizeRuns; ++round) mixed.TimeRelayout();
    results.ours["relayout.mixed_utf8"] = MedianOf(mixed.relayouts, relaidOut);
    if (mixed.narrowHeight <= wideHeight || mixed.ours.Control().totalHeight != wideHeight)
        results.notes.push_back(Format("mixed scripts: list height did not follow the width (narrow %.0f px, "
                                       "wide %.0f px)",
                                       mixed.narrowHeight, wideHeight));

    results.ours["page.mixed_utf8"] = MeasurePaging(mixed.ours, plan, results, plan.encodingPages);
}

}  // namespace

void RunEncodingComparison(const Plan& plan, Results& results) {
    // RunOurControl does this too, so neither function relies on the other having run first.
    RegisterWindowClass(GetModuleHandleA(nullptr));
    {
        // A throwaway control shows whether the mode is available: the encoding is read back and
        // compared. The block destroys it before the comparison creates its own windows.
        Ours probe(CP_UTF8);
        if (probe.Control().TextEncoding() != CP_UTF8) {
            results.environment.push_back({"UTF-8 mode", "refused by SetTextEncoding(CP_UTF8): not measured"});
            results.notes.push_back("UTF-8 mode is not available: SetTextEncoding(CP_UTF8) returned -1");
            return;
        }
    }
    results.environment.push_back(
        {"encodings", "ANSI mode (code page " + std::to_string(GetACP()) +
                          " bytes) and UTF-8 mode (the same text converted), " +
                          std::to_string(plan.encodingStore) + " messages each"});
    CompareEncodings(plan, results, Text::Ascii, "ascii");
    CompareEncodings(plan, results, Text::Polish, "polish");
    results.environment.push_back(
        {"scripts", "UTF-8 mode over Greek, Ukrainian, Hebrew, Arabic, Japanese and Chinese words and "
                    "emoji, " + std::to_string(plan.encodingStore) + " messages, " +
                        std::to_string(plan.encodingPages) + " pages"});
    MeasureMixedScripts(plan, results);
}

void RunOurControl(const Plan& plan, Results& results) {
    RegisterWindowClass(GetModuleHandleA(nullptr));
    {
        Ours ours;
        ours.Add(MakeChatMessage(0));
        // Every timed operation ends with UpdateWindow: it only paints when
        // the window system keeps an update region for the window.
        if (!HasPendingPaint(ours.Window()))
            results.notes.push_back("the control has no update region after AddMessage: "
                                    "its WM_PAINT is not part of the figures");
        // Paints the region just tested, so that filling starts with no paint pending.
        UpdateWindow(ours.Window());

        double filling = 0;
        // The three fills share one time budget. filling adds up what is spent, so with a budget
        // of 60 s and 15 s used, the next fill gets 45 s. One that stops early leaves a smaller
        // store, and the run continues with it.
        auto fill = [&](int count) {
            Stopwatch watch;
            bool complete = ours.FillTo(count, plan.fillBudget - filling);
            filling += watch.Seconds();
            if (!complete)
                results.notes.push_back(Format("filling stopped at %.0f of %.0f messages (fill time "
                                               "budget): later figures are at that size",
                                               ours.Stored(), count));
        };
        fill(plan.small);
        // The baseline for the memory growth. It is taken with the small store already in place,
        // so that the fixed costs of the control cancel out in the difference.
        std::size_t smallBytes = WorkingSetBytes();
        std::size_t smallPrivate = PrivateBytes();
        int smallStored = ours.Stored();
        MeasureAt(ours, plan, "small", results, true);

        fill(plan.mid);
        results.platform["alloc.mid"] = MeasureAllocation(ours.Stored());
        results.ours["relayout.mid"] = MeasureRelayout(ours, plan, results);

        fill(plan.large);
        // Counted from the real sizes, because MeasureAt has appended messages of its own and a
        // fill may have stopped early.
        int grown = ours.Stored() - smallStored;
        results.ours["ws_per_msg"] = Count(
            (static_cast<double>(WorkingSetBytes()) - static_cast<double>(smallBytes)) / grown,
            ours.Stored());
        results.ours["private_per_msg"] = Count(
            (static_cast<double>(PrivateBytes()) - static_cast<double>(smallPrivate)) / grown,
            ours.Stored());
        MeasureAt(ours, plan, "large", results, true);
        // The last work on this control, so that the selection it makes cannot weigh on the other
        // figures.
        results.ours["drag"] = MeasureDrag(ours, plan, results);
        results.environment.push_back(
            {"our fill", Format("%.0f messages added (window hidden, untimed) in %.0f s",
                                ours.Stored(), filling)});
    }
    // Counted once the block above has destroyed the control, so it shows the GDI objects that
    // outlive it; no messages are stored by then, hence the 0.
    results.ours["gdi.after"] = Count(ListMsgsLiveGdiObjects(), 0);
    MeasureTick(plan, results);
}

}  // namespace bench
