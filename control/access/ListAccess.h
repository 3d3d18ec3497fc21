// Accessibility: what the list tells screen readers and how they reach it.
// Owns the connection the list's IAccessible objects reach it through
// (shared with them, cut when the window goes), the message screen readers
// are on, the events that tell them what changed, and the calls their
// objects carry over from other threads. Reads the list (its window, its
// messages, the view's place, the selection) and acts on it (select,
// focus, follow a link) only through cAccessDoors.
#pragma once

#include <windows.h>

#include <string>

class cMsg;
class cAccessibleConnection;

// What the accessibility part reads of the list and asks it to do. Every
// answer is read afresh: the list may change whenever a message is
// dispatched, so nothing it returns is kept across one.
struct cAccessDoors {
    // The list's window; null before it is made and once it is gone.
    virtual HWND Window() const = 0;
    // The name the host gave the list (empty: the window's text is read).
    virtual std::string Name() const = 0;
    // Whether texts are UTF-8 (else the ANSI code page).
    virtual bool Utf8() const = 0;
    virtual int MessageCount() const = 0;
    // Valid only until the list next dispatches a message.
    virtual const cMsg& Message(int index) const = 0;
    // Counts every layout pass: what was found in a message's elements
    // answers only for the pass it was found in.
    virtual unsigned LayoutPasses() const = 0;
    // The messages from first to last may carry a selection range, every
    // other none; first is -1 when none does.
    virtual int MarkedFirst() const = 0;
    virtual int MarkedLast() const = 0;
    // The view: its place in the list and its height, and the messages at
    // a place.
    virtual int ScrollPosition() const = 0;
    virtual int ClientHeight() const = 0;
    virtual int FirstMessageReaching(int y) const = 0;
    virtual int MessageAt(int y) const = 0;
    // What a reader may do; each may run host code and dispatch messages.
    virtual void ScrollTo(int position) = 0;
    virtual void SelectMessages(int first, int last) = 0;
    virtual void ClearSelection() = 0;
    virtual void TakeFocus() = 0;
    virtual void ActivateLink(int message, int item) = 0;
    // What the list says of itself beside its messages (the new-messages
    // badge), empty when nothing.
    virtual std::wstring Status() const = 0;
    // Find's current match: the message it is in, its number from 1 and
    // how many there are; false when none is current.
    virtual bool CurrentMatch(int& message, int& number, int& count) const = 0;

protected:
    ~cAccessDoors() = default;
};

class cListAccess {
public:
    explicit cListAccess(cAccessDoors& doors) : doors_(doors) {}
    ~cListAccess();
    cListAccess(const cListAccess&) = delete;
    cListAccess& operator=(const cListAccess&) = delete;

    cAccessDoors& Doors() const { return doors_; }

    // WM_GETOBJECT: OBJID_CLIENT gets the list's IAccessible, anything else 0.
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    void OnSetFocus();
    void OnKillFocus();
    // The window is going: the objects screen readers hold answer from now
    // on that they are disconnected.
    void Disconnect();
    // The window procedure's part: runs a call carried over from another
    // thread, if it belongs to this list's objects.
    LRESULT Serve(WPARAM wParam, LPARAM lParam);

    // The message screen readers are on; -1 with no messages.
    int FocusedMessage() const { return focusedMessage_; }
    // Makes message `index` the focused one, scrolled into view when `show`.
    void FocusMessage(int index, bool show);
    // The message the focus goes to when the view moved: the first wholly
    // in view, or the one at the top when none is.
    int MessageFollowingView() const;
    // After a scrolling key: the focus follows the view; at the list's ends,
    // where the view cannot move, it steps on to the next message instead.
    void FocusAfterKey(WPARAM virtualKey, int positionBefore);

    // `count` messages came in before message `at`: the focused message and
    // the readers' objects follow the messages they were on.
    void MessagesInserted(int at, int count);

    // Tells screen readers what changed: a message added at the end, many
    // added at once, the selection, the focused message.
    void AnnounceMessage(int index);
    void AnnounceReorder();
    void AnnounceSelection();
    void AnnounceFocus();
    // Find made a match current: its message becomes the focused one and
    // says "3 z 17" as its description (access/AccessibleFind.cpp).
    // `before` is the message that held the current match, -1 for none.
    void AnnounceMatch(int before);
    // The current match went from message `before` (a new search, none).
    void MatchGone(int before);
    // "3 z 17" for the message that holds find's current match, else empty.
    std::wstring MatchDescription(int index) const;

private:
    // Raises a UI Automation notification from the list where the system
    // has them and a client listens.
    bool NotificationsHeard() const;
    void Notify(const std::wstring& text, int kind, const wchar_t* activity);
    bool IsMessage(int index) const { return index >= 0 && index < doors_.MessageCount(); }
    // The connection, made when first needed (null when memory ran out).
    cAccessibleConnection* Connection();

    cAccessDoors& doors_;
    cAccessibleConnection* connection_ = nullptr;
    int focusedMessage_ = -1;
};
