/*
 * Sets up the list control for tests, drives it with mouse messages and reads back what it stored
 * and painted. RegisterTestClasses has to run first; Create then makes a parent window and the
 * control in it, the other ControlTest methods act on that control, and Destroy takes both down.
 * The functions that look for a problem return an empty string when they find none, otherwise a
 * sentence on the first one met. The recorded picture calls, the clipboard and the thread's key
 * state outlive a single test, so a test that relies on them has to set them itself.
 */
#include "Fixture.h"
#include "Parts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {
const char* const parentClass = "ListMsgsTestParent";

// Gives each message its default handling, so the parent adds no behaviour to a test and posts no
// quit message of its own when destroyed.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

LOGFONTA Tahoma(int height, int weight) {
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    // A positive height is the height of the character cell, internal leading included; a negative
    // one would mean the height of the characters alone.
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Tahoma");
    return font;
}
}  // namespace

// MakeParentWindow creates its window by the class name registered here, so without this call it
// returns null and Create fails its assertion.
void RegisterTestClasses() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterWindowClass(instance);
    WNDCLASSEXA parent;
    std::memset(&parent, 0, sizeof parent);
    parent.cbSize = sizeof parent;
    parent.lpfnWndProc = ParentProc;
    parent.hInstance = instance;
    parent.lpszClassName = parentClass;
    parent.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassExA(&parent);
}

LOGFONTA TitleLogFont() { return Tahoma(15, 700); }
LOGFONTA TimeLogFont() { return Tahoma(10, 400); }
LOGFONTA BodyLogFont() { return Tahoma(13, 400); }

SIZE MeasureText(HFONT font, const std::string& text) {
    HDC dc = GetDC(nullptr);
    // The previous font goes back before the DC is released, so the caller's font is not left
    // selected and can be deleted later.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

// The three numbers count as on when above zero, and the richest combinations are tested first,
// because a plain test for bold would also catch bold italic. For example 2, 0, 1 gives
// fontBoldUnderline.
HFONT ExpectedBodyFont(const cMsgStyle& s, int bold, int italic, int underline) {
    bool b = bold > 0, i = italic > 0, u = underline > 0;
    if (b && i && u) return s.fontBoldItalicUnderline;
    if (b && i) return s.fontBoldItalic;
    if (b && u) return s.fontBoldUnderline;
    if (i && u) return s.fontItalicUnderline;
    if (b) return s.fontBold;
    if (i) return s.fontItalic;
    if (u) return s.fontUnderline;
    return s.fontRegular;
}

int FindItem(const cMsg& msg, const std::string& text) {
    // Starts at 2 because items 0 and 1 are the title and the time stamp, whose text is not part
    // of the body.
    for (int i = 2; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[i];
        if (item.HasTextSpan() && msg.body.compare(item.textStart, item.textLength, text) == 0)
            return i;
    }
    ADD_FAILURE() << "no element \"" << text << "\" in message " << msg.index;
    // The failure is already recorded; 0 is the title's index, which keeps the caller's next
    // lookup within the items of a message that has its header.
    return 0;
}

Canvas::Canvas(HDC compatible, int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The negative height makes the bitmap top-down, so the first DWORD that Pixels returns is the
    // top left pixel. With 32 bits a pixel the rows need no padding, and width times height DWORDs
    // cover the whole bitmap.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(compatible);
    dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, dib_);
}

Canvas::~Canvas() {
    // A bitmap cannot be deleted while it is selected into a DC, so the DC gets its first bitmap
    // back before either is destroyed.
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    DeleteDC(dc_);
}

std::vector<DWORD> Canvas::Pixels() const {
    // GDI may still hold batched drawing calls; the flush finishes them before the bitmap's memory
    // is read directly.
    GdiFlush();
    const DWORD* bits = static_cast<const DWORD*>(bits_);
    return std::vector<DWORD>(bits, bits + static_cast<size_t>(width_) * height_);
}

namespace {

RECT ClientOf(const cListMsgs& control) {
    // Stays all zero if the call fails, and the pixel readers below then return an empty vector.
    RECT client = {0, 0, 0, 0};
    GetClientRect(control.hwnd, &client);
    return client;
}

}  // namespace

namespace {
// The part of the client area the back buffer holds (all of it unless the
// window is larger than the screen).
RECT CoveredOf(const cListMsgs& control) {
    RECT client = ClientOf(control);
    client.right = std::min<LONG>(client.right, control.Parts().view.BackBufferWidth());
    client.bottom = std::min<LONG>(client.bottom, control.Parts().view.BackBufferHeight());
    return client;
}
}  // namespace

// Copies what the control has already painted, without causing any painting. WholeRepaintPixels
// returns the same area drawn afresh, so comparing the two shows whether partial updates left
// something stale.
std::vector<DWORD> BackBufferPixels(const cListMsgs& control) {
    RECT client = CoveredOf(control);
    if (!control.Parts().view.BackBufferDC() || client.right <= 0 || client.bottom <= 0) return {};
    Canvas canvas(control.Parts().view.BackBufferDC(), client.right, client.bottom);
    BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, control.Parts().view.BackBufferDC(), 0, 0, SRCCOPY);
    return canvas.Pixels();
}

std::vector<DWORD> WholeRepaintPixels(cListMsgs& control) {
    RECT covered = CoveredOf(control);
    RECT client = ClientOf(control);
    if (!control.Parts().view.BackBufferDC() || covered.right <= 0 || covered.bottom <= 0) return {};
    Canvas canvas(control.Parts().view.BackBufferDC(), covered.right, covered.bottom);
    // The fill and the painting both get the full client rectangle, as for a whole repaint; the
    // canvas clips whatever lies beyond the covered part.
    FillRect(canvas.dc(), &client, control.backgroundBrush);
    control.PaintMessages(canvas.dc(), client);
    return canvas.Pixels();
}

std::string Describe(const cMsg& msg) {
    std::ostringstream out;
    for (size_t i = 0; i < msg.items.size(); ++i) {
        const cMsgItem& it = msg.items[i];
        out << "  [" << i << "] kind " << int(it.kind) << " at (" << it.x << "," << it.y << ") "
            << it.cx << "x" << it.cy;
        // The colour is printed in hexadecimal, and std::dec must follow it, since the setting
        // sticks to the stream and would change the numbers of later items.
        if (it.HasTextSpan())
            out << " '" << msg.body.substr(it.textStart, it.textLength) << "' b" << it.bold << " i"
                << it.italic << " u" << it.underline << " col " << std::hex << it.color << std::dec
                << "/" << it.colorDepth;
        if (!it.linkTarget.empty()) out << " -> '" << it.linkTarget << "'";
        out << "\n";
    }
    return out.str();
}

namespace {
// Walks the items once, keeping in pieceStart and pieceEnd the body span of the run of pieces now
// open, or -1 when none is. Pieces must join without gaps and be closed by a hidden item with
// exactly their span.
std::string ItemsProblem(const cMsg& msg) {
    const int count = msg.ItemCount();
    const int bodyLength = static_cast<int>(msg.body.size());
    if (count < 2 || msg.items[0].kind != ItemKind::Title || msg.items[1].kind != ItemKind::Time)
        return "no header items";
    int pieceStart = -1, pieceEnd = -1;
    for (int j = 2; j < count; ++j) {
        const cMsgItem& item = msg.items[static_cast<size_t>(j)];
        std::string where = "item " + std::to_string(j) + ": ";
        if (item.HasTextSpan() && (item.textStart < 0 || item.textLength < 0 ||
                                   item.textStart + item.textLength > bodyLength))
            return where + "text span outside the body";
        if (item.kind == ItemKind::Piece) {
            if (pieceStart >= 0 && item.textStart != pieceEnd) return where + "pieces out of order";
            if (pieceStart < 0) pieceStart = item.textStart;
            pieceEnd = item.textStart + item.textLength;
            continue;
        }
        // For example, pieces over 5 to 9 and 9 to 12 must be followed by a hidden item with
        // textStart 5 and textLength 7.
        if (pieceStart >= 0 && (item.kind != ItemKind::Hidden || item.textStart != pieceStart ||
                                item.textStart + item.textLength != pieceEnd))
            return where + "pieces not followed by the run they cover";
        if (pieceStart < 0 && item.kind == ItemKind::Hidden &&
            (item.textStart >= bodyLength || msg.body[static_cast<size_t>(item.textStart)] != ' '))
            return where + "hidden without pieces, yet not a run of spaces";
        pieceStart = pieceEnd = -1;
    }
    if (pieceStart >= 0) return "pieces at the end";
    // No selection is -1 in both fields; one of them alone at -1 is a problem.
    bool none = msg.selFirst == -1 && msg.selLast == -1;
    bool range = msg.selFirst >= 0 && msg.selFirst <= msg.selLast && msg.selLast < count;
    if (!none && !range) return "selection range outside the items";
    return "";
}
}  // namespace

// Recomputes each message's index and top from the message before it, then the total height, and
// compares them with the stored values. It changes nothing in the control.
std::string StoreProblem(const cListMsgs& c) {
    const long long limit = ListMsgsLimits::maxListHeight;
    const size_t n = c.messages.size();
    for (size_t i = 0; i < n; ++i) {
        const cMsg& msg = c.messages[i];
        std::string where = "message " + std::to_string(i) + ": ";
        if (msg.index != static_cast<int>(i)) return where + "index " + std::to_string(msg.index);
        long long expected = 0;
        // A message starts below the previous one plus the separator, held between 0 and the
        // height limit: after top 100 and height 40, with a separator of 2, it is 142. The sum is
        // made in long long so that it cannot overflow before it is clamped.
        if (i > 0) {
            const cMsg& before = c.messages[i - 1];
            expected = std::max(0LL, std::min(limit, static_cast<long long>(before.top) + before.height +
                                                         c.SeparatorPixels()));
        }
        if (msg.top != expected)
            return where + "top " + std::to_string(msg.top) + ", expected " + std::to_string(expected);
        if (msg.height < 0 || msg.top + static_cast<long long>(msg.height) > limit)
            return where + "height " + std::to_string(msg.height) + " at top " + std::to_string(msg.top);
        std::string items = ItemsProblem(msg);
        if (!items.empty()) return where + items;
    }
    // The total ends at the last message's bottom edge, with no separator after it.
    long long total = n == 0 ? 0 : static_cast<long long>(c.messages.back().top) + c.messages.back().height;
    if (c.totalHeight != total)
        return "totalHeight " + std::to_string(c.totalHeight) + ", expected " + std::to_string(total);
    return "";
}

std::string LayoutProblem(cListMsgs& c) {
    if (!c.hwnd) return "no window";
    RECT client;
    GetClientRect(c.hwnd, &client);
    if (c.Parts().store.LaidOutWidth() != client.right)
        return "laid out for width " + std::to_string(c.Parts().store.LaidOutWidth()) + " in a client " +
               std::to_string(client.right) + " wide";
    if (!c.Parts().store.LayoutComplete()) return "the layout is incomplete";
    // Relayout overwrites the tops and heights, so the present ones are copied first. Afterwards
    // the control keeps the fresh layout, even when a difference is reported.
    std::vector<std::pair<int, int>> stood;
    for (const cMsg& msg : c.messages) stood.push_back({msg.top, msg.height});
    const int total = c.totalHeight;
    c.Relayout(client.right);
    for (size_t i = 0; i < stood.size(); ++i)
        if (stood[i] != std::make_pair(c.messages[i].top, c.messages[i].height))
            return "message " + std::to_string(i) + " stood at " + std::to_string(stood[i].first) + "+" +
                   std::to_string(stood[i].second) + ", a fresh layout puts it at " +
                   std::to_string(c.messages[i].top) + "+" + std::to_string(c.messages[i].height);
    if (total != c.totalHeight) return "totalHeight differs from a fresh layout";
    return "";
}

bool PutClipboardText(HWND owner, const std::string& text) {
    if (!OpenClipboard(owner)) return false;
    // Besides dropping the old formats, this makes the opening window the clipboard's owner, which
    // SetClipboardData needs.
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block) {
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // Once the call succeeds the system owns the block and it must not be freed here; only a
        // refused block is still ours.
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
    return block != nullptr;
}

// Failures come back as text in parentheses, so a failed comparison in a test shows the reason.
std::string ClipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) return "(the clipboard could not be opened)";
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    } else {
        text = "(no text on the clipboard)";
    }
    CloseClipboard();
    return text;
}

// Expects bare newlines: "a\nb" becomes "a\r\nb", but a "\r\n" already there would get a second
// carriage return.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Changes only the calling thread's key table, which GetKeyState reads; GetAsyncKeyState does not
// see it. The state lasts, so a test that presses Ctrl has to release it too.
void SetCtrlDown(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Ends the process with the exception code as its exit code, after naming the running test, or "?"
// outside any test. The return statement only satisfies the signature.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "exception 0x%08lx in %s\n", static_cast<unsigned long>(code), test ? test->name() : "?");
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

void Put(std::wstring& text, unsigned long c, int times) {
    for (int i = 0; i < times; ++i) {
        // Above 0xFFFF a character takes two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits give 0xD83D and lower ten bits 0xDE00.
        if (c >= 0x10000) {
            text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(c);
        }
    }
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Quit messages are dropped and the loop goes on until the queue is empty, so a quit left
        // by one control does not end the pumping for the next.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<PictureCall>& PictureCalls() {
    static std::vector<PictureCall> calls;
    return calls;
}
void ClearPictureCalls() { PictureCalls().clear(); }
// Draws nothing; it stores a copy of the rectangle, so the record stays valid whatever the caller
// does with its own.
void RecordingPicture(HDC, RECT* rect, unsigned picture, unsigned frame) {
    PictureCalls().push_back({*rect, picture, frame});
}

HWND MakeParentWindow(int width, int height) {
    RECT frame = {0, 0, width, height};
    // Width and height are meant for the client area, so the frame and caption are added around
    // them. The adjusted left and top are negative, hence the size is taken as a difference.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return CreateWindowExA(0, parentClass, "test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void ControlTest::Create(int width, int height) {
    parent = MakeParentWindow(width, height);
    ASSERT_NE(parent, nullptr);
    control = std::make_unique<cListMsgs>(parent, GetModuleHandleA(nullptr));
    Resize(width, height);
}

void ControlTest::Destroy() {
    // The control goes while its parent window still exists. Both members end up null, so a second
    // call does no harm.
    control.reset();
    if (parent) DestroyWindow(parent);
    parent = nullptr;
    // Each control posts a quit message when its window goes; drop it, and
    // it alone: what else is posted (a screen reader's call on its way to
    // this thread's apartment, say) waits for its answer.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void ControlTest::Resize(int width, int height) {
    RECT area = {0, 0, width, height};
    control->Move(&area);
    // Messages posted by the resize are handled before the test goes on.
    PumpMessages();
}

int ControlTest::AddStyle(int frameWidth, int margin, int gap) {
    int n = control->AddStyle();
    cMsgStyle* style = control->GetStyle(n);
    LOGFONTA title = TitleLogFont(), time = TimeLogFont(), body = BodyLogFont();
    style->SetBackground(0xFFFFFF);
    style->SetFrame(frameWidth, 0x000000);
    style->SetMargins(margin, margin, margin, margin);
    style->SetGap(gap);
    style->SetTitleFont(&title, 0x000000);
    style->SetTextFonts(&body, 0x000000);
    style->SetTimeFont(&time, 0x505050);
    return n;
}

int ControlTest::ClientWidth() const {
    RECT r;
    GetClientRect(control->hwnd, &r);
    return r.right - r.left;
}

int ControlTest::ClientHeight() const {
    RECT r;
    GetClientRect(control->hwnd, &r);
    return r.bottom - r.top;
}

int ControlTest::ScrollPos() const { return GetScrollPos(control->hwnd, SB_VERT); }

COLORREF ControlTest::BackPixel(int x, int y) const { return GetPixel(control->Parts().view.BackBufferDC(), x, y); }

// Turns a place in an item into client coordinates: dx from its left edge, at half its height,
// less the scroll position. With message top 100, body top 5, item y 20, item height 14 and scroll
// position 50, y is 82. The result may lie outside the client area if the message is scrolled
// away.
POINT ControlTest::AtOffset(int m, int i, int dx) {
    const cMsg& msg = Msg(m);
    const cMsgItem& item = msg.items.at(static_cast<size_t>(i));
    return {msg.bodyRect.left + item.x + dx,
            msg.top + msg.bodyRect.top + item.y + item.cy / 2 - ScrollPos()};
}

POINT ControlTest::At(int m, int i) { return AtOffset(m, i, Msg(m).items.at(static_cast<size_t>(i)).cx / 2); }

POINT ControlTest::NearBottom(int m) {
    return {Msg(m).bodyRect.left + 2, Msg(m).top + Msg(m).height - 1 - ScrollPos()};
}

void ControlTest::Send(UINT message, POINT p) {
    // The coordinates travel as 16-bit halves, so a point left of or above the client area
    // survives when read back as signed. SendMessage returns only once the control has handled the
    // message.
    SendMessageA(control->hwnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

void ControlTest::Drag(POINT from, POINT to) {
    Send(WM_LBUTTONDOWN, from);
    Send(WM_MOUSEMOVE, to);
    Send(WM_LBUTTONUP, to);
}

// Follows the order Windows uses, where the second press arrives as WM_LBUTTONDBLCLK in place of
// another WM_LBUTTONDOWN.
void ControlTest::DoubleClick(POINT p) {
    Send(WM_LBUTTONDOWN, p);
    Send(WM_LBUTTONUP, p);
    Send(WM_LBUTTONDBLCLK, p);
    Send(WM_LBUTTONUP, p);
}

// Drags from the middle of the first title to the last pixel row of the last message, so the list
// must hold at least one message.
void ControlTest::SelectAll() { Drag(At(0, 0), NearBottom(static_cast<int>(control->messages.size()) - 1)); }

// Draws `text` alone, as a message item should look: `font` and `color`,
// transparent over `back`. Returns the cx x cy pixels, row by row.
std::vector<COLORREF> ReferenceText(HDC like, HFONT font, COLORREF color, COLORREF back,
                                    const std::string& text, int cx, int cy) {
    HDC dc = CreateCompatibleDC(like);
    // The bitmap is made to match `like`, not the new DC, which still holds a monochrome bitmap
    // and would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(like, cx, cy);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(back);
    RECT all = {0, 0, cx, cy};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 0, 0, text.data(), static_cast<int>(text.size()));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}
