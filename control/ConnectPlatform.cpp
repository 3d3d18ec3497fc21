// The list's display: its scale and high contrast, handed to the display part.
#include "ListMsgs.h"
#include "Parts.h"
#include "platform/Gdi.h"

long ListMsgsLiveGdiObjects() { return gdi::LiveCount(); }

const cDisplay& DisplayOf(const cListMsgs* owner) { return owner->Parts().platform; }

cDisplay::Colors ColorsOf(const cListMsgs* owner, const cMsgStyle* style) {
    if (!owner) return cDisplay::ColorsFor(nullptr, style, false);
    const cDisplay::ListColors list = {owner->backgroundColor, owner->separatorColor};
    return cDisplay::ColorsFor(&list, style, owner->Parts().platform.HighContrast());
}

int cListMsgs::WindowDpi() const { return cDisplay::WindowDpi(hwnd); }

int cListMsgs::Dpi() const { return Parts().platform.Dpi(); }

int cListMsgs::SeparatorPixels() const { return Parts().platform.SeparatorPixels(separatorWidth); }

SIZE cListMsgs::EmoticonPixels(const cEmoticon& emoticon) const {
    return Parts().platform.EmoticonPixels(emoticon);
}

bool cListMsgs::HighContrast() const { return Parts().platform.HighContrast(); }

// Called from WM_CREATE too, before there is a back buffer: then only the
// flag is set, and the first paint uses it.
void cListMsgs::OnSettingChange() {
    if (!Parts().platform.RecheckHighContrast()) return;
    PictureChanged();
    if (!hwnd || !backBuffer) return;
    RedrawBackBuffer();
    InvalidateView(false);
}
