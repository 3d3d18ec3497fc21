/*
 * Runs one phase of the bench in a child process and brings its figures back through a temporary
 * text file. In the parent, RunChildPhase starts the same program again with --phase and
 * --phase-out, waits with a time cap and merges the file into its own Results. In the child,
 * RunPhaseHere picks the phase by name, runs it and writes the file once at the end. Writer and
 * reader must agree on the tab-separated line format, and a last line "end" marks a complete file.
 */
#include "Phases.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DemoSetup.h"
#include "FindLog.h"
#include "Format.h"
#include "History.h"
#include "Insert.h"
#include "HostWindow.h"
#include "Hostile.h"
#include "ListMsgs.h"
#include "RichEditPeer.h"

namespace bench {
namespace {

// One line per entry, fields separated by tabs:
//   figure <map> <key> <value> <stored> <samples> <estimated>
//   note <text>
//   env <name> <value>
std::string Clean(std::string text) {
    // A tab or line break inside a text would split its entry when read back, so each becomes a
    // space.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

void WriteFigures(std::FILE* out, const char* map, const std::map<std::string, Figure>& figures) {
    // 17 significant digits bring a double back exactly, so the child's figures lose nothing on
    // the way.
    for (const auto& [key, figure] : figures)
        std::fprintf(out, "figure\t%s\t%s\t%.17g\t%d\t%d\t%d\n", map, Clean(key).c_str(), figure.value,
                     figure.stored, figure.samples, figure.estimated ? 1 : 0);
}

bool WritePhaseFile(const Results& results, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    WriteFigures(out, "ours", results.ours);
    WriteFigures(out, "peer", results.peer);
    WriteFigures(out, "platform", results.platform);
    for (const std::string& note : results.notes) std::fprintf(out, "note\t%s\n", Clean(note).c_str());
    for (const auto& [name, value] : results.environment)
        std::fprintf(out, "env\t%s\t%s\n", Clean(name).c_str(), Clean(value).c_str());
    std::fprintf(out, "end\n");
    // Buffered output may reach the disk only now, so a full disk can show up first in the result
    // of fclose.
    return std::fclose(out) == 0;
}

// Splits at every tab and keeps empty fields: "note" followed by a tab gives "note" and "". The
// result has at least one field even for an empty line, so the reader may look at f[0] unchecked.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// False when the file is missing or was not written to its end.
bool ReadPhaseFile(const std::string& path, Results& results) {
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return false;
    bool complete = false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::vector<std::string> f = Fields(line);
        if (f[0] == "end") complete = true;
        if (f[0] == "note" && f.size() == 2) results.notes.push_back(f[1]);
        if (f[0] == "env" && f.size() == 3) results.environment.push_back({f[1], f[2]});
        // A figure has exactly 7 fields, counting the word "figure"; lines of another kind or
        // length are passed over.
        if (f[0] != "figure" || f.size() != 7) continue;
        std::map<std::string, Figure>& map =
            f[1] == "peer" ? results.peer : f[1] == "platform" ? results.platform : results.ours;
        Figure figure;
        figure.value = std::strtod(f[3].c_str(), nullptr);
        figure.stored = std::atoi(f[4].c_str());
        figure.samples = std::atoi(f[5].c_str());
        figure.estimated = f[6] == "1";
        map[f[2]] = figure;
    }
    std::fclose(in);
    return complete;
}

std::string Quoted(const std::string& argument) { return "\"" + argument + "\""; }

std::string TempFile() {
    char folder[MAX_PATH] = "", file[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    // With 0 as its number GetTempFileName also creates the file, empty. A child that dies before
    // writing thus leaves a file without "end", which reads as incomplete. If the call fails, a
    // fixed name in the current directory serves instead.
    if (!GetTempFileNameA(folder, "lmb", 0, file)) return "listmsgs_bench_phase.txt";
    return file;
}

}  // namespace

void RunChildPhase(const std::string& phase, const std::vector<std::string>& arguments, double timeout,
                   Results& results) {
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path = TempFile();
    std::string command = Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " --phase " + Quoted(phase) + " --phase-out " + Quoted(path);

    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    // Together with the TRUE for inherited handles below, this lets the child print to the
    // parent's console or redirected output.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    // CreateProcess takes the command line as a non-const pointer, hence a writable copy with its
    // own terminating zero.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        results.notes.push_back(phase + ": the child process could not be started; not measured");
        DeleteFileA(path.c_str());
        return;
    }
    CloseHandle(child.hThread);
    DWORD waited = WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeout * 1000));
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess returns before the process is gone. Until then the child may still hold
        // the phase file open, and it could not be deleted below.
        WaitForSingleObject(child.hProcess, INFINITE);
        results.notes.push_back(Format(phase + ": ended after %.0f s (time cap); what it measured "
                                              "before is not shown",
                                       timeout));
    }
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    bool complete = ReadPhaseFile(path, results);
    DeleteFileA(path.c_str());
    // A child stopped at the time cap already has its note, so only one that ended by itself is
    // judged by its code and by the "end" line.
    if (waited == WAIT_OBJECT_0 && (code != 0 || !complete))
        results.notes.push_back(Format(phase + ": the child process ended with code %.0f%s", code) +
                                (complete ? "" : " before it wrote all its figures"));
}

// Returns 0 once the file is written, 1 if it could not be, and 2 for an unknown name, in which
// case no file is written.
int RunPhaseHere(const std::string& phase, const Plan& plan, const std::string& path) {
    RegisterHostClass();
    RegisterWindowClass(GetModuleHandleA(nullptr));
    Results results;
    if (!LoadDemoPictures()) results.notes.push_back(phase + ": some of the demo's icons did not load");
    // The comma turns each call into true, since a name matched here is known; any other name goes
    // to RunHostilePhase, which itself tells whether it knows it.
    bool known = phase == "peer"      ? (RunRichEditPeer(plan, results), true)
                 : phase == "history" ? (RunHistoryPhase(plan, results), true)
                 : phase == "million" ? (RunMillionPhase(plan, results), true)
                 : phase == "insert"  ? (RunInsertPhase(plan, results), true)
                 : phase == "find"    ? (RunFindPhase(plan, results), true)
                                      : RunHostilePhase(phase, plan, results);
    FreeDemoPictures();
    if (!known) {
        std::fprintf(stderr, "unknown phase %s\n", phase.c_str());
        return 2;
    }
    return WritePhaseFile(results, path) ? 0 : 1;
}

}  // namespace bench
