// The new-messages badge and the host's view callback.
#include <algorithm>

#include "platform/Gdi.h"
#include "view/NewBelowBadge.h"

namespace {

// Keeps a count of messages added below the view, shows it as a badge near the bottom of the
// picture, and tells the host when the view's state changes. Text decides whether there is a
// badge, Place measures it, and Draw paints it into the back buffer. PaintOver puts it back after
// messages were painted, while Refresh replaces it when its place or count changed. Changed posts
// a message to the list's window, and OnPosted compares the state with what was last told before
// calling the host.
const wchar_t kBadgeText[] = L"Nowe wiadomości: ";

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The negative height asks GDI for a character height without internal leading, not a cell height.
HFONT MakeBadgeFont(int height) {
    LOGFONTA font = {};
    font.lfHeight = -height;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    return gdi::MakeFont(font);
}

}  // namespace

// Without a window this is true, so ClearAtEnd then drops the count.
bool cNewBelow::AtEnd() const {
    if (!doors_.Window()) return true;
    return doors_.TotalHeight() <= doors_.ClientHeight() || doors_.IsScrolledToBottom();
}

bool cNewBelow::NearTop() const { return doors_.ScrollPosition() <= doors_.ClientHeight(); }

void cNewBelow::AddedBelow(int count) { count_ += count; }

std::wstring cNewBelow::Text() const {
    const int n = Count();
    if (!doors_.ShowBadge() || n <= 0) return std::wstring();
    return kBadgeText + std::to_wstring(n);
}

// The cache keeps ownership of the returned font and deletes it once the scale gives another pixel
// size, so callers must not leave it selected in a DC.
HFONT cNewBelow::Font() const {
    const int pixels = doors_.Pixels(12);
    if (!font_ || fontPixels_ != pixels) {
        font_.reset();
        font_ = std::make_unique<gdi::Owned<HFONT>>(MakeBadgeFont(pixels));
        fontPixels_ = pixels;
    }
    return font_->get();
}

void cNewBelow::ClearAtEnd() {
    if (count_ && AtEnd()) count_ = 0;
}

// An all-zero rectangle means no badge, which callers test with IsRectEmpty.
RECT cNewBelow::Place(HDC dc) const {
    RECT none = {0, 0, 0, 0};
    const std::wstring text = Text();
    if (text.empty() || doors_.Dragging() || !doors_.Window()) return none;
    RECT client;
    GetClientRect(doors_.Window(), &client);
    SIZE size = {0, 0};
    {
        gdi::ScopedSelect selected(dc, Font());
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    }
    const int pad = doors_.Pixels(6);
    const int arrow = doors_.Pixels(8);
    // The three pads stand left of the text, between text and arrow, and right of the arrow. With
    // a pad of 6, an arrow of 8 and text 120 wide, the width is 146; a client 400 wide puts the
    // badge at 127 to 273.
    const int width = size.cx + arrow + 3 * pad;
    const int height = size.cy + pad;
    RECT place;
    place.left = (client.right - width) / 2;
    place.right = place.left + width;
    place.bottom = client.bottom - doors_.Pixels(4);
    place.top = place.bottom - height;
    return place;
}

void cNewBelow::Draw(HDC dc, const RECT& place) const {
    const std::wstring text = Text();
    const COLORREF back = doors_.BadgeBack(), fore = doors_.BadgeText();
    gdi::Owned<HBRUSH> brush(gdi::MakeBrush(back));
    gdi::Owned<HBRUSH> arrowBrush(gdi::MakeBrush(fore));
    gdi::Owned<HPEN> pen(gdi::MakePen(PS_SOLID, 1, fore));
    // Undone before the objects above are deleted.
    gdi::SavedState saved(dc);
    SelectObject(dc, brush.get());
    SelectObject(dc, pen.get());
    SelectObject(dc, Font());
    const int round = doors_.Pixels(8);
    RoundRect(dc, place.left, place.top, place.right, place.bottom, round, round);
    const int pad = doors_.Pixels(6);
    const int arrow = doors_.Pixels(8);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    const int textTop = place.top + (place.bottom - place.top - size.cy) / 2;
    TextOutW(dc, place.left + pad, textTop, text.data(), static_cast<int>(text.size()));
    // The down arrow: a stem and a head, in the text's colour.
    SelectObject(dc, arrowBrush.get());
    // Uses the same pad and arrow as Place, so the arrow fills the room left for it: with the
    // right edge at 273, x is 263 and the head spans 259 to 267.
    const int x = place.right - pad - arrow / 2;
    const int middle = (place.top + place.bottom) / 2;
    const int half = std::max(arrow / 2, 2);
    const int stem = std::max(arrow / 4, 1);
    // FillRect leaves out the right and bottom edges, so the extra 1 makes the shaft reach the
    // head's top row.
    RECT shaft = {x - stem / 2 - stem % 2, middle - half, x + stem / 2 + 1, middle + 1};
    FillRect(dc, &shaft, arrowBrush.get());
    POINT head[] = {{x - half, middle}, {x + half, middle}, {x, middle + half}};
    Polygon(dc, head, 3);
}

void cNewBelow::PaintOver(HDC dc, bool whole) {
    ClearAtEnd();
    // After a partial paint the old badge may still be in the picture. If its place or count
    // changed, Refresh must erase it; otherwise it is drawn again over what was just painted.
    if (!whole) {
        const RECT wanted = Place(dc);
        if (!SameRect(wanted, shown_) || shownCount_ != Count()) {
            Refresh();
            Changed();
            return;
        }
    }
    shown_ = Place(dc);
    shownCount_ = Count();
    if (!IsRectEmpty(&shown_)) {
        Draw(dc, shown_);
        if (doors_.Window()) InvalidateRect(doors_.Window(), &shown_, FALSE);
    }
    Changed();
}

void cNewBelow::Refresh() {
    HDC dc = doors_.BackBufferDC();
    if (!dc || !doors_.Window()) return;
    ClearAtEnd();
    const RECT wanted = Place(dc);
    if (SameRect(wanted, shown_) && shownCount_ == Count()) return;
    const RECT old = shown_;
    // Cleared before RepaintArea, so that nothing running during that repaint takes the old badge
    // as still shown.
    shown_ = {0, 0, 0, 0};
    // A badge drawn in the same place covers the old one whole.
    if (!IsRectEmpty(&old) && !SameRect(old, wanted)) {
        doors_.RepaintArea(old);
        InvalidateRect(doors_.Window(), &old, FALSE);
    }
    if (!IsRectEmpty(&wanted)) {
        shown_ = wanted;
        shownCount_ = Count();
        Draw(dc, shown_);
        InvalidateRect(doors_.Window(), &shown_, FALSE);
    }
}

bool cNewBelow::Click(int x, int y) {
    POINT point = {x, y};
    if (IsRectEmpty(&shown_) || !PtInRect(&shown_, point) || Count() <= 0) return false;
    // The counted messages are taken to be the last in the list: with 50 messages and a count of
    // 3, the first is index 47.
    const int first = doors_.MessageCount() - Count();
    if (first < 0 || first >= doors_.MessageCount()) return false;
    doors_.ScrollTo(doors_.MessageTop(first));
    Changed();
    return true;
}

UINT cNewBelow::PostedMessage() {
    static const UINT message = RegisterWindowMessageA("ListMsgsViewChanged");
    return message;
}

void cNewBelow::Changed() {
    if (!doors_.HasCallback()) {
        // A callback set later hears of what changes from then on.
        toldCount_ = Count();
        toldAtEnd_ = AtEnd();
        toldNearTop_ = NearTop();
        return;
    }
    if (posted_ || !doors_.Window()) return;
    // Further changes share the message already waiting. If posting fails, posted_ stays false and
    // the next change tries again.
    posted_ = PostMessageA(doors_.Window(), PostedMessage(), 0, 0) != 0;
}

void cNewBelow::OnPosted() {
    // Cleared first, so that a change made during the host's call can post again.
    posted_ = false;
    ClearAtEnd();
    const int count = Count();
    const bool atEnd = AtEnd();
    const bool nearTop = NearTop();
    // Nearing the top counts only on arrival; leaving it causes no call by itself but is
    // remembered, so the next arrival does.
    const bool call = count != toldCount_ || atEnd != toldAtEnd_ || (nearTop && !toldNearTop_);
    toldCount_ = count;
    toldAtEnd_ = atEnd;
    toldNearTop_ = nearTop;
    if (call && doors_.HasCallback()) doors_.CallHost();
}
