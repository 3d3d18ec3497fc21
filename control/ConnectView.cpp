// The view's place in the list: its doors answered from the list, and the
// list's painting and scrolling methods handed on to the view.
#include <algorithm>
#include <new>

#include "ConnectView.h"
#include "ListMsgs.h"
#include "Parts.h"
#include "text/Measure.h"
#include "text/WidthCache.h"

bool cViewDoorsFromList::LayoutComplete() { return list_.Parts().store.LayoutComplete(); }

int cViewDoorsFromList::TotalHeight() { return list_.totalHeight; }

int cViewDoorsFromList::FirstMessageReaching(int y) { return list_.FirstMessageReaching(y); }

bool cViewDoorsFromList::MayDrawOutsideBoxes() { return list_.MayDrawOutsideBoxes(); }

bool cViewDoorsFromList::LayoutFailed() { return list_.Parts().store.LayoutFailed(); }

unsigned cViewDoorsFromList::BeginSizeChange() { return list_.Parts().store.SizeChangeBegins(); }

bool cViewDoorsFromList::LaidOutAt(int width) { return list_.Parts().store.KeepsLayoutAt(width); }

bool cViewDoorsFromList::RelayoutKeepingPlace(int width, int height, unsigned change) {
    cListStore& store = list_.Parts().store;
    // Messages above the view grow or shrink: the one at its top stays
    // there, as the end of the list stays at the end.
    cReaderPlace place = store.PlaceOfView();
    // Cleared first: a style changed during the pass counts for the next one.
    store.InputsRead();
    bool complete = list_.Relayout(width);
    // A size change handled inside the pass did all of this for a newer size.
    if (store.SizeChanges() != change) return false;
    store.SizeChangeLaidOut(width, complete);
    list_.UpdateScrollInfo(height);
    store.KeepPlace(place, height);
    return true;
}

// Every message is parsed again: its words are measured in the fonts made
// for the new scale and its emoticons take their new size; then the list is
// laid out and the reader kept where they were, as after a change of width.
bool cViewDoorsFromList::ChangeScale(int dpi) {
    cListMsgs& list = list_;
    dpi = cDisplayScale::ValidDpi(dpi);
    if (dpi == list.Parts().platform.Dpi()) return false;
    cListStore& store = list.Parts().store;
    const cReaderPlace place = store.PlaceOfView();
    list.Parts().platform.SetDpi(dpi);
    list.PictureChanged();
    list.MakeSeparatorPen();
    for (cMsgStyle& style : list.styles) style.ScaleChanged();
    list.ReleaseUnusedFallbackFonts();
    list.Parts().text.ClearWidths();
    cMeasurer measurer = list.Parts().text.Measurer();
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
    store.InputsChanged();
    if (!list.hwnd) return false;
    RECT client;
    GetClientRect(list.hwnd, &client);
    const unsigned change = store.SizeChangeBegins();
    store.InputsRead();
    const bool complete = list.Relayout(client.right - client.left);
    if (store.SizeChanges() != change) return false;
    store.SizeChangeLaidOut(client.right - client.left, complete);
    list.UpdateScrollInfo(client.bottom - client.top);
    store.KeepPlace(place, client.bottom - client.top);
    return true;
}

int cViewDoorsFromList::Pixels(int distance) { return list_.Parts().platform.Scale().Pixels(distance); }

int cViewDoorsFromList::SeparatorPixels() { return list_.SeparatorPixels(); }

bool cViewDoorsFromList::HighContrast() { return list_.Parts().platform.HighContrast(); }

COLORREF cViewDoorsFromList::SeparatorColor() {
    return ColorsOf(&list_, nullptr).separator;
}

void cViewDoorsFromList::FillBackground(HDC dc, const RECT& area) {
    list_.Parts().platform.FillBackground(dc, area, list_.backgroundBrush);
}

void cViewDoorsFromList::AnnounceReorder() { list_.Parts().access.AnnounceReorder(); }

void cViewDoorsFromList::PaintOver(HDC dc, bool whole) { list_.Parts().follow.PaintOver(dc, whole); }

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

