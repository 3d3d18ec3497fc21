// listmsgs_bench: our control and a RichEdit peer doing the same work at the
// same size, one table with both, the same figures as JSON.
//   listmsgs_bench [--quick] [--no-peer] [--json PATH] [--large N] [--peer-large N]
#include <windows.h>
#include <uxtheme.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Clock.h"
#include "DemoContent.h"
#include "HostWindow.h"
#include "OurControl.h"
#include "PlatformCosts.h"
#include "Report.h"
#include "RichEditPeer.h"

namespace {

using bench::Plan;
using bench::Results;

void Usage() {
    std::printf(
        "usage: listmsgs_bench [--quick] [--no-peer] [--json PATH] [--large N] [--peer-large N]\n"
        "  --quick         short run: smaller stores, fewer repetitions\n"
        "  --no-peer       measure our control only\n"
        "  --json PATH     also write the figures to PATH\n"
        "  --large N       our large store (default 100000)\n"
        "  --peer-large N  the RichEdit's large store (default 3000, 0: none)\n");
}

Plan QuickPlan() {
    Plan plan;
    plan.quick = true;
    plan.mid = 5000;
    plan.large = 20000;
    plan.appendBatch = 100;
    plan.peerLarge = 0;
    plan.peerAppendBatch = 15;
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
    return plan;
}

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
    return std::string("active") + (file[0] ? std::string(" (") + file + ")" : std::string());
}

std::string Processors() {
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    int count = 0;
    for (DWORD_PTR bits = process; bits; bits &= bits - 1) ++count;
    return count == 1 ? "pinned to one CPU" : std::to_string(count) + " CPUs";
}

std::string BodyFace() {
    LOGFONTA description = parvelle::BodyFont();
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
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
}

}  // namespace

int main(int argc, char** argv) {
    Plan plan;
    std::string jsonPath;
    bool noPeer = false;
    int large = 0, peerLarge = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--quick") {
            plan = QuickPlan();
        } else if (arg == "--no-peer") {
            noPeer = true;
        } else if (arg == "--json" && hasValue) {
            jsonPath = argv[++i];
        } else if (arg == "--large" && hasValue) {
            large = std::atoi(argv[++i]);
        } else if (arg == "--peer-large" && hasValue) {
            peerLarge = std::atoi(argv[++i]);
        } else {
            Usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    if (noPeer) plan.withPeer = false;
    if (large > 0) plan.large = large;
    if (peerLarge >= 0) plan.peerLarge = peerLarge;
    if (plan.large < plan.small + plan.dragSpan + 50 || plan.mid > plan.large) {
        std::fprintf(stderr, "--large must be at least %d and %d\n", plan.small + plan.dragSpan + 50,
                     plan.mid);
        return 2;
    }

    SetProcessDPIAware();
    bench::RegisterHostClass();
    Results results;
    Describe(plan, results);
    bench::Stopwatch total;
    bench::MeasurePlatformCosts(results);
    // Ours first: the heap then holds only what our control did to it, as in
    // a program without the peer (allocation costs depend on the heap's past).
    std::printf("measuring ListMsgs...\n");
    std::fflush(stdout);
    bench::RunOurControl(plan, results);
    if (plan.withPeer) {
        std::printf("measuring the RichEdit peer...\n");
        std::fflush(stdout);
        bench::RunRichEditPeer(plan, results);
    }
    // Last, so that the figures above are those of a run without it.
    std::printf("measuring ListMsgs in ANSI and in UTF-8 mode...\n");
    std::fflush(stdout);
    bench::RunEncodingComparison(plan, results);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f s", total.Seconds());
    results.environment.push_back({"run time", seconds});

    bench::PrintReport(plan, results, stdout);
    if (!jsonPath.empty()) {
        if (!bench::WriteJson(plan, results, jsonPath)) {
            std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
            return 1;
        }
        std::printf("\nwrote %s\n", jsonPath.c_str());
    }
    return 0;
}
