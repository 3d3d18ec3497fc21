// The list's find, handed on to the model's search; the view follows the
// current match.
#include "ListMsgs.h"
#include "Parts.h"

static_assert(ListMsgsFindMatchCase == kFindMatchCase && ListMsgsFindMatchDiacritics == kFindMatchDiacritics,
              "the list's find flags are the search's");

int cListMsgs::FindAll(const std::string& text, unsigned flags) {
    const int found = Parts().find.FindAll(text, flags);
    if (found >= 0) {
        RedrawBackBuffer();
        InvalidateView(false);
    }
    return found;
}

int cListMsgs::FindNext(bool forward) {
    cListFind& find = Parts().find;
    const int index = find.Next(forward, ScrollPosition());
    if (index < 0) return 0;
    const cFindMatch match = find.Matches()[static_cast<size_t>(index)];
    const int top = find.MatchTop(match);
    const int p = ScrollPosition();
    const int height = ClientHeight();
    if (top < p || top >= p + height) {
        ScrollTo(top - height / 2);
    } else {
        RedrawBackBuffer();
        InvalidateView(false);
    }
    return index + 1;
}

int cListMsgs::FindCount() const { return Parts().find.Count(); }

int cListMsgs::FindCurrent() const { return Parts().find.Current() + 1; }

void cListMsgs::ClearFind() {
    const bool had = Parts().find.Active();
    Parts().find.Clear();
    if (had) {
        RedrawBackBuffer();
        InvalidateView(false);
    }
}
