// The read mark and a message's place in view, handed on to the view.
#include "ListMsgs.h"
#include "Parts.h"

void cListMsgs::SetReadMark(int index) { Parts().view.SetReadMark(index); }

int cListMsgs::ReadMark() const { return Parts().view.ReadMark(); }

void cListMsgs::ScrollToMessage(int index, int where) { Parts().view.ScrollToMessage(index, where); }

int cListMsgs::TopMessage() const { return Parts().view.TopMessage(); }
