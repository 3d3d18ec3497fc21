#include "Report.h"

#include <cmath>
#include <vector>

namespace bench {
namespace {

enum class Kind { Seconds, SecondsPerMessage, Bytes, Count };

struct Row {
    const char* label;
    Kind kind;
    const char* ours;  // key in Results::ours, or null
    const char* peer;  // key in Results::peer, or null
};

// The "large" rows compare with the peer's largest store.
const Row rows[] = {
    {"append + repaint, per message", Kind::Seconds, "append.small", "append.small"},
    {"append + repaint, per message", Kind::Seconds, "append.large", "append.large"},
    {"re-layout (one resize), whole list", Kind::Seconds, "relayout.small", "relayout.small"},
    {"re-layout (one resize), whole list", Kind::Seconds, "relayout.mid", nullptr},
    {"re-layout (one resize), whole list", Kind::Seconds, "relayout.large", "relayout.large"},
    {"re-layout, per message", Kind::SecondsPerMessage, "relayout.small", "relayout.small"},
    {"re-layout, per message", Kind::SecondsPerMessage, "relayout.mid", nullptr},
    {"re-layout, per message", Kind::SecondsPerMessage, "relayout.large", "relayout.large"},
    {"page down + repaint, per page", Kind::Seconds, "page.small", "page.small"},
    {"page down + repaint, per page", Kind::Seconds, "page.large", "page.large"},
    {"animation tick: OnTimer() (demo's 25)", Kind::Seconds, "tick", nullptr},
    {"  tick + its WM_PAINT", Kind::Seconds, "tick_painted", nullptr},
    {"  pictures redrawn per tick", Kind::Count, "tick_pictures", nullptr},
    {"  WM_PAINT alone (back buffer copy)", Kind::Seconds, "paint", nullptr},
    {"drag: one WM_MOUSEMOVE over 1,000 msgs", Kind::Seconds, "drag", nullptr},
    {"working set growth per message", Kind::Bytes, "ws_per_msg", "ws_per_msg"},
    {"private bytes growth per message", Kind::Bytes, "private_per_msg", nullptr},
    {"GDI objects (control's own count)", Kind::Count, "gdi.small", nullptr},
    {"GDI objects (control's own count)", Kind::Count, "gdi.large", nullptr},
    {"GDI objects after destroying it", Kind::Count, "gdi.after", nullptr},
    {"GDI objects (GetGuiResources)", Kind::Count, "gui_gdi.small", "gui_gdi.small"},
    {"GDI objects (GetGuiResources)", Kind::Count, "gui_gdi.large", "gui_gdi.large"},
};

// Our control over the same text: `ours` is the key of ANSI mode, `peer` that of UTF-8 mode.
const Row encodingRows[] = {
    {"append + repaint per message, ASCII", Kind::Seconds, "append.ascii_ansi", "append.ascii_utf8"},
    {"re-layout (one resize), ASCII", Kind::Seconds, "relayout.ascii_ansi", "relayout.ascii_utf8"},
    {"append + repaint per message, Polish", Kind::Seconds, "append.polish_ansi", "append.polish_utf8"},
    {"re-layout (one resize), Polish", Kind::Seconds, "relayout.polish_ansi", "relayout.polish_utf8"},
};

// Our control in UTF-8 mode: `ours` is the key of Polish text, `peer` that of
// other scripts. Informational, no targets.
const Row scriptRows[] = {
    {"append + repaint per message, mixed scripts (UTF-8)", Kind::Seconds, "append.polish_utf8",
     "append.mixed_utf8"},
    {"re-layout (one resize), mixed scripts (UTF-8)", Kind::Seconds, "relayout.polish_utf8",
     "relayout.mixed_utf8"},
    {"page down + repaint per page, mixed scripts (UTF-8)", Kind::Seconds, "page.polish_utf8",
     "page.mixed_utf8"},
};

const Row platformRows[] = {
    {"scroll bar redraw (SetScrollPos, redraw)", Kind::Seconds, "scrollbar", nullptr},
    {"WM_PAINT copying a client-sized bitmap", Kind::Seconds, "paint", nullptr},
    {"PeekMessageA (PM_NOREMOVE)", Kind::Seconds, "peek", nullptr},
    {"FillRect of the client area, memory DC", Kind::Seconds, "backbuffer_fill", nullptr},
    {"one 2,600-byte allocation (a message's items)", Kind::Seconds, "alloc.small", nullptr},
    {"one 2,600-byte allocation (a message's items)", Kind::Seconds, "alloc.mid", nullptr},
    {"one 2,600-byte allocation (a message's items)", Kind::Seconds, "alloc.large", nullptr},
};

const Figure* Find(const std::map<std::string, Figure>& figures, const char* key) {
    if (!key) return nullptr;
    auto found = figures.find(key);
    return found == figures.end() || !found->second.Valid() ? nullptr : &found->second;
}

double ValueOf(const Figure& figure, Kind kind) {
    if (kind == Kind::SecondsPerMessage) return figure.stored ? figure.value / figure.stored : NAN;
    return figure.value;
}

std::string Grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string Shown(double value, Kind kind) {
    char text[40];
    if (std::isnan(value)) return "-";
    switch (kind) {
        case Kind::Seconds:
        case Kind::SecondsPerMessage:
            if (value < 1e-3)
                std::snprintf(text, sizeof text, "%.1f us", value * 1e6);
            else if (value < 1)
                std::snprintf(text, sizeof text, "%.2f ms", value * 1e3);
            else
                std::snprintf(text, sizeof text, "%.2f s", value);
            return text;
        case Kind::Bytes:
            std::snprintf(text, sizeof text, "%.0f B", value);
            return text;
        case Kind::Count:
            if (value == std::floor(value)) return Grouped(static_cast<long long>(value));
            std::snprintf(text, sizeof text, "%.1f", value);
            return text;
    }
    return "-";
}

enum class Compare { AtMost, AtLeast, Below, Equal };

// An estimated figure is shown with a leading "~".
std::string Marked(const Figure* figure, double value, Kind kind) {
    return (figure && figure->estimated ? "~" : "") + Shown(value, kind);
}

struct Target {
    std::string name;
    double value;
    Compare compare;
    double limit;
    std::string shown;
    bool Known() const { return !std::isnan(value); }
    bool Pass() const {
        switch (compare) {
            case Compare::AtMost: return value <= limit;
            case Compare::AtLeast: return value >= limit;
            case Compare::Below: return value < limit;
            case Compare::Equal: return value == limit;
        }
        return false;
    }
};

double Ratio(const Figure* top, const Figure* bottom) {
    return top && bottom && bottom->value != 0 ? top->value / bottom->value : NAN;
}

std::string Times(double ratio) {
    if (std::isnan(ratio)) return "-";
    char text[40];
    std::snprintf(text, sizeof text, ratio < 10 ? "%.2fx" : "%.0fx", ratio);
    return text;
}

std::string Trimmed(const char* label) {
    while (*label == ' ') ++label;
    return label;
}

double ValueOrNan(const Figure* figure) { return figure ? figure->value : NAN; }

std::vector<Target> Evaluate(const Plan& plan, const Results& r) {
    const Figure* appendSmall = Find(r.ours, "append.small");
    const Figure* pageSmall = Find(r.ours, "page.small");
    const Figure* relayout = Find(r.ours, "relayout.large");
    const Figure* gdiSmall = Find(r.ours, "gdi.small");
    const Figure* gdiLarge = Find(r.ours, "gdi.large");
    const std::string small = Grouped(plan.small), large = Grouped(plan.large);
    std::vector<Target> targets;
    auto ratioTarget = [&](const std::string& name, double ratio, Compare compare, double limit) {
        targets.push_back({name, ratio, compare, limit, Times(ratio)});
    };
    auto timeTarget = [&](const std::string& name, const Figure* figure, double limit) {
        targets.push_back({name, ValueOrNan(figure), Compare::Below, limit,
                           Marked(figure, ValueOrNan(figure), Kind::Seconds)});
    };

    ratioTarget("append: peer / ours at " + small + " >= 50x",
                Ratio(Find(r.peer, "append.small"), appendSmall), Compare::AtLeast, 50);
    ratioTarget("append: at " + large + " / at " + small + " <= 1.5x",
                Ratio(Find(r.ours, "append.large"), appendSmall), Compare::AtMost, 1.5);
    // A shorter run keeps the budget per message: 300 ms per 100,000.
    int relaidOut = relayout ? relayout->stored : plan.large;
    double relayoutLimit = 0.3 * relaidOut / 100000.0;
    timeTarget("re-layout of " + Grouped(relaidOut) + " msgs < " + Shown(relayoutLimit, Kind::Seconds),
               relayout, relayoutLimit);
    ratioTarget("page: ours / peer at " + small + " <= 1/5",
                Ratio(pageSmall, Find(r.peer, "page.small")), Compare::AtMost, 0.2);
    ratioTarget("page: at " + large + " / at " + small + " <= 1.5x",
                Ratio(Find(r.ours, "page.large"), pageSmall), Compare::AtMost, 1.5);
    timeTarget("animation tick < 0.5 ms", Find(r.ours, "tick"), 0.5e-3);
    timeTarget("drag move < 5 ms", Find(r.ours, "drag"), 5e-3);
    const char* const encodingTargets[] = {"append, ASCII", "re-layout, ASCII", "append, Polish",
                                           "re-layout, Polish"};
    static_assert(sizeof encodingTargets / sizeof *encodingTargets == sizeof encodingRows / sizeof *encodingRows,
                  "one target for each encoding row");
    for (size_t i = 0; i < sizeof encodingRows / sizeof *encodingRows; ++i) {
        const Figure* ansi = Find(r.ours, encodingRows[i].ours);
        const Figure* utf8 = Find(r.ours, encodingRows[i].peer);
        std::string stored = ansi ? " at " + Grouped(ansi->stored) : std::string();
        ratioTarget(std::string("UTF-8 / ANSI ") + encodingTargets[i] + stored + " <= 1.5x",
                    Ratio(utf8, ansi), Compare::AtMost, 1.5);
    }
    double growth = gdiSmall && gdiLarge ? gdiLarge->value - gdiSmall->value : NAN;
    targets.push_back({"GDI objects: same at " + small + " and " + large, growth, Compare::Equal, 0,
                       std::isnan(growth) ? "-"
                                          : Shown(gdiSmall->value, Kind::Count) + " vs " +
                                                Shown(gdiLarge->value, Kind::Count)});
    return targets;
}

std::string StoredOf(const Figure* figure) {
    return figure && figure->stored ? Grouped(figure->stored) : "";
}

// JSON text of a number; NaN becomes null.
std::string Number(double value) {
    if (std::isnan(value)) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

void WriteFigures(std::FILE* out, const std::map<std::string, Figure>& figures) {
    std::fprintf(out, "{");
    const char* comma = "";
    for (const auto& [key, figure] : figures) {
        std::fprintf(out, "%s\n    %s: {\"value\": %s, \"stored\": %d, \"samples\": %d, \"estimated\": %s}",
                     comma, Quoted(key).c_str(), Number(figure.value).c_str(), figure.stored,
                     figure.samples, figure.estimated ? "true" : "false");
        comma = ",";
    }
    std::fprintf(out, "\n  }");
}

const char* UnitOf(Kind kind) {
    switch (kind) {
        case Kind::Seconds: return "s";
        case Kind::SecondsPerMessage: return "s/message";
        case Kind::Bytes: return "bytes";
        case Kind::Count: return "count";
    }
    return "";
}

}  // namespace

void PrintReport(const Plan& plan, const Results& results, std::FILE* out) {
    std::fprintf(out,
                 "\nListMsgs benchmark%s: medians. Append, re-layout and page include the WM_PAINT\n"
                 "they cause (UpdateWindow); the tick and the drag move time the handler alone.\n",
                 plan.quick ? " (--quick)" : "");
    for (const auto& [name, value] : results.environment)
        std::fprintf(out, "  %-13s %s\n", (name + ":").c_str(), value.c_str());
    std::fprintf(out, "\n%-38s %9s %11s   %9s %11s   %9s\n", "figure", "stored", "ListMsgs", "stored",
                 "RichEdit", "peer/ours");
    std::fprintf(out, "%s\n", std::string(38 + 2 * 24 + 12, '-').c_str());
    for (const Row& row : rows) {
        const Figure* ours = Find(results.ours, row.ours);
        const Figure* peer = Find(results.peer, row.peer);
        if (!ours && !peer) continue;
        double oursValue = ours ? ValueOf(*ours, row.kind) : NAN;
        double peerValue = peer ? ValueOf(*peer, row.kind) : NAN;
        std::string ratio = row.kind == Kind::Count ? "" : Times(peer && ours ? peerValue / oursValue : NAN);
        std::fprintf(out, "%-38s %9s %11s   %9s %11s   %9s\n", row.label, StoredOf(ours).c_str(),
                     Marked(ours, oursValue, row.kind).c_str(), StoredOf(peer).c_str(),
                     Marked(peer, peerValue, row.kind).c_str(), ratio.c_str());
    }
    bool encodings = false;
    for (const Row& row : encodingRows) {
        const Figure* ansi = Find(results.ours, row.ours);
        const Figure* utf8 = Find(results.ours, row.peer);
        if (!ansi && !utf8) continue;
        if (!encodings)
            std::fprintf(out, "\nListMsgs in ANSI mode and in UTF-8 mode, the same text (side by side)\n"
                              "%-38s %9s %11s   %11s   %10s\n%s\n",
                         "figure", "stored", "ANSI", "UTF-8", "UTF-8/ANSI",
                         std::string(38 + 10 + 12 + 14 + 13, '-').c_str());
        encodings = true;
        std::fprintf(out, "%-38s %9s %11s   %11s   %10s\n", row.label, StoredOf(ansi ? ansi : utf8).c_str(),
                     Shown(ValueOrNan(ansi), row.kind).c_str(), Shown(ValueOrNan(utf8), row.kind).c_str(),
                     Times(Ratio(utf8, ansi)).c_str());
    }
    bool scripts = false;
    for (const Row& row : scriptRows) {
        const Figure* latin = Find(results.ours, row.ours);
        const Figure* mixed = Find(results.ours, row.peer);
        if (!mixed) continue;
        if (!scripts)
            std::fprintf(out, "\nListMsgs in UTF-8 mode, other scripts beside Polish (informational, no targets)\n"
                              "%-52s %9s %11s   %9s %11s   %12s\n%s\n",
                         "figure", "stored", "Polish", "stored", "mixed", "mixed/Polish",
                         std::string(52 + 2 * 24 + 15, '-').c_str());
        scripts = true;
        std::fprintf(out, "%-52s %9s %11s   %9s %11s   %12s\n", row.label, StoredOf(latin).c_str(),
                     Shown(ValueOrNan(latin), row.kind).c_str(), StoredOf(mixed).c_str(),
                     Shown(ValueOrNan(mixed), row.kind).c_str(), Times(Ratio(mixed, latin)).c_str());
    }
    if (!results.platform.empty())
        std::fprintf(out, "\nPlatform reference (plain windows of the bench and the heap, same run)\n");
    for (const Row& row : platformRows) {
        const Figure* figure = Find(results.platform, row.ours);
        if (!figure) continue;
        std::string stored = figure->stored ? "  with " + Grouped(figure->stored) + " messages stored" : "";
        std::fprintf(out, "  %-44s %11s%s\n", row.label, Shown(figure->value, row.kind).c_str(),
                     stored.c_str());
    }
    std::fprintf(out, "\nTargets\n");
    for (const Target& target : Evaluate(plan, results))
        std::fprintf(out, "  %-4s %-46s %s\n", !target.Known() ? "n/a" : target.Pass() ? "PASS" : "MISS",
                     target.name.c_str(), target.shown.c_str());
    if (!results.notes.empty()) std::fprintf(out, "\nNotes\n");
    for (const std::string& note : results.notes) std::fprintf(out, "  - %s\n", note.c_str());
    std::fflush(out);
}

bool WriteJson(const Plan& plan, const Results& results, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "{\n  \"quick\": %s,\n  \"environment\": {", plan.quick ? "true" : "false");
    const char* comma = "";
    for (const auto& [name, value] : results.environment) {
        std::fprintf(out, "%s\n    %s: %s", comma, Quoted(name).c_str(), Quoted(value).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  },\n  \"rows\": [");
    comma = "";
    for (const Row& row : rows) {
        const Figure* ours = Find(results.ours, row.ours);
        const Figure* peer = Find(results.peer, row.peer);
        if (!ours && !peer) continue;
        double oursValue = ours ? ValueOf(*ours, row.kind) : NAN;
        double peerValue = peer ? ValueOf(*peer, row.kind) : NAN;
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"ours_stored\": %d, \"ours\": %s, "
                     "\"peer_stored\": %d, \"peer\": %s, \"peer_over_ours\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), UnitOf(row.kind), ours ? ours->stored : 0,
                     Number(oursValue).c_str(), peer ? peer->stored : 0, Number(peerValue).c_str(),
                     Number(row.kind == Kind::Count || !ours || !peer ? NAN : peerValue / oursValue).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"encoding_rows\": [");
    comma = "";
    for (const Row& row : encodingRows) {
        const Figure* ansi = Find(results.ours, row.ours);
        const Figure* utf8 = Find(results.ours, row.peer);
        if (!ansi && !utf8) continue;
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"stored\": %d, \"ansi\": %s, "
                     "\"utf8\": %s, \"utf8_over_ansi\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), UnitOf(row.kind),
                     (ansi ? ansi : utf8)->stored, Number(ValueOrNan(ansi)).c_str(),
                     Number(ValueOrNan(utf8)).c_str(), Number(Ratio(utf8, ansi)).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"script_rows\": [");
    comma = "";
    for (const Row& row : scriptRows) {
        const Figure* latin = Find(results.ours, row.ours);
        const Figure* mixed = Find(results.ours, row.peer);
        if (!mixed) continue;
        std::fprintf(out,
                     "%s\n    {\"figure\": %s, \"unit\": \"%s\", \"polish_stored\": %d, \"polish_utf8\": %s, "
                     "\"mixed_stored\": %d, \"mixed_utf8\": %s, \"mixed_over_polish\": %s}",
                     comma, Quoted(Trimmed(row.label)).c_str(), UnitOf(row.kind), latin ? latin->stored : 0,
                     Number(ValueOrNan(latin)).c_str(), mixed->stored, Number(mixed->value).c_str(),
                     Number(Ratio(mixed, latin)).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"targets\": [");
    comma = "";
    for (const Target& target : Evaluate(plan, results)) {
        std::fprintf(out, "%s\n    {\"target\": %s, \"value\": %s, \"limit\": %s, \"pass\": %s}", comma,
                     Quoted(target.name).c_str(), Number(target.value).c_str(),
                     Number(target.limit).c_str(),
                     !target.Known() ? "null" : target.Pass() ? "true" : "false");
        comma = ",";
    }
    std::fprintf(out, "\n  ],\n  \"ours\": ");
    WriteFigures(out, results.ours);
    std::fprintf(out, ",\n  \"peer\": ");
    WriteFigures(out, results.peer);
    std::fprintf(out, ",\n  \"platform\": ");
    WriteFigures(out, results.platform);
    std::fprintf(out, ",\n  \"notes\": [");
    comma = "";
    for (const std::string& note : results.notes) {
        std::fprintf(out, "%s\n    %s", comma, Quoted(note).c_str());
        comma = ",";
    }
    std::fprintf(out, "\n  ]\n}\n");
    return std::fclose(out) == 0;
}

}  // namespace bench
