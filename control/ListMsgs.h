// ListMsgs: a Win32 control that shows a scrolling list of chat messages.
// The one header a program includes.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DisplayScale.h"
#include "Limits.h"

#include "Emoticon.h"
#include "Msg.h"
#include "MsgStyle.h"

class cListParts;

// One message of a batch for cListMsgs::AddMessages; null texts are empty.
struct ListMsgsMessage {
    const char* title;
    const char* body;
    int style;
    // The time stamp shown, as given (a host replaying a log); null: now.
    const char* time = nullptr;
};

// When an added message scrolls the list: always to the new end (the
// original behaviour), or only when the view showed the end before it.
enum class ListMsgsFollow { Always, AtEnd };

// What a drag selects: whole elements (words, runs of spaces, emoticons,
// the title and the time; the original behaviour), or characters, as a
// text view does (the title and the time still as wholes).
enum class ListMsgsSelect { Words, Characters };

// FindAll's flags: by default a search ignores case and diacritics.
const unsigned ListMsgsFindMatchCase = 1;
const unsigned ListMsgsFindMatchDiacritics = 2;

// Thrown when the control's window cannot be created.
class cError {
public:
    char text[200];
    explicit cError(const char* message);
};

// Told the target of a clicked link; the string lives only during the call.
typedef void (*LinkClickProc)(std::string* target);
class cListMsgs;
// The same with the host's context and the control that was clicked.
typedef void (*LinkClickExProc)(void* context, cListMsgs* control, const std::string& target);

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
    // Whether destroying the control's window posts the quit message. True
    // keeps the original behaviour (a one-window program ends with its list);
    // a host with several lists, or one that outlives its list, sets false.
    bool postQuitOnDestroy = true;
    // When set, called on a link click instead of linkCallback, with
    // linkContext and this control.
    LinkClickExProc linkCallbackEx = nullptr;
    void* linkContext = nullptr;
    // The name screen readers give the list; when empty, the window's text.
    std::string accessibleName;
    // When set, resting the pointer on a link shows its target in a tooltip.
    bool showLinkTargets = false;
    // Whether an added message scrolls to the new end always, or only when
    // the view showed the end (and no drag is in progress).
    ListMsgsFollow follow = ListMsgsFollow::Always;
    // When set and messages came in below the view, a badge over the
    // bottom edge says how many; a click on it goes to the first of them.
    bool showNewBelow = false;
    // When set, holding a selection drag above or below the list scrolls it.
    bool autoScrollWhileDragging = false;
    // Called from the message loop (never inside a layout or paint pass)
    // when NewBelow() changes, when the view reaches or leaves the end, and
    // when it comes within a page of the top (NearTop()).
    void (*viewCallback)(void* context, cListMsgs* control) = nullptr;
    void* viewContext = nullptr;
    // What a drag, Shift+click and the Shift keys select (see ListMsgsSelect).
    ListMsgsSelect selectionUnit = ListMsgsSelect::Words;
    // True: a copy's text holds the headers and the bodies' markup source
    // (the original behaviour). False: the text as the reader sees it, a
    // block per message that starts "[hh:mm] Title: ", tags left out,
    // emoticons as their tags, links followed by their targets.
    bool copyMarkup = true;

    cListMsgs(HWND parent, HINSTANCE instance);
    ~cListMsgs();
    cListMsgs(const cListMsgs&) = delete;
    cListMsgs& operator=(const cListMsgs&) = delete;

    // Public interface.
    // Adds a message at the end and shows the end of the list. Returns 0, or
    // -1 when memory ran out (nothing was added, nothing changed); an unknown
    // style throws std::out_of_range, again before anything changes.
    int AddMessage(const char* title, const char* body, int styleNumber);
    // The same from UTF-16 text, converted to the control's encoding: in
    // UTF-8 mode exactly (a lone surrogate becomes U+FFFD), in ANSI mode
    // with the system's best-fit conversion, which loses what the code page
    // cannot hold. Null stands for an empty text.
    int AddMessageW(const wchar_t* title, const wchar_t* body, int styleNumber);
    // Adds `count` messages at the end as one change, the way a host loads
    // a history: they are parsed and laid out only, then the scroll range is
    // set, the end of the list shown and the list painted once (as between
    // WM_SETREDRAW FALSE and TRUE; a host that turned redraw off itself
    // keeps it off). Returns the number added: all of them, or fewer when
    // memory ran out (the rest were not added). An unknown style throws
    // std::out_of_range after the messages before it were added and shown.
    int AddMessages(const ListMsgsMessage* batch, size_t count);
    // Inserts `count` messages before message `at` (0: older history above
    // everything; messages.size() or more: as AddMessages, at the end).
    // Every message keeps its content, and what points at messages (indices,
    // the selection, the read mark, the link press, the drag, the focused
    // message) follows them; the message at the top of the view stays at its
    // pixel. Returns the number inserted: all, or fewer when memory ran out
    // (the first ones of the batch, each built whole; none half inserted); an
    // unknown style anywhere in the batch throws before anything changes.
    int InsertMessages(size_t at, const ListMsgsMessage* batch, size_t count);
    // How many messages were added below the view since it last showed the
    // end; 0 again once it does.
    int NewBelow() const;
    // The first unread message: a thin line marked "Nowe" stands above it
    // (no layout room); -1 (the default) draws none. Below -1 is taken as
    // -1; messages.size() and beyond as messages.size(), the next message
    // to come, marked once it is added. The mark follows its message when
    // messages are inserted above it.
    void SetReadMark(int index);
    int ReadMark() const;
    // Scrolls message `index` to the top of the view (`where` 0), its
    // middle (1) or its bottom (2), within the list; an index or `where`
    // out of range leaves the view as it is.
    void ScrollToMessage(int index, int where);
    // The message at the top of the view, -1 with none.
    int TopMessage() const;
    // Whether the view is within one page of the top of the list.
    bool NearTop() const;
    // WM_SETREDRAW: while off, nothing is painted and the scroll bar is not
    // updated; turned on again, whatever changed meanwhile is shown at once.
    void OnSetRedraw(bool redraw);
    bool RedrawEnabled() const;
    // The encoding of titles, bodies, emoticon names and link targets:
    // CP_ACP (the default: 8-bit text in the ANSI code page, measured and
    // drawn with the "A" calls) or CP_UTF8 (any script and emoji, measured
    // and drawn through Uniscribe with font fallback). It can be chosen
    // only while the control holds no messages. Returns 0, or -1 with
    // nothing changed for any other code page or once a message was added.
    int SetTextEncoding(UINT codePage);
    UINT TextEncoding() const;
    // UTF-8: deletes the fallback fonts made in sizes no style's font has
    // any more (after a change of scale or of a style's fonts).
    void ReleaseUnusedFallbackFonts();
    int AddStyle();
    cMsgStyle* GetStyle(unsigned number);
    // Width and height are kept within 0 .. ListMsgsLimits::maxSize.
    int RegisterEmoticon(const std::string& name, PictureDrawProc drawProc, int pictureIndex,
                         int frameCount, int width, int height);
    // The width is kept within -ListMsgsLimits::maxDistance .. maxDistance.
    int SetSeparator(int width, COLORREF color);
    int SetBackgroundColor(COLORREF color);
    int Move(const RECT* rect);
    int RedrawBackBuffer();
    bool IsScrolledToBottom();
    void ScrollToBottom();
    void ScrollByWheel(int distance);
    // The scrolling keys, Ctrl+C and Ctrl+Insert (copy), Ctrl+A (select all).
    // With a selection, Shift with the arrows, Home and End moves its active
    // end (by characters or words as selectionUnit says, by words with
    // Ctrl, by lines with Up and Down, to the log's ends with Ctrl+Home and
    // Ctrl+End) and the view follows; Enter on a selection within one link
    // follows the link as a click does.
    // The control calls it for its own WM_KEYDOWN when it has the focus; a
    // host may forward its own WM_KEYDOWN too.
    int OnKeyDown(WPARAM virtualKey, LPARAM keyData);

    // Store and layout.
    // Lays every message out at `width`. A pass that meets a waiting WM_SIZE
    // ends early, as does one overtaken by a nested pass; when memory runs
    // out the messages keep their heights, restacked, and the result is false.
    bool Relayout(int width);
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
    // A press of any button in the list gives it the keyboard focus.
    void TakeFocus();
    // Accessibility: WM_GETOBJECT answers OBJID_CLIENT with the list's
    // IAccessible (0 for anything else: the caller passes it on to
    // DefWindowProc); focus tells screen readers which message it is on.
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    void OnSetFocus();
    void OnKillFocus();
    // The message screen readers are on: after the keys scroll, the first
    // message wholly in view (or the one at the top when none is); -1 with
    // no messages.
    int FocusedMessage() const;
    // Makes message `index` the focused one, scrolled into view when `show`.
    void FocusMessage(int index, bool show);
    // Selects messages first..last whole, as a drag over them would.
    void SelectMessages(int first, int last);
    // What a click on element `item` (a link) of message `m` does: the
    // selection goes and the host's link callback is called.
    void ActivateLink(int m, int item);
    // Display scale. The sizes a host gives (frames, margins, gaps, the
    // separator, emoticons, fonts' heights) are in 96-DPI units; the list
    // draws them at its window's DPI, read when the window is made
    // (GetDpiForWindow where the system has it, the screen's LOGPIXELSY
    // otherwise). WM_DPICHANGED (which the host forwards from its top-level
    // window; the DPI in its wParam) and WM_DPICHANGED_AFTERPARENT make the
    // fonts anew, lay every message out again and keep the reader's place.
    void OnDpiChanged(int dpi);
    void OnDpiChangedAfterParent() { OnDpiChanged(WindowDpi()); }
    int Dpi() const;
    // The separator's width and an emoticon's size, in pixels (at 96 DPI
    // the separator as the member holds it).
    int SeparatorPixels() const;
    SIZE EmoticonPixels(const cEmoticon& emoticon) const;
    // WM_SETTINGCHANGE and WM_SYSCOLORCHANGE: high contrast may have been
    // turned on or off.
    void OnSettingChange();
    // Whether the list paints with the system's colours (high contrast on).
    bool HighContrast() const;

    // Painting and scrolling.
    int PaintMessages(HDC dc, const RECT& client);
    // Paints the messages that meet the list band [bandTop, bandTop +
    // bandHeight], the client showing the list from position p. False when
    // something the host's pictures did overtook the paint (a nested paint,
    // re-layout or change of the picture): the caller paints again.
    bool PaintBand(HDC dc, const RECT& client, int p, int bandTop, int bandHeight);
    // Clamps `position` to the list, sets it, repaints.
    void ScrollTo(int position);
    int ScrollPosition() const;
    int ClientHeight() const;
    // Invalidates the whole client area without erasing, and the scroll bar
    // too when it changed.
    void InvalidateView(bool scrollBarChanged);
    // What the scroll bar shows (thumb and enabled parts), to tell whether
    // a change of its range or position needs it drawn again.
    struct ScrollBarLook {
        DWORD parts[8] = {};
        bool operator!=(const ScrollBarLook& other) const;
    };
    ScrollBarLook ScrollBarPicture() const;

    // Selection and copying.
    void ClearSelection();
    // Selects from the first element of the first message to the last
    // element of the last.
    void SelectAll();
    void SetDragRanges();
    // The selection as source text; 0, 1 with no messages, -1 when memory ran out.
    int GetSelectedText(std::string& out);
    // The same as UTF-16; bytes that are no UTF-8 (UTF-8 mode) come out as U+FFFD.
    int GetSelectedTextW(std::wstring& out);
    void CopySelection();
    // Selects from `anchor` to `active` (either may come first) in the
    // selection unit: by characters exactly, by words out to the whole
    // elements the two places lie in; the view does not move. Places out
    // of range are kept to the list and to their message.
    void SelectRange(ListMsgsPosition anchor, ListMsgsPosition active);
    // The selection's anchor and active end (the end the pointer or the
    // Shift keys move); false with no selection.
    bool GetSelectionRange(ListMsgsPosition& anchor, ListMsgsPosition& active) const;

    // Find. Searches every message's title, time and body as read (tags
    // left out, an emoticon read as its tag, a link as its words) for
    // `text`, in the control's encoding, ignoring case and diacritics
    // unless `flags` say otherwise (a fold of the control's own, held
    // against the system's invariant comparison, CompareStringEx; letters
    // with a stroke fold too: "l" finds "ł"); a match never starts or ends
    // inside a grapheme. Every match in view is highlighted, the current one more
    // strongly. Returns the number of matches: 0 for none or an empty
    // text, -1 when memory ran out (the previous search is kept).
    // Messages added or inserted while a search stands are searched too.
    int FindAll(const std::string& text, unsigned flags);
    // Makes the next (or previous) match the current one, wrapping around,
    // and scrolls it into view (centred when it was out of view); its
    // number from 1, or 0 when there are none. The first call after
    // FindAll goes to the first match at or after the top of the view
    // (forward) or the last one before it.
    int FindNext(bool forward);
    int FindCount() const;
    // The current match's number from 1; 0 with none.
    int FindCurrent() const;
    // Ends the search and removes its highlight.
    void ClearFind();

    // The picture no longer matches the list until the next repaint.
    void PictureChanged();
    // True when a message may draw outside its own box (negative margins,
    // gaps or separator, a time font taller than the title's, or the list at
    // its height limit): painting part of the view must then paint every
    // message in view, clipped.
    bool MayDrawOutsideBoxes();
    // The top a message gets below `previous`, and the height it may keep
    // there, both within the list's limit.
    int NextTop(const cMsg& previous) const;

    // The parts the list is made of (control/Parts.h), each owning its own
    // state; made before the window, gone after it.
    cListParts& Parts() const { return *parts; }

private:
    // The view's doors make the separator's pen anew for a new scale.
    friend class cViewDoorsFromList;
    std::unique_ptr<cListParts> parts;
    // The DPI of the list's window as the system tells it.
    int WindowDpi() const;
    void MakeSeparatorPen();
};
