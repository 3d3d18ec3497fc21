#include "RichEditPeer.h"

#include <richedit.h>

#include <cstring>
#include <string>

#include "Clock.h"
#include "DemoContent.h"
#include "HostWindow.h"
#include "Workload.h"

namespace bench {
namespace {

const int controlWidth = 300;
const int controlHeight = 600;
const int narrowWidth = 200;

// CHARFORMAT heights are in twips of the em; a LOGFONT height is the cell in
// pixels. Tahoma's em is 2048 of its 2472 cell units; 15 twips per pixel at 96 dpi.
LONG TwipsOf(const LOGFONTA& font) { return font.lfHeight * 15 * 2048 / 2472; }

CHARFORMAT2A Format(const LOGFONTA& font, bool bold, COLORREF colour) {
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
        CHARFORMAT2A body = Format(parvelle::BodyFont(), false, 0);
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
    void Append(const ChatMessage& msg) {
        std::string header = msg.title + " " + TimeStamp() + "\r\n" + msg.boldWord;
        std::string plain = " " + msg.middle + " ";
        std::string coloured = msg.colourWord + "\r\n";
        AppendRun(header, Format(parvelle::BodyFont(), true, 0));
        AppendRun(plain, Format(parvelle::BodyFont(), false, 0));
        AppendRun(coloured, Format(parvelle::BodyFont(), false, msg.colour));
        ++stored_;
    }

    // Appends a message and shows the end, painted.
    void AppendShown(const ChatMessage& msg) {
        Append(msg);
        SendMessageA(edit_, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(edit_);
    }

    // Untimed filling: no redraw while appending.
    void FillTo(int count) {
        SendMessageA(edit_, WM_SETREDRAW, FALSE, 0);
        while (stored_ < count) Append(MakeChatMessage(static_cast<unsigned>(stored_)));
        SendMessageA(edit_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(edit_, nullptr, TRUE);
        SendMessageA(edit_, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(edit_);
        PumpMessages();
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
    void AppendRun(const std::string& text, CHARFORMAT2A format) {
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
        ChatMessage msg = MakeChatMessage(static_cast<unsigned>(peer.Stored()));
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
Figure MeasureRelayout(Peer& peer, const Plan& plan) {
    Figure figure;
    figure.stored = peer.Stored();
    std::vector<double> samples;
    Repeat(1, plan.resizeRuns, 10.0, [&] {
        Stopwatch narrow;
        peer.Resize(narrowWidth);
        samples.push_back(narrow.Seconds());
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


void MeasureAt(Peer& peer, const Plan& plan, const std::string& size, Results& results) {
    results.peer["gui_gdi." + size] = Count(SystemGdiObjects(), peer.Stored());
    results.peer["append." + size] = MeasureAppend(peer, plan.peerAppendBatch);
    results.peer["page." + size] = MeasurePaging(peer, plan);
    results.peer["relayout." + size] = MeasureRelayout(peer, plan);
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
    peer.FillTo(plan.peerSmall - 1);
    peer.Append(MakeChatMessage(static_cast<unsigned>(peer.Stored())));
    SendMessageA(peer.Edit(), WM_VSCROLL, SB_BOTTOM, 0);
    if (!HasPendingPaint(peer.Edit()))
        results.notes.push_back("the RichEdit leaves no update region after an append: it "
                                "paints inside the calls, so its figures include the painting");
    UpdateWindow(peer.Edit());
    MeasureAt(peer, plan, "small", results);
    if (plan.peerLarge > peer.Stored()) {
        std::size_t before = WorkingSetBytes();
        int beforeStored = peer.Stored();
        peer.FillTo(plan.peerLarge);
        double growth = static_cast<double>(WorkingSetBytes()) - static_cast<double>(before);
        results.peer["ws_per_msg"] = Count(growth / (peer.Stored() - beforeStored), peer.Stored());
        MeasureAt(peer, plan, "large", results);
    }
    return true;
}

}  // namespace bench
