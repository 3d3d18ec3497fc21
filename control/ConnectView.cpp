// The view's place in the list: its doors answered from the list, and the
// list's painting and scrolling methods handed on to the view.
#include <algorithm>
#include <new>

#include "ConnectView.h"
#include "ListMsgs.h"
#include "Parts.h"
#include "text/Measure.h"
#include "text/WidthCache.h"

// Where the reader is: at the end of the list, or in message `index` at
// `fraction` of its height (or `gap` pixels above it, in the separator).
struct cListMsgs::ReaderPlace {
    bool atEnd = true;
    int index = 0;
    double fraction = 0;
    int gap = 0;
};

cListMsgs::ReaderPlace cListMsgs::PlaceOfView() const {
    ReaderPlace place;
    if (!hwnd || messages.empty()) return place;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(hwnd, SB_VERT, &info);
    const int p = info.nPos;
    // The range the bar holds is the list as the view last showed it.
    place.atEnd = cListView::ShowsEnd(p, static_cast<long long>(info.nMax) + 1, Parts().view.RangeViewHeight());
    if (place.atEnd) return place;
    place.index = std::min(FirstMessageReaching(p), static_cast<int>(messages.size()) - 1);
    const cMsg& msg = messages[place.index];
    if (p < msg.top)
        place.gap = p - msg.top;
    else if (msg.height > 0)
        place.fraction = static_cast<double>(p - msg.top) / msg.height;
    return place;
}

void cListMsgs::KeepPlace(const ReaderPlace& place, int clientHeight) {
    if (!hwnd || messages.empty()) return;
    long long position = static_cast<long long>(totalHeight) - clientHeight;
    if (!place.atEnd && place.index < static_cast<int>(messages.size())) {
        const cMsg& msg = messages[place.index];
        position = place.gap < 0 ? static_cast<long long>(msg.top) + place.gap
                                 : msg.top + static_cast<long long>(place.fraction * msg.height + 0.5);
    }
    SetScrollPos(hwnd, SB_VERT, ListMsgsLimits::Clamp(position, 0, ListMsgsLimits::maxListHeight), FALSE);
}

bool cViewDoorsFromList::LayoutComplete() { return list_.internal.layoutComplete; }

int cViewDoorsFromList::TotalHeight() { return list_.totalHeight; }

int cViewDoorsFromList::FirstMessageReaching(int y) { return list_.FirstMessageReaching(y); }

bool cViewDoorsFromList::MayDrawOutsideBoxes() { return list_.MayDrawOutsideBoxes(); }

bool cViewDoorsFromList::LayoutFailed() { return list_.internal.layoutFailed; }

unsigned cViewDoorsFromList::BeginSizeChange() { return ++list_.internal.sizeChanges; }

bool cViewDoorsFromList::LaidOutAt(int width) {
    const cListMsgs::Internal& internal = list_.internal;
    return width == internal.laidOutWidth && !internal.layoutInputsChanged && internal.layoutComplete;
}

bool cViewDoorsFromList::RelayoutKeepingPlace(int width, int height, unsigned change) {
    cListMsgs::Internal& internal = list_.internal;
    // Messages above the view grow or shrink: the one at its top stays
    // there, as the end of the list stays at the end.
    cListMsgs::ReaderPlace place = list_.PlaceOfView();
    // Cleared first: a style changed during the pass counts for the next one.
    internal.layoutInputsChanged = false;
    bool complete = list_.Relayout(width);
    // A size change handled inside the pass did all of this for a newer size.
    if (internal.sizeChanges != change) return false;
    internal.laidOutWidth = complete && internal.layoutComplete ? width : -1;
    internal.layoutFailed = !complete;
    list_.UpdateScrollInfo(height);
    list_.KeepPlace(place, height);
    return true;
}

// Every message is parsed again: its words are measured in the fonts made
// for the new scale and its emoticons take their new size; then the list is
// laid out and the reader kept where they were, as after a change of width.
bool cViewDoorsFromList::ChangeScale(int dpi) {
    cListMsgs& list = list_;
    cListMsgs::Internal& internal = list.internal;
    dpi = cDisplayScale::ValidDpi(dpi);
    if (dpi == internal.scale.dpi) return false;
    const cListMsgs::ReaderPlace place = list.PlaceOfView();
    internal.scale.dpi = dpi;
    list.PictureChanged();
    list.MakeSeparatorPen();
    for (cMsgStyle& style : list.styles) style.ScaleChanged();
    list.ReleaseUnusedFallbackFonts();
    if (internal.widths) internal.widths->Clear();
    cMeasurer measurer(internal.measureDC, internal.utf8, internal.fallback);
    measurer.UseWidths(internal.widths);
    for (size_t i = 0; i < list.messages.size(); ++i) {
        cMsg& msg = list.messages[i];
        msg.items.clear();
        msg.titleHeight = -1;
        try {
            list.GetStyle(static_cast<unsigned>(msg.style))->Parse(msg, measurer);
        } catch (const std::bad_alloc&) {
            // Left unparsed: the layout below parses it, or the next one.
            msg.items.clear();
        }
    }
    internal.layoutInputsChanged = true;
    if (!list.hwnd) return false;
    RECT client;
    GetClientRect(list.hwnd, &client);
    const unsigned change = ++internal.sizeChanges;
    internal.layoutInputsChanged = false;
    const bool complete = list.Relayout(client.right - client.left);
    if (internal.sizeChanges != change) return false;
    internal.laidOutWidth = complete && internal.layoutComplete ? client.right - client.left : -1;
    internal.layoutFailed = !complete;
    list.UpdateScrollInfo(client.bottom - client.top);
    list.KeepPlace(place, client.bottom - client.top);
    return true;
}

int cViewDoorsFromList::Pixels(int distance) { return list_.internal.scale.Pixels(distance); }

int cViewDoorsFromList::SeparatorPixels() { return list_.SeparatorPixels(); }

bool cViewDoorsFromList::HighContrast() { return list_.internal.highContrast; }

COLORREF cViewDoorsFromList::SeparatorColor() {
    return cListMsgs::Internal::ColorsFor(&list_, nullptr).separator;
}

void cViewDoorsFromList::FillBackground(HDC dc, const RECT& area) {
    cListMsgs::Internal::FillBackground(list_, dc, area);
}

void cViewDoorsFromList::AnnounceReorder() { list_.AnnounceReorder(); }

unsigned PictureChangesOf(const cListMsgs* owner) { return owner->Parts().view.PictureChanges(); }

void cListMsgs::OnSetRedraw(bool redraw) { Parts().view.OnSetRedraw(redraw); }

bool cListMsgs::RedrawEnabled() const { return Parts().view.RedrawEnabled(); }

int cListMsgs::RedrawBackBuffer() {
    Parts().view.RedrawBackBuffer();
    return 0;
}

bool cListMsgs::IsScrolledToBottom() { return Parts().view.IsScrolledToBottom(); }

void cListMsgs::ScrollToBottom() { Parts().view.ScrollToBottom(); }

void cListMsgs::ScrollByWheel(int distance) { Parts().view.ScrollByWheel(distance); }

void cListMsgs::UpdateScrollInfo(int clientHeight) { Parts().view.UpdateScrollInfo(clientHeight); }

void cListMsgs::OnSize(int width, int height) { Parts().view.OnSize(width, height); }

void cListMsgs::OnPaint() { Parts().view.OnPaint(); }

void cListMsgs::OnVScroll(WPARAM wParam) { Parts().view.OnVScroll(wParam); }

void cListMsgs::OnTimer() { Parts().view.OnTimer(); }

void cListMsgs::OnDpiChanged(int dpi) { Parts().view.OnDpiChanged(dpi); }

int cListMsgs::PaintMessages(HDC dc, const RECT& client) {
    Parts().view.PaintMessages(dc, client);
    return 0;
}

bool cListMsgs::PaintBand(HDC dc, const RECT& client, int p, int bandTop, int bandHeight) {
    return Parts().view.PaintBand(dc, client, p, bandTop, bandHeight);
}

void cListMsgs::ScrollTo(int position) { Parts().view.ScrollTo(position); }

int cListMsgs::ScrollPosition() const { return Parts().view.ScrollPosition(); }

int cListMsgs::ClientHeight() const { return Parts().view.ClientHeight(); }

void cListMsgs::InvalidateView(bool scrollBarChanged) { Parts().view.InvalidateView(scrollBarChanged); }

bool cListMsgs::ScrollBarLook::operator!=(const ScrollBarLook& other) const {
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i)
        if (parts[i] != other.parts[i]) return true;
    return false;
}

cListMsgs::ScrollBarLook cListMsgs::ScrollBarPicture() const {
    const cScrollBarPicture picture = Parts().view.ScrollBarPicture();
    ScrollBarLook look;
    for (size_t i = 0; i < sizeof look.parts / sizeof look.parts[0]; ++i) look.parts[i] = picture.parts[i];
    return look;
}

void cListMsgs::PictureChanged() { Parts().view.PictureChanged(); }

void cListMsgs::RepaintMessages(int first, int last) { Parts().view.RepaintMessages(first, last); }
