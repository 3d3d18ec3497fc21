/*
 * Feeds the control single messages of extreme shape and times what it does with them: adding,
 * painting, re-laying out, copying, or reading links through accessibility. Each case runs at a
 * base size and at twice that size, so that the two figures show whether the cost grows in step
 * with the input. Phase names carry case and size; RunHostilePhase takes them apart again and
 * calls the matching runner, which builds its text before any watch starts and works on a control
 * of its own. Where the shape can be checked, a note tells when the control did not see what was
 * meant.
 */
#include "Hostile.h"

#include <oleacc.h>

#include <string>
#include <utility>

#include "Clock.h"
#include "Format.h"
#include "HostWindow.h"
#include "OurWindow.h"
#include "Workload.h"

namespace bench {
namespace {

// These names become part of the phase names, and each needs a branch in RunHostilePhase, which
// otherwise returns false for it.
const char* const cases[] = {"cut", "angles", "link", "copy", "bytes", "joiners", "flags", "chain", "marks", "links"};
const int cutWidth = 110;

// The demo's own long word (one of its samples, 64 letters): at 300 and at
// 110 pixels it must be cut into pieces.
const char* const longWord = "toJestJakaśStrasznieDługaWiadomośćDoTestowaniaPrzecinaniaWyrazów";

std::string CutBody(int scale) {
    std::string body;
    for (int i = 0; i < 16000 * scale; ++i) {
        if (i) body += ' ';
        body += longWord;
    }
    return body;
}

// No '>' ever follows, so each '<' is a possible tag start with no end to be found. 80,000
// characters at scale 1, 160,000 at scale 2.
std::string AnglesBody(int scale) { return std::string(static_cast<size_t>(80000 * scale), '<'); }

// "<a TARGET>" over 2,000 of the workload's words.
std::string LinkBody(int scale) {
    std::string target = "http://example.com/";
    while (target.size() < static_cast<size_t>(100000 * scale)) target += "abcdefghij";
    // The loop adds ten characters at a time and overshoots: from a start of 19 it reaches 100,009
    // at scale 1. Cutting back makes the length exactly the count reported with the figures.
    target.resize(static_cast<size_t>(100000 * scale));
    std::string words;
    for (unsigned i = 0; i < 200; ++i) words += (i ? " " : "") + MakeChatMessage(i).middle;
    return "<a " + target + ">" + words + "</a>";
}

// Each comparison adds 0 or 1. Callers use it to see how the control split the message, not just
// how long it took.
int CountKind(const cMsg& msg, unsigned char kind) {
    int count = 0;
    for (const cMsgItem& item : msg.items) count += item.kind == kind;
    return count;
}

// One message with `body`, added and painted; returns the seconds.
double AddPainted(Ours& ours, const std::string& body) {
    // UpdateWindow paints before it returns, so the seconds cover parsing, layout and the first
    // paint. The new message is then the last one in the control, where the callers look for it.
    Stopwatch watch;
    ours.Control().AddMessage("Michał:", body.c_str(), 4);
    UpdateWindow(ours.Window());
    return watch.Seconds();
}

void RunCut(int scale, const std::string& size, Results& results) {
    const std::string body = CutBody(scale);
    const int words = 16000 * scale;
    Ours ours;
    results.ours["hostile.cut_add." + size] = Count(AddPainted(ours, body), words);
    // Counted before the first resize, while the message still has its layout for the normal
    // width.
    const int widePieces = CountKind(ours.Control().messages.back(), ItemKind::Piece);
    // To 110 and back, each with its paint, as one figure.
    std::vector<double> roundTrips;
    int narrowPieces = 0;
    // Runs at least once and at most three times, and starts no further run once 10 seconds have
    // passed. Repeat's own result is dropped because the lambda already fills roundTrips. The
    // seconds are taken before PumpMessages, so pumped messages stay out of the sample.
    Repeat(1, 3, 10.0, [&] {
        Stopwatch watch;
        ours.Resize(cutWidth);
        narrowPieces = CountKind(ours.Control().messages.back(), ItemKind::Piece);
        ours.Resize(controlWidth);
        double seconds = watch.Seconds();  // the count above takes microseconds
        roundTrips.push_back(seconds);
        PumpMessages();
        return seconds;
    });
    results.ours["hostile.cut_relayout." + size] = MedianOf(roundTrips, words);
    // Fewer pieces than words means that some word was left whole, and the timing would then not
    // be of cutting. At scale 1 each width must show at least 16,000 pieces.
    const std::pair<int, int> cuts[] = {{controlWidth, widePieces}, {cutWidth, narrowPieces}};
    for (const auto& [width, pieces] : cuts)
        if (pieces < words)
            results.notes.push_back(Format("hostile cut words (" + size + "): %.0f pieces at width %.0f for " +
                                               std::to_string(words) + " words: not every word was cut",
                                           pieces, width));
}

void RunAngles(int scale, const std::string& size, Results& results) {
    const std::string body = AnglesBody(scale);
    Ours ours;
    results.ours["hostile.angles_add." + size] = Count(AddPainted(ours, body), 80000 * scale);
}

void RunLink(int scale, const std::string& size, Results& results) {
    const std::string body = LinkBody(scale);
    Ours ours;
    // The control exists already: the growth is that of the one message.
    std::size_t before = PrivateBytes();
    results.ours["hostile.link_add." + size] = Count(AddPainted(ours, body), 100000 * scale);
    results.ours["hostile.link_private." + size] =
        Count(static_cast<double>(PrivateBytes()) - static_cast<double>(before), 100000 * scale);
    if (CountKind(ours.Control().messages.back(), ItemKind::Link) == 0)
        results.notes.push_back("hostile link (" + size + "): the message holds no link");
}

// Code points as UTF-8, through the system's own conversion.
std::string Utf8Of(const std::wstring& wide) {
    // The first call asks for the size, the second fills the string. With an explicit length no
    // terminating null is counted or written. Empty input or a failed conversion gives 0 bytes and
    // so an empty string.
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

void AppendCodePoint(std::wstring& out, unsigned long c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        // A wchar_t holds 16 bits on Windows, so code points from 0x10000 up need a surrogate
        // pair. 0x1F1E6 less 0x10000 is 0xF1E6: its upper bits, 0x3C, give 0xD83C, and its lower
        // ten, 0x1E6, give 0xDDE6.
        out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// Copying 80,000 '<' (the HTML format escapes every one of them).
void RunCopy(int scale, const std::string& size, Results& results) {
    const std::string body = AnglesBody(scale);
    Ours ours;
    AddPainted(ours, body);
    ours.Control().SelectAll();
    // The watch starts after the message is painted and selected, so the figure is the cost of the
    // copy alone.
    Stopwatch watch;
    ours.Control().CopySelection();
    results.ours["hostile.copy." + size] = Count(watch.Seconds(), 80000 * scale);
}

// The texts below go to a UTF-8 control, one message each.
void RunUtf8(const char* kind, int scale, const std::string& size, Results& results) {
    std::string body;
    std::wstring wide;
    // What the figures are counted in: bytes, code points, people or marks, depending on the kind,
    // not the length of the body.
    int units = 0;
    const std::string name(kind);
    if (name == "bytes") {  // a word of lone continuation bytes
        units = 20000 * scale;
        // Runs through 0x80 to 0xBF, none of which can begin a UTF-8 character. These go straight
        // into body, since converting from wide text could not produce such malformed bytes; wide
        // stays empty and the conversion below is skipped.
        for (int i = 0; i < units; ++i) body += static_cast<char>(0x80 + i % 64);
    } else if (name == "joiners") {
        units = 20000 * scale;
        wide.assign(static_cast<size_t>(units), L'\x200D');
    } else if (name == "flags") {
        units = 80000 * scale;
        // The 26 regional indicator letters in turn, which pair up into flags. With no spaces
        // between them, 80,000 letters form one unbroken run of 320,000 bytes.
        for (int i = 0; i < units; ++i) AppendCodePoint(wide, 0x1F1E6 + static_cast<unsigned long>(i % 26));
    } else if (name == "chain") {  // one grapheme of people joined by joiners
        units = 10000 * scale;
        for (int i = 0; i < units; ++i) {
            // Joiners go between people, never at the ends: 10,000 people take 9,999 joiners.
            if (i) wide += L'\x200D';
            AppendCodePoint(wide, 0x1F466 + static_cast<unsigned long>(i % 4));
        }
    } else if (name == "marks") {
        units = 40000 * scale;
        // A single base letter carries all the marks, so the 40,000 marks at scale 1 belong to one
        // grapheme.
        wide = L"e" + std::wstring(static_cast<size_t>(units), L'\x0301');
    }
    if (!wide.empty()) body = Utf8Of(wide);
    Ours ours(CP_UTF8);
    // Without UTF-8 the bytes would be read as other characters and the case would test something
    // else, so no figure is stored.
    if (ours.Control().TextEncoding() != CP_UTF8) {
        results.notes.push_back("hostile " + name + ": the control did not take UTF-8");
        return;
    }
    results.ours["hostile." + name + "_add." + size] = Count(AddPainted(ours, body), units);
    Stopwatch repaint;
    // Selecting paints the message again.
    ours.Control().SelectAll();
    // Marks the whole client area, so the paint is a full one and does not depend on what
    // SelectAll marked itself.
    InvalidateRect(ours.Window(), nullptr, FALSE);
    UpdateWindow(ours.Window());
    results.ours["hostile." + name + "_paint." + size] = Count(repaint.Seconds(), units);
    Stopwatch relayout;
    // One round trip is a single sample here, and the message is still selected during it.
    ours.Resize(narrowWidth);
    ours.Resize(controlWidth);
    results.ours["hostile." + name + "_relayout." + size] = Count(relayout.Seconds(), units);
}

// A screen reader reading every link of one message of 8,000 links.
void RunLinks(int scale, const std::string& size, Results& results) {
    const int links = 8000 * scale;
    std::string body;
    for (int i = 0; i < links; ++i) body += "<a http://example.com/" + std::to_string(i) + ">w" + std::to_string(i) + "</a> ";
    Ours ours;
    AddPainted(ours, body);
    IAccessible* list = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(ours.Window(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&list));
    if (FAILED(found) || !list) {
        results.notes.push_back(Format("hostile links: no accessible object (error %.0f)", static_cast<double>(found)));
        return;
    }
    VARIANT message;
    VariantInit(&message);
    message.vt = VT_I4;
    // Child ids start at 1, so the number of messages is the id of the last one, here the only
    // one.
    message.lVal = ours.Stored();
    IDispatch* dispatch = nullptr;
    IAccessible* object = nullptr;
    if (list->get_accChild(message, &dispatch) == S_OK && dispatch) {
        // QueryInterface takes a reference of its own, so dispatch can be released right after. If
        // it fails, object stays null and the check below reports it.
        dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
        dispatch->Release();
    }
    list->Release();
    if (!object) {
        results.notes.push_back("hostile links: no object for the message");
        return;
    }
    // Covers the child count and each name, including freeing the strings, which belong to the
    // caller.
    Stopwatch watch;
    long count = 0;
    object->get_accChildCount(&count);
    for (long id = 1; id <= count; ++id) {
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        BSTR name = nullptr;
        if (object->get_accName(child, &name) == S_OK) SysFreeString(name);
    }
    results.ours["hostile.links_read." + size] = Count(watch.Seconds(), links);
    object->Release();
    // The figure is stored per expected link, so a different number of children would make it
    // misleading.
    if (count != links)
        results.notes.push_back("hostile links (" + size + "): " + std::to_string(count) + " link children for " +
                                std::to_string(links) + " links");
}

}  // namespace

// Ten cases in two sizes give twenty phases, from "hostile-cut-1" to "hostile-links-2".
// RunHostilePhase depends on this exact form.
std::vector<std::string> HostilePhases() {
    std::vector<std::string> names;
    for (const char* name : cases)
        for (const char* size : {"1", "2"}) names.push_back(std::string("hostile-") + name + "-" + size);
    return names;
}

bool RunHostilePhase(const std::string& name, const Plan&, Results& results) {
    // The last character is the size and the text between the 8-character prefix and the final two
    // characters is the kind: "hostile-cut-1" has 13 characters, so substr(8, 3) gives "cut". The
    // length tests keep the unsigned subtractions from wrapping on short names.
    const std::string size = name.size() > 2 ? name.substr(name.size() - 1) : "";
    const int scale = size == "1" ? 1 : size == "2" ? 2 : 0;
    const std::string kind = name.size() > 10 ? name.substr(8, name.size() - 10) : "";
    // A foreign prefix or a size other than 1 or 2 returns false before any control is made, which
    // tells the caller that the name is not one of these phases.
    if (!scale || name.compare(0, 8, "hostile-") != 0) return false;
    const std::string key = size + "x";
    if (kind == "cut")
        RunCut(scale, key, results);
    else if (kind == "angles")
        RunAngles(scale, key, results);
    else if (kind == "link")
        RunLink(scale, key, results);
    else if (kind == "copy")
        RunCopy(scale, key, results);
    else if (kind == "links")
        RunLinks(scale, key, results);
    else if (kind == "bytes" || kind == "joiners" || kind == "flags" || kind == "chain" || kind == "marks")
        RunUtf8(kind.c_str(), scale, key, results);
    else
        return false;
    return true;
}

}  // namespace bench
