// Right-to-left and mixed bodies: their elements cut where their levels
// say, and every line reordered with ScriptLayout.
#include "model/Bidi.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <usp10.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Msg.h"
#include "MsgStyle.h"
#include "model/BidiPlan.h"
#include "model/Piece.h"
#include "text/Measure.h"

namespace bidi {

namespace {

long long& steps = StepCounter();

bool IsSpaces(const std::string& body, const cMsgItem& item) {
    if (item.kind == ItemKind::Emoticon || item.textLength <= 0) return false;
    const int length = static_cast<int>(body.size());
    if (item.textStart < 0 || item.textStart + item.textLength > length) return false;
    for (int k = item.textStart; k < item.textStart + item.textLength; ++k)
        if (body[static_cast<size_t>(k)] != ' ') return false;
    return true;
}

// Drawn from the same top as the whole, its letters stand on the whole's
// baseline.
cMsgItem MakePiece(const cMsgItem& source, SIZE size, int textStart, int length) {
    return PieceOf(source, source.x, source.y, size.cx, source.cy, textStart, length);
}


// Room a layout pass reuses from one message to the next (layout runs on
// one thread at a time per control, but controls may live on several).
struct Scratch {
    std::vector<size_t> starts, firstOut;
    std::vector<int> line, visualToLogical;
    std::vector<BYTE> levels;
    std::vector<unsigned> cutStart, cutCount;
    std::vector<unsigned char> level;
    std::vector<Stretch> stretches;
    std::vector<Plan::Cut> cuts;
    std::vector<BYTE> runLevels;
    std::vector<int> runStarts, runOrder;
};
thread_local Scratch scratch;

// Gives the pieces of `source` their widths from `cuts`, together the room
// line breaking gave the whole: a word shaped in parts may measure a pixel
// or two apart.
void FitPieces(cMsgItem* pieces, const Plan::Cut* cuts, size_t count, const cMsgItem& source) {
    long long width = 0;
    for (size_t k = 0; k < count; ++k) {
        pieces[k] = MakePiece(source, SIZE{cuts[k].cx, source.cy}, cuts[k].fromByte, cuts[k].toByte - cuts[k].fromByte);
        width += cuts[k].cx;
    }
    if (width < source.cx) pieces[count - 1].cx += static_cast<int>(source.cx - width);
    for (size_t k = count; k-- > 0 && width > source.cx;) {
        const long long take = std::min<long long>(width - source.cx, pieces[k].cx);
        pieces[k].cx -= static_cast<int>(take);
        width -= take;
    }
}

// Cuts the elements as the plan says (and the pieces of cut words where
// they stand at several levels), and gives every element its level; in
// place, from the end, so that a later layout reuses the room an earlier
// one made. `firstOut[i]`: where element i's first output stands.
void ApplyCuts(cMsg& msg, const Plan& plan, const cMsgStyle& style, cMeasurer& measurer,
               std::vector<size_t>& firstOut) {
    std::vector<cMsgItem>& items = msg.items;
    const size_t n = items.size();
    firstOut.resize(n + 1);
    bool pieces = false;
    for (size_t i = 2; i < n && !pieces; ++i) pieces = items[i].kind == ItemKind::Piece;
    if (plan.cuts.empty() && !pieces) {
        // Nothing to cut: the parser's elements and their levels.
        msg.bidi.Make().itemLevels.assign(plan.levels.begin(), plan.levels.end());
        for (size_t i = 0; i <= n; ++i) firstOut[i] = i;
        return;
    }
    // What element i becomes: cutCount[i] pieces from all[cutStart[i]]
    // (the plan's cuts, then those of cut words' pieces measured now),
    // else itself at level[i]. A parser's element cut stays, hidden.
    std::vector<Plan::Cut>& all = scratch.cuts;
    std::vector<unsigned>& cutStart = scratch.cutStart;
    std::vector<unsigned>& cutCount = scratch.cutCount;
    std::vector<unsigned char>& level = scratch.level;
    all.assign(plan.cuts.begin(), plan.cuts.end());
    cutStart.assign(n, 0);
    cutCount.assign(n, 0);
    level.assign(n, plan.direction);
    std::vector<Stretch>& stretches = scratch.stretches;
    size_t next = 0, source = 0, total = 0;
    for (size_t i = 0; i < n; ++i) {
        const cMsgItem& item = items[i];
        ++steps;
        if (i >= 2 && item.kind == ItemKind::Piece) {
            int from = 0, to = 0;
            BytesOf(msg, item, from, to);
            StretchesOf(plan, from, to, stretches);
            if (stretches.size() > 1) {
                // A cut word's piece at several levels: measured now, its
                // span being the width's.
                measurer.Select(style.BodyFont(item.bold, item.italic, item.underline));
                cutStart[i] = static_cast<unsigned>(all.size());
                for (const Stretch& st : stretches) {
                    const SIZE size = measurer.Measure(msg.body.data() + st.fromByte, st.toByte - st.fromByte);
                    all.push_back({0, st.fromByte, st.toByte, st.level, static_cast<int>(size.cx)});
                }
                cutCount[i] = static_cast<unsigned>(stretches.size());
                total += stretches.size();
            } else {
                if (!stretches.empty()) level[i] = stretches[0].level;
                ++total;
            }
            continue;
        }
        while (next < plan.cuts.size() && plan.cuts[next].item < static_cast<int>(source)) ++next;
        size_t count = 0;
        while (next + count < plan.cuts.size() && plan.cuts[next + count].item == static_cast<int>(source)) ++count;
        if (source < plan.levels.size()) level[i] = plan.levels[source];
        if (count > 0 && item.kind == ItemKind::Text) {
            cutStart[i] = static_cast<unsigned>(next);
            cutCount[i] = static_cast<unsigned>(count);
            total += count + 1;
        } else {
            ++total;
        }
        ++source;
    }
    // Room for all first: past it nothing allocates, and the elements move.
    items.resize(total);
    msg.bidi.Make().itemLevels.resize(total);
    size_t write = total;
    for (size_t i = n; i-- > 0;) {
        cMsgItem& item = items[i];
        const unsigned count = cutCount[i];
        if (count == 0) {
            msg.bidi.Make().itemLevels[--write] = level[i];
            if (write != i) items[write] = std::move(item);
            firstOut[i] = write;
            continue;
        }
        const bool piece = i >= 2 && item.kind == ItemKind::Piece;
        cMsgItem whole = std::move(item);
        const size_t hidden = piece ? write : write - 1;
        write = hidden - count;
        FitPieces(items.data() + write, all.data() + cutStart[i], count, whole);
        for (unsigned k = 0; k < count; ++k) msg.bidi.Make().itemLevels[write + k] = all[cutStart[i] + k].level;
        if (!piece) {
            // The pieces stand before the run they cut, which is hidden.
            whole.hiddenKind = ItemKind::Text;
            whole.kind = ItemKind::Hidden;
            items[hidden] = std::move(whole);
            msg.bidi.Make().itemLevels[hidden] = plan.direction;
        }
        firstOut[i] = write;
    }
    firstOut[n] = total;
}

// ScriptLayout's order of a line's levels. Lines of chat repeat a few
// patterns of levels over and over: each is asked once, and its answer kept
// (a few thousand at most, on each thread).
struct KnownOrder {
    std::vector<BYTE> levels;
    std::vector<int> order;
};
thread_local std::unordered_map<unsigned long long, KnownOrder> knownOrders;

void RunOrder(const std::vector<BYTE>& levels, std::vector<int>& visualToLogical) {
    const int n = static_cast<int>(levels.size());
    unsigned long long h = 1469598103934665603ULL;
    for (BYTE level : levels) h = (h ^ level) * 1099511628211ULL;
    steps += n;
    auto known = knownOrders.find(h);
    if (known != knownOrders.end() && known->second.levels == levels) {
        std::copy(known->second.order.begin(), known->second.order.end(), visualToLogical.begin());
        return;
    }
    if (FAILED(ScriptLayout(n, levels.data(), visualToLogical.data(), nullptr)))
        for (int k = 0; k < n; ++k) visualToLogical[static_cast<size_t>(k)] = k;
    if (knownOrders.size() >= 4096) knownOrders.clear();
    KnownOrder& kept = knownOrders[h];
    kept.levels = levels;
    kept.order.assign(visualToLogical.begin(), visualToLogical.begin() + n);
}

// The same for the elements of a line: its runs of one level are ordered
// as ScriptLayout orders their levels, and a run at an odd level reads
// backwards (reversed an odd number of times), at an even one forwards.
void VisualOrder(const std::vector<BYTE>& levels, std::vector<int>& visualToLogical) {
    std::vector<BYTE>& runLevels = scratch.runLevels;
    std::vector<int>& runStarts = scratch.runStarts;
    std::vector<int>& runOrder = scratch.runOrder;
    runLevels.clear();
    runStarts.clear();
    const int n = static_cast<int>(levels.size());
    for (int k = 0; k < n; ++k) {
        if (k == 0 || levels[static_cast<size_t>(k)] != levels[static_cast<size_t>(k) - 1]) {
            runLevels.push_back(levels[static_cast<size_t>(k)]);
            runStarts.push_back(k);
        }
    }
    runStarts.push_back(n);
    runOrder.resize(runLevels.size());
    RunOrder(runLevels, runOrder);
    size_t v = 0;
    for (int r : runOrder) {
        const int from = runStarts[static_cast<size_t>(r)], to = runStarts[static_cast<size_t>(r) + 1];
        if (runLevels[static_cast<size_t>(r)] & 1)
            for (int k = to; k-- > from;) visualToLogical[v++] = k;
        else
            for (int k = from; k < to; ++k) visualToLogical[v++] = k;
    }
}

// Places the line's elements in visual order, from the left in a left to
// right body, from the right edge in a right-to-left one.
void OrderLine(cMsg& msg, const std::vector<int>& line, int direction, int lineWidth, std::vector<BYTE>& levels,
               std::vector<int>& visualToLogical) {
    const int n = static_cast<int>(line.size());
    if (n == 0) return;
    levels.resize(static_cast<size_t>(n));
    bool mixed = direction != 0;
    for (int k = 0; k < n; ++k) {
        levels[static_cast<size_t>(k)] = msg.ItemLevels()[static_cast<size_t>(line[static_cast<size_t>(k)])];
        mixed = mixed || levels[static_cast<size_t>(k)] != 0;
    }
    if (!mixed) return;
    // L1: spaces that end a line stand at the paragraph's level.
    for (int k = n - 1; k >= 0 && IsSpaces(msg.body, msg.items[static_cast<size_t>(line[static_cast<size_t>(k)])]); --k)
        levels[static_cast<size_t>(k)] = static_cast<BYTE>(direction);
    visualToLogical.resize(static_cast<size_t>(n));
    bool even = true;
    for (int k = 1; k < n && even; ++k) even = levels[static_cast<size_t>(k)] == levels[0];
    if (even) {
        // One level: the line reads one way, as ScriptLayout would say.
        for (int k = 0; k < n; ++k) visualToLogical[static_cast<size_t>(k)] = (levels[0] & 1) ? n - 1 - k : k;
    } else {
        VisualOrder(levels, visualToLogical);
    }
    long long total = 0;
    for (int k = 0; k < n; ++k) total += msg.items[static_cast<size_t>(line[static_cast<size_t>(k)])].cx;
    long long x = direction ? std::max<long long>(0, lineWidth - total) : 0;
    for (int v = 0; v < n; ++v) {
        ++steps;
        cMsgItem& item = msg.items[static_cast<size_t>(line[static_cast<size_t>(visualToLogical[static_cast<size_t>(v)])])];
        item.x = static_cast<int>(std::min<long long>(x, INT_MAX));
        x += item.cx;
    }
}

}  // namespace

void OrderLines(cMsg& msg, const cMsgStyle& style, int lineWidth, cMeasurer& measurer,
                const std::vector<size_t>& lineStarts) {
    msg.ClearItemLevels();
    if (!measurer.Utf8()) return;
    // What the last layout found holds while the elements are the same: a
    // new width costs no analysis and no measuring.
    const unsigned long long signature = SignatureOf(msg);
    std::shared_ptr<const Plan> plan = msg.bidi.get() ? msg.bidi.get()->plan : nullptr;
    if (!plan || plan->signature != signature) {
        plan = MakePlan(msg, style, measurer, signature);
        msg.bidi.Make().plan = plan;
    }
    if (plan->levels.empty()) return;
    const int direction = plan->direction;
    std::vector<size_t>& firstOut = scratch.firstOut;
    ApplyCuts(msg, *plan, style, measurer, firstOut);
    msg.bidi.Make().direction = static_cast<unsigned char>(direction);

    // Each line from where it starts to where the next one does.
    std::vector<size_t>& starts = scratch.starts;
    starts.clear();
    for (size_t at : lineStarts) starts.push_back(firstOut[std::min(at, firstOut.size() - 1)]);
    starts.push_back(msg.items.size());
    std::sort(starts.begin(), starts.end());
    std::vector<int>& line = scratch.line;
    std::vector<BYTE>& levels = scratch.levels;
    std::vector<int>& visualToLogical = scratch.visualToLogical;
    size_t from = 2;
    for (size_t to : starts) {
        if (to <= from) continue;
        line.clear();
        for (size_t i = from; i < to && i < msg.items.size(); ++i)
            if (msg.items[i].Draws()) line.push_back(static_cast<int>(i));
        OrderLine(msg, line, direction, lineWidth, levels, visualToLogical);
        from = to;
    }
}

}  // namespace bidi
