// Find in the log: the matches of one search over every message's title,
// time and body as read (tags left out, an emoticon read as its tag, a
// link as its words), kept in message order and followed through added and
// inserted messages; which of them is the current one. It reads the list's
// messages and the text engine (the encoding) handed to it; the view's
// place comes as arguments.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Msg.h"
#include "model/FindFilter.h"
#include "text/SearchFold.h"
#include "text/TextEngine.h"

// FindAll's flags (the list's ListMsgsFindMatchCase and
// ListMsgsFindMatchDiacritics).
enum : unsigned { kFindMatchCase = 1, kFindMatchDiacritics = 2 };

struct cFindMatch {
    enum Part : int { Title = 0, Time = 1, Body = 2 };
    int message;
    // Which text of the message the match is in.
    int part;
    // Its bytes [from, to) of that text: whole graphemes.
    int from;
    int to;
};

class cListFind {
public:
    cListFind(const std::deque<cMsg>& messages, const cTextEngine& text) : messages_(messages), text_(text) {}
    cListFind(const cListFind&) = delete;
    cListFind& operator=(const cListFind&) = delete;

    // A new search: the number of matches (0 for none or an empty text), or
    // -1 when memory ran out, with the search before kept.
    int FindAll(const std::string& text, unsigned flags);
    // The search goes, and its matches with it.
    void Clear();
    bool Active() const { return active_; }
    // Messages added since are searched first by every call below.
    int Count();
    // The current match's index, -1 for none.
    int Current();
    // Makes the next (or previous) match current, wrapping around; the
    // first after FindAll is the first match at or after content y
    // `viewTop` (forward) or the last before it. Its index, or -1.
    int Next(bool forward, int viewTop);
    // The matches, and those of message m as [first, last) of them.
    const std::vector<cFindMatch>& Matches();
    void MatchesOf(int message, size_t& first, size_t& last);
    // Content y of a match's line: what "in view" and "at the top" measure.
    int MatchTop(const cFindMatch& match) const;
    // The element of msg's body a body match starts in (the first that
    // reaches its first byte), -1 for none; found by halves, the elements
    // standing in the order of their bytes.
    static int MatchItem(const cMsg& msg, const cFindMatch& match);
    // `count` messages came in before message `at`: the matches after them
    // follow their messages, and the new ones are searched.
    void MessagesInserted(int at, int count);

    // Elements looked at to place matches (their lines, their paint): what
    // following them costs, counted without a clock.
    static long long ItemsLooked();
    // Bytes the search holds to read texts with, besides its matches.
    size_t ReadingBytes() const;
    static void Looked(long long items);

private:
    struct Needle {
        std::wstring folded;
        text::SearchFolding folding;
        std::string text;
        unsigned flags = 0;
        // The encoding it was read in.
        bool utf8 = false;
        // For each length of a start of `folded`, the longest of its own
        // ends that also starts it: where a search goes on after a miss.
        std::vector<int> border;
        cFindFilter filter;
    };
    const std::deque<cMsg>& messages_;
    const cTextEngine& text_;
    bool active_ = false;
    Needle needle_;
    std::vector<cFindMatch> matches_;
    // The messages whose folded text holds the needle, matches or not (a
    // match found inside a grapheme is none): where a longer needle may be.
    std::vector<int> occurred_;
    int current_ = -1;
    // Messages before this one have been searched, but for those in
    // [pendingFrom_, pendingTo_): inserted, and not searched for want of
    // memory; they have no matches yet.
    int searched_ = 0;
    int pendingFrom_ = 0;
    int pendingTo_ = 0;
    // Reused across messages.
    std::string read_;
    std::vector<int> readFrom_;
    std::wstring wide_;
    std::vector<int> wideFrom_;
    std::wstring folded_;
    std::vector<int> foldedFrom_;
    std::vector<unsigned char> starts_;

    void CatchUp();
    // The reading buffers a long text grew go when the search is done with
    // it: what a search keeps is its matches, not a copy of that text.
    void ReleaseLongBuffers();
    // The needle read again in the encoding the list has now: it may be
    // chosen while a search stands over no messages.
    void Reencode();
    // Brings the messages after m (of n) nearer while m is searched.
    void Prefetch(int m, int n) const;
    // The same for the message messages[i] of a list.
    void Prefetch(const std::vector<int>& messages, size_t i) const;
    // Searches message m, the first not searched at the end; false when
    // memory ran out, with nothing changed.
    bool SearchAtEnd(int m);
    // Searches the inserted messages not searched yet, if memory allows.
    void SearchPending();
    // The matches of messages [from, to) go.
    void DropMatches(int from, int to);
    // Appends message m's matches of `needle` to `out`; whether its folded
    // text holds the needle.
    bool Search(int m, const Needle& needle, std::vector<cFindMatch>& out);
    void SearchText(int m, int part, const char* text, int length, const std::vector<int>* offsets,
                    const Needle& needle, std::vector<cFindMatch>& out, bool& occurred);
    bool MakeNeedle(const std::string& text, unsigned flags, Needle& needle);
};
