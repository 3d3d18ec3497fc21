// The control object: construction, destruction, setters, styles, emoticons.
#include "ListMsgs.h"
#include "Parts.h"

#include <cstring>
#include <stdexcept>

#include "platform/Gdi.h"

// Builds and tears down the list's window with its brush and pen, and keeps the tables of styles
// and emoticons that messages refer to. Setters store the new value, mark the picture changed and
// replace the brush or pen made from the old one. A failed window creation is reported by throwing
// the error type defined first.
cError::cError(const char* message) {
    // Zero filling and copying one byte less keep the text terminated; a message over 199 bytes is
    // cut.
    std::memset(text, 0, sizeof text);
    std::strncpy(text, message, sizeof text - 1);
}

cListMsgs::cListMsgs(HWND parent, HINSTANCE instance) : parts(new cListParts(*this)) {
    backgroundBrush = gdi::MakeBrush(backgroundColor);
    separatorPen = gdi::MakePen(PS_SOLID, separatorWidth, separatorColor);

    HWND window = CreateWindowExA(0, "ListMsgsV01", nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL,
                                  0, 0, 0, 0, parent, nullptr, instance, this);
    if (!window) {
        // The destructor does not run when a constructor throws, so both handles are deleted here;
        // the parts free themselves.
        gdi::Delete(backgroundBrush);
        gdi::Delete(separatorPen);
        throw cError("Błąd tworzenia okna ListMsgs");
    }
    hwnd = window;
    RECT client;
    GetClientRect(parent, &client);
    MoveWindow(hwnd, client.left, client.top, client.right, client.bottom, FALSE);
    ShowWindow(hwnd, SW_SHOW);
}

cListMsgs::~cListMsgs() {
    gdi::Delete(backgroundBrush);
    backgroundBrush = nullptr;
    gdi::Delete(separatorPen);
    separatorPen = nullptr;
    // Destroying the window sends its messages at once, while the parts they may need still exist.
    if (hwnd) DestroyWindow(hwnd);
    Parts().view.FreeBackBuffer();
}

int cListMsgs::AddStyle() {
    int number = static_cast<int>(styles.size());
    // Growing a deque at its end moves no element, so pointers from GetStyle stay valid.
    styles.emplace_back(number, this);
    return number;
}

cMsgStyle* cListMsgs::GetStyle(unsigned number) {
    // A negative number cast to unsigned becomes huge and throws here too.
    if (number >= styles.size()) throw std::out_of_range("cListMsgs::GetStyle: no such style");
    return &styles[number];
}

int cListMsgs::RegisterEmoticon(const std::string& name, PictureDrawProc drawProc, int pictureIndex,
                                int frameCount, int width, int height) {
    // A name registered twice keeps its first entry, and the result is still 0.
    emoticons.emplace(name, cEmoticon(drawProc, pictureIndex, frameCount, width, height));
    return 0;
}

cEmoticon* cListMsgs::FindEmoticon(const std::string& name) {
    auto found = emoticons.find(name);
    return found == emoticons.end() ? nullptr : &found->second;
}

int cListMsgs::SetSeparator(int width, COLORREF color) {
    separatorWidth = ListMsgsLimits::Distance(width);
    separatorColor = color;
    PictureChanged();
    // The separator's width counts in the layout; a background colour does not, so
    // SetBackgroundColor skips this.
    Parts().store.InputsChanged();
    MakeSeparatorPen();
    return 0;
}

void cListMsgs::MakeSeparatorPen() {
    gdi::Delete(separatorPen);
    // The pen's width follows the display scale, so ChangeScale calls this too.
    separatorPen = gdi::MakePen(PS_SOLID, SeparatorPixels(), separatorColor);
}

int cListMsgs::SetBackgroundColor(COLORREF color) {
    backgroundColor = color;
    PictureChanged();
    gdi::Delete(backgroundBrush);
    backgroundBrush = gdi::MakeBrush(color);
    return 0;
}

int cListMsgs::Move(const RECT* rect) {
    if (hwnd)
        MoveWindow(hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   TRUE);
    return 0;
}

// A frame count of 0 would reach the animation's modulo: it is kept as a still
// picture. Sizes are kept within 0 .. ListMsgsLimits::maxSize.
cEmoticon::cEmoticon(PictureDrawProc proc, int picture, int frames, int w, int h)
    : width(ListMsgsLimits::Size(w)),
      height(ListMsgsLimits::Size(h)),
      pictureIndex(picture),
      frameCount(frames <= 0 ? 1u : static_cast<unsigned>(frames)),
      currentFrame(0),
      drawProc(proc) {}
