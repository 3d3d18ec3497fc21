// Find's current match told to screen readers: the message it is in
// becomes the focused one, its description says which match of how many
// ("3 z 17"), and a reader that is elsewhere (in the host's find box) hears
// it as a notification where the system has them.
#include <new>
#include <string>

#include "access/Accessible.h"
#include "access/ListAccess.h"
#include "text/TextEncoding.h"

std::wstring cListAccess::MatchDescription(int index) const {
    int message = -1, number = 0, count = 0;
    if (!doors_.CurrentMatch(message, number, count) || message != index) return std::wstring();
    return std::to_wstring(number) + L" z " + std::to_wstring(count);
}

void cListAccess::MatchGone(int before) {
    HWND window = doors_.Window();
    if (window && IsMessage(before)) NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window, OBJID_CLIENT, before + 1);
}

void cListAccess::AnnounceMatch(int before) {
    HWND window = doors_.Window();
    int message = -1, number = 0, count = 0;
    if (!window || !doors_.CurrentMatch(message, number, count) || !IsMessage(message)) return;
    if (before != message) MatchGone(before);
    focusedMessage_ = message;
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window, OBJID_CLIENT, message + 1);
    if (GetFocus() == window) {
        AnnounceFocus();
        return;
    }
    if (!NotificationsHeard()) return;
    std::wstring text;
    try {
        text = MatchDescription(message) + L", " +
               text::ToUtf16(accessible::MessageName(doors_.Message(message)), doors_.Utf8());
    } catch (const std::bad_alloc&) {
        return;
    }
    Notify(text, accessible::notificationActionCompleted, L"ListMsgs.FindMatch");
}
