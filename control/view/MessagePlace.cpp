// A message's place in the view: the one at its top (the reader's place a
// host keeps between runs), and scrolling one to the top, the middle or the
// bottom of the view.
#include <algorithm>
#include <climits>

#include "view/ListView.h"

// The first message with a row at or below the view's top row; in a gap
// between two messages, the one below it.
int cListView::TopMessage() const {
    const int n = static_cast<int>(messages_.size());
    if (n == 0) return -1;
    const int p = ScrollPosition();
    return std::min(doors_.FirstMessageReaching(p == INT_MAX ? p : p + 1), n - 1);
}

void cListView::ScrollToMessage(int index, int where) {
    if (index < 0 || index >= static_cast<int>(messages_.size()) || where < 0 || where > 2) return;
    const cMsg& msg = messages_[index];
    const long long view = ClientHeight();
    long long position = msg.top;
    if (where == 1) position = msg.top + (static_cast<long long>(msg.height) - view) / 2;
    if (where == 2) position = static_cast<long long>(msg.top) + msg.height - view;
    // ScrollTo keeps it within the list.
    ScrollTo(static_cast<int>(std::max<long long>(std::min<long long>(position, INT_MAX), 0)));
}
