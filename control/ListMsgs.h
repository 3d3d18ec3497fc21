// ListMsgs: a Win32 control that shows a scrolling list of chat messages.
// The one header a program includes.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <string>

#include "Emoticon.h"
#include "Msg.h"
#include "MsgStyle.h"

// Thrown when the control's window cannot be created.
class cError {
public:
    char text[200];
    explicit cError(const char* message);
};

// Told the target of a clicked link; the string lives only during the call.
typedef void (*LinkClickProc)(std::string* target);

// Registers the window class "ListMsgsV01"; call once before the first control.
void RegisterWindowClass(HINSTANCE instance);
LRESULT CALLBACK ListMsgsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// GDI objects made by the control and not yet deleted, over every control of
// the process (GetGuiResources cannot count them under Wine).
long ListMsgsLiveGdiObjects();

class cListMsgs {
public:
    HWND hwnd = nullptr;
    int separatorWidth = 1;
    COLORREF separatorColor = 0x000000;
    COLORREF backgroundColor = 0xFFFFFF;
    int totalHeight = 0;
    HBITMAP backBuffer = nullptr;
    HBRUSH backgroundBrush = nullptr;
    HPEN separatorPen = nullptr;
    LinkClickProc linkCallback = nullptr;
    std::deque<cMsg> messages;
    std::deque<cMsgStyle> styles;
    std::map<std::string, cEmoticon> emoticons;
    int selecting = 0;
    int dragFirstMsg = -1;
    int dragLastMsg = -1;
    int selFirstMsg = -1;
    int selLastMsg = -1;
    int selFirstItem = -1;
    int selLastItem = -1;
    int anchorX = -1;
    int anchorY = -1;
    int pressedLinkMsg = -1;
    int pressedLinkItem = -1;
    unsigned animationTick = 1;

    // Kept for the life of the back buffer: a memory DC with it selected.
    HDC backBufferDC = nullptr;
    HGDIOBJ backBufferOldBitmap = nullptr;
    // A memory DC compatible with the screen, for measuring text.
    HDC measureDC = nullptr;
    // False while a re-layout pass was cut short: tops may then be out of order.
    bool layoutComplete = true;
    // True while the back buffer shows the whole list as it stands, painted
    // at scroll position backBufferPosition; setters that change the look
    // without repainting clear it. Appending at the end then shifts the
    // picture and paints only what is new.
    bool backBufferCurrent = false;
    int backBufferPosition = 0;
    // The width every message is laid out for, and whether anything that
    // layout reads (a style, the separator) changed since: a size change
    // that keeps both need not break every message again.
    int laidOutWidth = -1;
    bool layoutInputsChanged = false;
    // Messages from markedFirst to markedLast may carry a selection range;
    // every other message has none.
    int markedFirst = -1;
    int markedLast = -1;

    cListMsgs(HWND parent, HINSTANCE instance);
    ~cListMsgs();
    cListMsgs(const cListMsgs&) = delete;
    cListMsgs& operator=(const cListMsgs&) = delete;

    // Public interface.
    int AddMessage(const char* title, const char* body, int styleNumber);
    int AddStyle();
    cMsgStyle* GetStyle(unsigned number);
    int RegisterEmoticon(const std::string& name, PictureDrawProc drawProc, int pictureIndex,
                         int frameCount, int width, int height);
    int SetSeparator(int width, COLORREF color);
    int SetBackgroundColor(COLORREF color);
    int Move(const RECT* rect);
    int RedrawBackBuffer();
    bool IsScrolledToBottom();
    void ScrollToBottom();
    void ScrollByWheel(int distance);
    int OnKeyDown(WPARAM virtualKey, LPARAM keyData);

    // Store and layout.
    void Relayout(int width);
    void UpdateScrollInfo(int clientHeight);
    cEmoticon* FindEmoticon(const std::string& name);
    // Index of the first message whose bottom reaches content y, or the
    // number of messages when none does.
    int FirstMessageReaching(int y) const;
    // Index of the message that spans content y, or -1.
    int MessageAt(int y) const;

    // Window messages.
    void OnCreate(HWND window);
    void OnDestroy();
    void OnSize(int width, int height);
    void OnPaint();
    void OnVScroll(WPARAM wParam);
    void OnTimer();
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(WPARAM wParam, LPARAM lParam);
    void OnLButtonUp(WPARAM wParam, LPARAM lParam);
    void OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    void OnRButtonUp(WPARAM wParam, LPARAM lParam);

    // Painting and scrolling.
    int PaintMessages(HDC dc, const RECT& client);
    // Paints the messages that meet the list band [bandTop, bandTop +
    // bandHeight], the client showing the list from position p.
    void PaintBand(HDC dc, const RECT& client, int p, int bandTop, int bandHeight);
    // Clamps `position` to the list, sets it, repaints.
    void ScrollTo(int position);
    int ScrollPosition() const;
    int ClientHeight() const;
    // Invalidates the whole client area without erasing, and the scroll bar
    // too when it changed.
    void InvalidateView(bool scrollBarChanged);
    // What the scroll bar shows (thumb and enabled parts), to tell whether
    // a change of its range or position needs it drawn again.
    std::string ScrollBarPicture() const;

    // Selection and copying.
    void ClearSelection();
    void SetDragRanges();
    int GetSelectedText(std::string& out);
    void CopySelection();

private:
    void MakeBackBuffer(int width, int height);
    // After an append at the end of a list shown to its end: shifts the
    // picture up by `shift` rows and paints the rows that came in.
    void ShiftBackBuffer(int shift);
    void FreeBackBuffer();
    void UpdateLinkCursor(int x, int contentY);
    void FinishLinkPress(int x, int contentY);
    void MarkRange(int first, int last);
};
