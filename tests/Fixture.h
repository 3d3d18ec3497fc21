// Shared test fixture: a real control over a hidden parent window, styles with
// the demo's fonts, measuring helpers and a recording picture hook.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ListMsgs.h"

void RegisterTestClasses();

// The demo's three font descriptions (Tahoma 15 bold, 10 and 13).
LOGFONTA TitleLogFont();
LOGFONTA TimeLogFont();
LOGFONTA BodyLogFont();

// Width and height of `text` in `font`, measured on a screen DC.
SIZE MeasureText(HFONT font, const std::string& text);

// The body font a run with these counts is measured and drawn in, picked
// here independently of the control's own choice.
HFONT ExpectedBodyFont(const cMsgStyle& style, int bold, int italic, int underline);

// Index of the first body element of `msg` whose text is `text`; a test
// failure and 0 when there is none.
int FindItem(const cMsg& msg, const std::string& text);

// A 32-bit top-down DIB section in its own DC, compatible with `compatible`.
class Canvas {
public:
    Canvas(HDC compatible, int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    std::vector<DWORD> Pixels() const;

private:
    int width_, height_;
    HDC dc_;
    HBITMAP dib_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

// Draws `text` alone, as a message item should look: `font` and `color`,
// transparent over `back`. Returns the cx x cy pixels, row by row.
std::vector<COLORREF> ReferenceText(HDC like, HFONT font, COLORREF color, COLORREF back,
                                    const std::string& text, int cx, int cy);

// The control's back buffer, pixel by pixel (32-bit, rows top down).
std::vector<DWORD> BackBufferPixels(const cListMsgs& control);
// What a whole repaint of the control gives now, painted aside: the control's
// own back buffer and state are left alone.
std::vector<DWORD> WholeRepaintPixels(cListMsgs& control);

// Every item of `msg`, one a line, for failure messages.
std::string Describe(const cMsg& msg);

// What is wrong with the store, or "" when nothing is: every index, top and
// height where the list's limit puts it (tops chained below the limit),
// totalHeight the bottom of the last message, every message's items well
// formed (pieces right before the hidden run they cover, text spans inside
// the body) and its selection range inside its items.
std::string StoreProblem(const cListMsgs& control);
// "" when every message stands as a fresh layout at the control's client
// width puts it (the layout is redone and compared; nothing else changes).
std::string LayoutProblem(cListMsgs& control);

// The clipboard as a host sees it: puts `text` as CF_TEXT (false when the
// clipboard cannot be opened), reads CF_TEXT back (a note in parentheses
// when there is none or the clipboard is held).
bool PutClipboardText(HWND owner, const std::string& text);
std::string ClipboardText(HWND owner);
// Text with every line feed preceded by a carriage return, as copied.
std::string WithCrLf(const std::string& text);
// Presses or releases Ctrl in this thread's keyboard state.
void SetCtrlDown(bool down);

// Processes every waiting message of this thread.
void PumpMessages();
// Wine starts its debugger on a crash and waits there: an exception filter
// that ends the program at once, saying which test it was.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception);
// Appends code point `c`, `times` times, as UTF-16.
void Put(std::wstring& text, unsigned long c, int times = 1);

struct PictureCall {
    RECT rect;
    unsigned picture;
    unsigned frame;
};
// Every call of RecordingPicture since the last ClearPictureCalls.
std::vector<PictureCall>& PictureCalls();
void ClearPictureCalls();
void RecordingPicture(HDC dc, RECT* rect, unsigned picture, unsigned frame);

// A top-level window whose client area is width x height.
HWND MakeParentWindow(int width, int height);

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override { Create(300, 400); }
    void TearDown() override { Destroy(); }

    void Create(int width, int height);
    void Destroy();
    // Gives the control a client area of width x height, as the host's
    // WM_SIZE does.
    void Resize(int width, int height);
    // A style set up like the demo's with the given frame and margins.
    int AddStyle(int frameWidth = 1, int margin = 3, int gap = 3);
    int ClientWidth() const;
    int ClientHeight() const;
    int ScrollPos() const;
    COLORREF BackPixel(int x, int y) const;
public:
    // The mouse as a user drives it, in client coordinates: the middle of
    // item i of message m (or dx right of its left edge), just above the
    // bottom of message m's box.
    POINT AtOffset(int m, int i, int dx);
    POINT At(int m, int i);
    POINT NearBottom(int m);
    void Send(UINT message, POINT p);
    void Drag(POINT from, POINT to);
    void DoubleClick(POINT p);
    // Drags from the first message's title to the bottom of the last one.
    void SelectAll();

protected:
    cMsg& Msg(int i) { return control->messages[i]; }
    cMsgStyle& Style(int i) { return control->styles[i]; }

    HWND parent = nullptr;
    std::unique_ptr<cListMsgs> control;
};
