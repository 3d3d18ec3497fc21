#include "RichEditPeer.h"

#include <richedit.h>

#include <cstring>
#include <string>

#include "Clock.h"
#include "DemoContent.h"
#include "Format.h"
#include "HostWindow.h"
#include "Workload.h"

namespace bench {
namespace {

// The same sizes as our control's (OurWindow.h).
const int controlWidth = 300;
const int controlHeight = 600;
const int narrowWidth = 200;

// CHARFORMAT heights are in twips of the em; a LOGFONT height is the cell in
// pixels. Tahoma's em is 2048 of its 2472 cell units; 15 twips per pixel at 96 dpi.
LONG TwipsOf(const LOGFONTA& font) { return font.lfHeight * 15 * 2048 / 2472; }

CHARFORMAT2A CharFormat(const LOGFONTA& font, bool bold, COLORREF colour) {
    CHARFORMAT2A format;
    std::memset(&format, 0, sizeof format);
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_CHARSET;
    format.dwEffects = bold ? CFE_BOLD : 0;
    format.yHeight = TwipsOf(font);
    format.crTextColor = colour;
    format.bCharSet = DEFAULT_CHARSET;
    std::strcpy(format.szFaceName, font.lfFaceName);
    return format;
}

// A message as the peer gets it: its three runs and their formats.
struct PeerMessage {
    std::string runs[3];
    CHARFORMAT2A formats[3];
    explicit PeerMessage(const ChatMessage& msg)
        : runs{msg.title + " " + TimeStamp() + "\r\n" + msg.boldWord, " " + msg.middle + " ",
               msg.colourWord + "\r\n"},
          formats{CharFormat(parvelle::BodyFont(), true, 0), CharFormat(parvelle::BodyFont(), false, 0),
                  CharFormat(parvelle::BodyFont(), false, msg.colour)} {}
};

class Peer {
public:
    Peer() {
        host_ = MakeHostWindow("ListMsgs bench: RichEdit", controlWidth, controlHeight);
        edit_ = CreateWindowExA(0, RICHEDIT_CLASSA, "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                    ES_AUTOVSCROLL | ES_DISABLENOSCROLL,
                                0, 0, controlWidth, controlHeight, host_, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        if (!edit_) return;
        SendMessageA(edit_, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
        SendMessageA(edit_, EM_SETBKGNDCOLOR, 0, 0x00B7F5FF);
        CHARFORMAT2A body = CharFormat(parvelle::BodyFont(), false, 0);
        SendMessageA(edit_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&body));
        UpdateWindow(edit_);
    }
    ~Peer() {
        if (host_) DestroyWindow(host_);
        PumpMessages();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Ok() const { return edit_ != nullptr; }
    int Stored() const { return stored_; }
    HWND Edit() const { return edit_; }

    // Three runs: the header line and the bold first word; the plain words;
    // the coloured last word.
    void Append(const PeerMessage& msg) {
        for (int i = 0; i < 3; ++i) AppendRun(msg.runs[i], msg.formats[i]);
        ++stored_;
    }
    void Append(const ChatMessage& msg) { Append(PeerMessage(msg)); }

    // Appends a message as a host would: its three runs with redraw off,
    // then one paint of the end of the log.
    void AppendShown(const PeerMessage& msg) {
        SendMessageA(edit_, WM_SETREDRAW, FALSE, 0);
        Append(msg);
        ShowEnd();
    }

    // Untimed filling, with redraw off. Turning redraw on costs this RichEdit
    // more than in proportion to what was appended meanwhile (10,000 messages
    // at once: minutes), so it is turned on and the end shown every `chunk`
    // messages. Stops early once `budget` seconds have passed.
    bool FillTo(int count, double budget, int chunk = 1000) {
        Stopwatch watch;
        while (stored_ < count && watch.Seconds() < budget) {
            SendMessageA(edit_, WM_SETREDRAW, FALSE, 0);
            for (int i = 0; i < chunk && stored_ < count; ++i)
                Append(MakeChatMessage(static_cast<unsigned>(stored_)));
            ShowEnd();
        }
        PumpMessages();
        return stored_ >= count;
    }

    void Resize(int width) {
        MoveWindow(edit_, 0, 0, width, controlHeight, TRUE);
        UpdateWindow(edit_);
    }

    int ScrollPos() const {
        SCROLLINFO info;
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(edit_, SB_VERT, &info);
        return info.nPos;
    }

private:
    // Redraw on again, then one paint of the end.
    void ShowEnd() {
        SendMessageA(edit_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(edit_, nullptr, TRUE);
        SendMessageA(edit_, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(edit_);
    }

    void AppendRun(const std::string& text, CHARFORMAT2A format) const {
        CHARRANGE end = {-1, -1};
        SendMessageA(edit_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        SendMessageA(edit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        SendMessageA(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }

    HWND host_ = nullptr;
    HWND edit_ = nullptr;
    int stored_ = 0;
};

Figure MeasureAppend(Peer& peer, int batch) {
    Figure figure;
    figure.stored = peer.Stored();
    std::vector<double> samples;
    for (int i = 0; i < batch; ++i) {
        // Ready before the watch starts, as our control's text is.
        PeerMessage msg(MakeChatMessage(static_cast<unsigned>(peer.Stored())));
        Stopwatch watch;
        peer.AppendShown(msg);
        samples.push_back(watch.Seconds());
    }
    figure.value = Median(samples);
    figure.samples = batch;
    PumpMessages();
    return figure;
}

// One re-layout is one width change; a 300 -> 200 -> 300 round trip gives two.
// When nothing is measured after it (`last`), a change that took longer than
// the budget is not followed by the way back: this RichEdit's re-layout grows
// faster than its text (4.4 s at 10,000 messages here).
Figure MeasureRelayout(Peer& peer, const Plan& plan, bool last) {
    Figure figure;
    figure.stored = peer.Stored();
    std::vector<double> samples;
    Repeat(1, plan.resizeRuns, 10.0, [&] {
        Stopwatch narrow;
        peer.Resize(narrowWidth);
        samples.push_back(narrow.Seconds());
        if (last && samples.back() > plan.relayoutBudget) return samples.back();
        Stopwatch wide;
        peer.Resize(controlWidth);
        samples.push_back(wide.Seconds());
        PumpMessages();
        return narrow.Seconds();
    });
    figure.value = Median(samples);
    figure.samples = static_cast<int>(samples.size());
    return figure;
}

Figure MeasurePaging(Peer& peer, const Plan& plan) {
    Figure figure;
    figure.stored = peer.Stored();
    SendMessageA(peer.Edit(), WM_VSCROLL, SB_TOP, 0);
    UpdateWindow(peer.Edit());
    PumpMessages();
    std::vector<double> samples;
    Stopwatch budget;
    int last = peer.ScrollPos();
    while (budget.Seconds() < plan.pageBudget) {
        Stopwatch watch;
        SendMessageA(peer.Edit(), WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(peer.Edit());
        double seconds = watch.Seconds();
        int position = peer.ScrollPos();
        if (position == last) break;  // the end of the list
        samples.push_back(seconds);
        last = position;
    }
    figure.value = Median(samples);
    figure.samples = static_cast<int>(samples.size());
    PumpMessages();
    return figure;
}


void MeasureAt(Peer& peer, const Plan& plan, const std::string& size, Results& results, bool last) {
    results.peer["gui_gdi." + size] = Count(SystemGdiObjects(), peer.Stored());
    results.peer["append." + size] = MeasureAppend(peer, plan.appendBatch);
    results.peer["page." + size] = MeasurePaging(peer, plan);
    results.peer["relayout." + size] = MeasureRelayout(peer, plan, last);
}

}  // namespace

bool RunRichEditPeer(const Plan& plan, Results& results) {
    if (!LoadLibraryA("riched20.dll")) {
        results.notes.push_back("riched20.dll could not be loaded: no peer figures");
        return false;
    }
    Peer peer;
    if (!peer.Ok()) {
        results.notes.push_back("the RichEdit window could not be created: no peer figures");
        return false;
    }
    double filling = 0;
    auto fill = [&](int count) {
        Stopwatch watch;
        bool complete = peer.FillTo(count, plan.peerFillBudget - filling);
        filling += watch.Seconds();
        if (!complete)
            results.notes.push_back(Format("RichEdit: filling stopped at %.0f of %.0f messages (fill time "
                                           "budget): its later figures are at that size",
                                           peer.Stored(), count));
    };
    fill(plan.peerSmall);
    MeasureAt(peer, plan, "small", results, plan.peerLarge <= peer.Stored());
    if (plan.peerLarge > peer.Stored()) {
        std::size_t workingSet = WorkingSetBytes(), privateBytes = PrivateBytes();
        int beforeStored = peer.Stored();
        fill(plan.peerLarge);
        double grown = peer.Stored() - beforeStored;
        results.peer["ws_per_msg"] = Count(
            (static_cast<double>(WorkingSetBytes()) - static_cast<double>(workingSet)) / grown, peer.Stored());
        results.peer["private_per_msg"] = Count(
            (static_cast<double>(PrivateBytes()) - static_cast<double>(privateBytes)) / grown, peer.Stored());
        MeasureAt(peer, plan, "large", results, true);
    }
    results.environment.push_back(
        {"peer fill", Format("%.0f messages added (redraw off, in chunks of 1,000; untimed) in %.0f s",
                             peer.Stored(), filling)});
    return true;
}

}  // namespace bench
