// The store: the list's messages stacked one below the other, and their
// layout. It appends a message below the last, lays every message out again
// for a width (a pass that a waiting size change or a nested pass ends
// early, restacked when memory runs out), finds messages by content y over
// the sorted tops, and keeps the reader's place over a re-layout.
// It owns the layout's bookkeeping: whether the tops are in order, the width
// the messages are laid out for, whether what layout reads changed since,
// the counters of passes and size changes that tell a pass it was
// overtaken, and the room new messages are parsed in.
// It works on the list's messages, their total height and the styles,
// handed to it, and measures through the text engine handed to it; the
// separator's width and the view's scroll position it reads through its doors.
#pragma once

#include <windows.h>

#include <deque>
#include <vector>

#include "Msg.h"
#include "MsgStyle.h"
#include "text/TextEngine.h"

class cListMsgs;

// What the store needs from outside it.
struct cStoreDoors {
    // The separator's width as the list draws it now.
    virtual int SeparatorPixels() const = 0;
    // The window whose queue a pass watches for a waiting size change; null
    // without one.
    virtual HWND Window() const = 0;
    // A pass begins: a paint under way reads the messages it moves.
    virtual void PassBegins() = 0;
    // The view's scroll position, and whether it shows the end of the list
    // as the scroll bar last held it; false when there is no view.
    virtual bool ViewPlace(int& position, bool& atEnd) const = 0;
    // Scrolls the view to `position` without painting; nothing without a view.
    virtual void SetViewPosition(int position) = 0;

protected:
    ~cStoreDoors() = default;
};

// Where the reader is: at the end of the list, or in message `index` at
// `fraction` of its height (or `gap` pixels above it, in the separator).
struct cReaderPlace {
    bool atEnd = true;
    int index = 0;
    double fraction = 0;
    int gap = 0;
};

class cListStore {
public:
    // `owner` is only handed on to the messages made here, as their owner.
    cListStore(cStoreDoors& doors, const cTextEngine& text, std::deque<cMsg>& messages, int& totalHeight,
               std::deque<cMsgStyle>& styles, cListMsgs* owner)
        : doors_(doors), text_(text), messages_(messages), totalHeight_(totalHeight), styles_(styles),
          owner_(owner) {}
    cListStore(const cListStore&) = delete;
    cListStore& operator=(const cListStore&) = delete;

    // The top a message gets below `previous`, within the list's limit.
    int NextTop(const cMsg& previous) const;
    // True when a message may draw outside its own box (negative margins,
    // gaps or separator, a time font taller than the title's, or the list
    // at its height limit).
    bool MayDrawOutsideBoxes();
    // Builds the message at the end at `top` and stacks it; false, with
    // nothing changed, when memory ran out. An unknown style throws before
    // anything changes.
    bool Append(const char* title, const char* body, int styleNumber, int width, int top);
    // The time stamp the next appended message gets, as given (a host
    // replaying a log); null: now. Append takes it, whatever its outcome.
    void StampNext(const char* time) { nextTime_ = time; }
    // Builds a message for Insert, at `width`, with the time stamp `time`
    // (null: now); its top and index are Insert's to set. Throws bad_alloc
    // or, for an unknown style, out_of_range.
    cMsg Build(const char* title, const char* body, int styleNumber, const char* time, int width) const;
    // Moves the messages of `built` in before message `at` (at most the
    // number of messages), numbers and stacks them and every message after
    // them. False, with nothing changed and `built` kept, when memory ran out.
    bool Insert(size_t at, std::vector<cMsg>& built);
    // Messages given a new top and index by Insert, so far (tests count the
    // work with it).
    unsigned long long Restacked() const { return restacked_; }
    // Lays every message out at `width`. A pass that meets a waiting WM_SIZE
    // ends early, as does one overtaken by a nested pass; when memory runs
    // out the messages keep their heights, restacked, and the result is false.
    bool Relayout(int width);
    // Index of the first message whose bottom reaches content y, or the
    // number of messages when none does.
    int FirstMessageReaching(int y) const;
    // Index of the message that spans content y, or -1.
    int MessageAt(int y) const;

    // The reader's place in the view, taken before a re-layout and kept after it.
    cReaderPlace PlaceOfView() const;
    void KeepPlace(const cReaderPlace& place, int clientHeight);

    // False while a re-layout pass was cut short: tops may then be out of order.
    bool LayoutComplete() const { return layoutComplete_; }
    // The width every message is laid out for; -1 when none.
    int LaidOutWidth() const { return laidOutWidth_; }
    // Whether anything layout reads (a style, the separator) changed since
    // the last pass began.
    bool LayoutInputsChanged() const { return layoutInputsChanged_; }
    void InputsChanged() { layoutInputsChanged_ = true; }
    void InputsRead() { layoutInputsChanged_ = false; }
    // Set when memory ran out during a size change's re-layout: the next
    // timer tick lays the list out again.
    bool LayoutFailed() const { return layoutFailed_; }
    unsigned LayoutPasses() const { return layoutPasses_; }
    unsigned SizeChanges() const { return sizeChanges_; }
    // A size change begins; its number tells afterwards whether another
    // was handled inside it.
    unsigned SizeChangeBegins() { return ++sizeChanges_; }
    // Whether a size change to `width` keeps every message's layout.
    bool KeepsLayoutAt(int width) const {
        return width == laidOutWidth_ && !layoutInputsChanged_ && layoutComplete_;
    }
    // What a size change's pass at `width` left: `complete` as Relayout told.
    void SizeChangeLaidOut(int width, bool complete) {
        laidOutWidth_ = complete && layoutComplete_ ? width : -1;
        layoutFailed_ = !complete;
    }
    // The room a new message's items were last parsed in, empty, kept for
    // the next one (see cMsgStyle::Parse).
    std::vector<cMsgItem>& ParseRoom() { return parseRoom_; }

private:
    cStoreDoors& doors_;
    const cTextEngine& text_;
    std::deque<cMsg>& messages_;
    int& totalHeight_;
    std::deque<cMsgStyle>& styles_;
    cListMsgs* owner_;

    bool layoutComplete_ = true;
    int laidOutWidth_ = -1;
    bool layoutInputsChanged_ = false;
    bool layoutFailed_ = false;
    // Counters that tell a pass whether something it may have re-entered (a
    // host callback, a look into the queue) changed what it works on: a
    // nested re-layout or size change.
    unsigned layoutPasses_ = 0;
    unsigned sizeChanges_ = 0;
    std::vector<cMsgItem> parseRoom_;
    const char* nextTime_ = nullptr;
    unsigned long long restacked_ = 0;
};

// For the records' own code (a style's parse, its setters, a paint): the
// store of the list that owns them.
cListStore& StoreOf(const cListMsgs* owner);
std::vector<cMsgItem>& ParseRoomOf(const cListMsgs* owner);
