// listmsgs_bench: our control and a RichEdit peer doing the same work at the
// same size, one table with both, the same figures as JSON.
//   listmsgs_bench [--quick] [--no-peer] [--no-million] [--json PATH] [--large N] [--peer-large N]
//                  [--million N]
#include <windows.h>
#include <uxtheme.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bidi.h"
#include "Clock.h"
#include "DemoContent.h"
#include "DemoSetup.h"
#include "Hostile.h"
#include "HostWindow.h"
#include "OurControl.h"
#include "Phases.h"
#include "Follow.h"
#include "PlatformCosts.h"
#include "Report.h"

namespace {

using bench::Plan;
using bench::Results;

void Usage() {
    std::printf(
        "usage: listmsgs_bench [--quick] [--no-peer] [--no-million] [--json PATH] [--large N]\n"
        "                      [--peer-large N] [--million N]\n"
        "  --quick         short run: smaller stores, fewer repetitions, no million\n"
        "  --no-peer       measure our control only\n"
        "  --no-million    leave out the load of a million messages\n"
        "  --json PATH     also write the figures to PATH\n"
        "  --large N       our large store (default 100000)\n"
        "  --peer-large N  the RichEdit's large store (default 100000, 0: none)\n"
        "  --million N     messages of the one-run history load (default 1000000)\n"
        "  (--phase NAME --phase-out PATH: one phase, run by the bench in a child process)\n");
}

// Starts from the default Plan and overrides only what is set here; other fields keep their
// defaults. With historyRounds at 1 the insert medians rest on a single sample. A zero in
// peerLarge or million means that the store or load is left out, not that it is empty.
Plan QuickPlan() {
    Plan plan;
    plan.quick = true;
    plan.mid = 5000;
    plan.large = 20000;
    plan.appendBatch = 100;
    plan.peerLarge = 0;
    plan.resizeRuns = 2;
    plan.dragMoves = 30;
    plan.ticks = 100;
    plan.pageBudget = 5;
    plan.fillBudget = 60;
    plan.relayoutBudget = 5;
    plan.encodingStore = 5000;
    plan.encodingResizeRuns = 4;
    plan.encodingFillBudget = 30;
    plan.encodingPages = 50;
    plan.history = 20000;
    plan.historyRounds = 1;
    plan.million = 0;
    return plan;
}

// Tells from Wine's registry setting whether painting reaches a screen. Where the key does not
// exist, as on plain Windows, value stays empty and the text falls back to "x11 or native".
std::string DisplayDriver() {
    char value[64] = "";
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", "Graphics", RRF_RT_REG_SZ, nullptr,
                     value, &size) == ERROR_SUCCESS &&
        std::strcmp(value, "null") == 0)
        return "Wine null driver: the windows are visible top-level windows that paint into "
               "memory; nothing reaches a screen";
    return std::string("default (") + (value[0] ? value : "x11 or native") + "): painted on a display";
}

// Wine's ntdll exports wine_get_version and the one of Windows does not, so finding the export
// both detects Wine and gives its version.
std::string Platform() {
    typedef const char*(CDECL * VersionProc)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto version = ntdll ? reinterpret_cast<VersionProc>(
                               reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                         : nullptr;
    return version ? std::string("Wine ") + version() : std::string("Windows");
}

std::string Theme() {
    if (!IsThemeActive()) return "none (classic drawing)";
    char file[MAX_PATH] = "";
    DWORD size = sizeof file;
    RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager",
                 "DllName", RRF_RT_REG_SZ, nullptr, file, &size);
    // The theme's file is added only if the registry gave one; without it the answer is just
    // "active".
    return std::string("active") + (file[0] ? std::string(" (") + file + ")" : std::string());
}

std::string Processors() {
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    int count = 0;
    // Counts the CPUs this process may run on, not those of the machine. Each step clears the
    // lowest set bit: 1011 becomes 1010, then 1000, then 0, which makes 3.
    for (DWORD_PTR bits = process; bits; bits &= bits - 1) ++count;
    return count == 1 ? "pinned to one CPU" : std::to_string(count) + " CPUs";
}

// CreateFontIndirect succeeds even when the face is not installed, because GDI substitutes
// another. Only the face read back from a device context shows what the text is really drawn with;
// Describe compares it with the wanted name.
std::string BodyFace() {
    LOGFONTA description = parvelle::BodyFont();
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    // The old font goes back in first: a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return face;
}

void Describe(const Plan& plan, Results& results) {
    results.environment.push_back({"platform", Platform()});
    results.environment.push_back({"display", DisplayDriver()});
    results.environment.push_back({"theme", Theme()});
    results.environment.push_back({"processors", Processors()});
    results.environment.push_back({"code page", std::to_string(GetACP())});
    std::string face = BodyFace();
    results.environment.push_back({"body font", face});
    if (face != "Tahoma") results.notes.push_back("Tahoma is missing: text widths differ from the demo");
    results.environment.push_back(
        {"size", "each control 300 x 600 over the client area of its own top-level window"});
    results.environment.push_back(
        {"stores", "ours " + std::to_string(plan.small) + " / " + std::to_string(plan.mid) + " / " +
                       std::to_string(plan.large) + ", RichEdit " + std::to_string(plan.peerSmall) +
                       (plan.peerLarge ? " / " + std::to_string(plan.peerLarge) : std::string())});
    results.environment.push_back(
        {"pictures", "the demo's DrawPicture and face icons (host/DemoPictures.cpp, host/Demo.rc)"});
    results.environment.push_back(
        {"phases", "ours, then the encodings, in this process; the RichEdit peer, history loading, "
                   "each hostile body and the million each in a child process of its own (fresh heap)"});
}

// What the phases of the run measure in child processes, last: nothing they
// do stays in this process's heap.
void RunChildPhases(const Plan& plan, const std::vector<std::string>& arguments, Results& results) {
    if (plan.withPeer) {
        std::printf("measuring the RichEdit peer (child process)...\n");
        // The child writes to the same standard output. Without the flush this line could stay in
        // our buffer and appear after the child's output, or only when the wait is over.
        std::fflush(stdout);
        // The number is the time cap in seconds. A child that fails or runs over it leaves a note
        // in results, and the run goes on with the next phase.
        bench::RunChildPhase("peer", arguments, 1800, results);
    }
    std::printf("loading histories (child process)...\n");
    std::fflush(stdout);
    bench::RunChildPhase("history", arguments, 900, results);
    std::printf("inserting older history at the top (child process)...\n");
    std::fflush(stdout);
    bench::RunChildPhase("insert", arguments, 900, results);
    std::printf("hostile bodies (child processes)...\n");
    std::fflush(stdout);
    // Each body and size is a child with its own cap of 300 s, so one that hangs does not take the
    // figures of the others with it.
    for (const std::string& phase : bench::HostilePhases()) bench::RunChildPhase(phase, arguments, 300, results);
    // The search depends on the same count as the load, so a million of 0 drops both phases and
    // leaves one note for the two.
    if (plan.million > 0) {
        std::printf("loading %d messages in one run (child process)...\n", plan.million);
        std::fflush(stdout);
        bench::RunChildPhase("million", arguments, 900, results);
        std::printf("searching %d messages (child process)...\n", plan.million);
        std::fflush(stdout);
        bench::RunChildPhase("find", arguments, 900, results);
    } else {
        results.notes.push_back("the load of a million messages and the search in it were left out (--quick or "
                                "--no-million)");
    }
}

}  // namespace

// Runs in one of three ways once the options are read: the bidi figure alone, a single phase as a
// child process, or the whole bench, which starts such children itself. Returns 0 when done or
// after --help, 2 for bad options or an unknown phase, and 1 when an output file could not be
// written.
int main(int argc, char** argv) {
    Plan plan;
    std::string jsonPath, phase, phaseOut;
    // This run's options, which the child processes get too.
    std::vector<std::string> arguments;
    bool noPeer = false, noMillion = false;
    // The starting values mean "not given". For peerLarge and million that has to be -1, since 0
    // is a real choice there: no such store or load.
    int large = 0, peerLarge = -1, million = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last matches none of the branches below and ends
        // in the usage text with code 2.
        bool hasValue = i + 1 < argc;
        // This option and the two phase options skip the push into arguments. Children must not
        // get them: RunChildPhase adds its own --phase and --phase-out, and only the parent writes
        // the JSON.
        if (arg == "--json" && hasValue) {
            jsonPath = argv[++i];
            continue;
        }
        if (arg == "--phase" && hasValue) {
            phase = argv[++i];
            continue;
        }
        if (arg == "--phase-out" && hasValue) {
            phaseOut = argv[++i];
            continue;
        }
        arguments.push_back(arg);
        if (arg == "--quick") {
            // Replaces the whole plan. The numbers given by other options therefore wait in locals
            // until the loop is over, so that "--large 30000 --quick" and "--quick --large 30000"
            // give the same plan.
            plan = QuickPlan();
        } else if (arg == "--no-peer") {
            noPeer = true;
        } else if (arg == "--no-million") {
            noMillion = true;
        } else if (arg == "--large" && hasValue) {
            large = std::atoi(argv[++i]);
        } else if (arg == "--peer-large" && hasValue) {
            peerLarge = std::atoi(argv[++i]);
        } else if (arg == "--million" && hasValue) {
            million = std::atoi(argv[++i]);
        } else {
            Usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
        // The branch above has moved i on to the value, so argv[i] is now the number: "--large
        // 50000" reaches the children as two arguments.
        if (arg == "--large" || arg == "--peer-large" || arg == "--million") arguments.push_back(argv[i]);
    }
    if (noPeer) plan.withPeer = false;
    if (large > 0) plan.large = large;
    if (peerLarge >= 0) plan.peerLarge = peerLarge;
    if (million >= 0) plan.million = million;
    // Comes after the line for --million, so --no-million wins whichever order they were given in.
    if (noMillion) plan.million = 0;
    // Checked on the final plan, after all overrides. For example, --quick sets mid to 5000, so
    // "--quick --large 4000" is refused here before any window exists or any child is started.
    if (plan.large < plan.small + plan.dragSpan + 50 || plan.mid > plan.large) {
        std::fprintf(stderr, "--large must be at least %d and %d\n", plan.small + plan.dragSpan + 50,
                     plan.mid);
        return 2;
    }

    // Has to come before the first window is created. It keeps Windows from scaling the windows,
    // so the sizes stay real pixels.
    SetProcessDPIAware();
    // Must be caught before the general phase branch: RunPhaseHere has no case for this name. The
    // result goes to standard output, and phaseOut is not used.
    if (phase == "bidi") {
        // The right-to-left re-layout alone, printed: a quick look at one figure.
        RegisterWindowClass(GetModuleHandleA(nullptr));
        bench::RegisterHostClass();
        Results results;
        bench::LoadDemoPictures();
        bench::RunBidiRelayout(plan, results);
        const bench::Figure& figure = results.ours["relayout.bidi_utf8"];
        std::printf("relayout.bidi_utf8 %.6f s at %d messages (%d samples)\n", figure.value, figure.stored,
                    figure.samples);
        for (const std::string& note : results.notes) std::printf("note: %s\n", note.c_str());
        return 0;
    }
    // In a child everything ends here: the figures go to the phase file, and the return value
    // becomes the exit code that the parent checks.
    if (!phase.empty()) return bench::RunPhaseHere(phase, plan, phaseOut);
    bench::RegisterHostClass();
    Results results;
    Describe(plan, results);
    if (!bench::LoadDemoPictures()) results.notes.push_back("some of the demo's icons did not load");
    // Started before the platform costs and read after the last child, so the run time covers the
    // child processes too.
    bench::Stopwatch total;
    bench::MeasurePlatformCosts(results);
    // Ours first: the heap then holds only what our control did to it, as in
    // a program without the peer (allocation costs depend on the heap's past);
    // the peer runs in a process of its own.
    std::printf("measuring ListMsgs...\n");
    std::fflush(stdout);
    bench::RunOurControl(plan, results);
    bench::RunFollowFigures(plan, results);
    // Last in this process, so that the figures above are those of a run without it.
    std::printf("measuring ListMsgs in ANSI and in UTF-8 mode...\n");
    std::fflush(stdout);
    bench::RunEncodingComparison(plan, results);
    bench::RunBidiRelayout(plan, results);
    // Returns only when the last child has ended and its figures are merged into results, so the
    // report below can show them beside our own.
    RunChildPhases(plan, arguments, results);
    bench::FreeDemoPictures();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f s", total.Seconds());
    results.environment.push_back({"run time", seconds});

    bench::PrintReport(plan, results, stdout);
    // The table is already printed by now, so a path that cannot be written costs only the JSON
    // and sets exit code 1.
    if (!jsonPath.empty()) {
        if (!bench::WriteJson(plan, results, jsonPath)) {
            std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
            return 1;
        }
        std::printf("\nwrote %s\n", jsonPath.c_str());
    }
    return 0;
}
