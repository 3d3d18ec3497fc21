// Searching the messages: each text looked at in place first (FindFilter);
// where the needle may be, read as the list shows it, turned into UTF-16,
// folded, and searched for the folded needle. A match is kept in the bytes
// of the message's own text.
#include "model/Find.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "text/TextEncoding.h"
#include "text/Uniscribe.h"

namespace {

long long itemsLooked = 0;

// The body as read: its bytes without the markup's tags or the spaces it
// starts with (they are not shown), and the body offset of each.
void ReadBody(const std::string& body, std::string& read, std::vector<int>& from) {
    read.clear();
    from.clear();
    const int length = static_cast<int>(body.size());
    const char* text = body.data();
    int pos = 0;
    while (pos < length && text[pos] == ' ') ++pos;
    // The first '>' at or after a place; the places asked about only move on.
    int close = -1;
    while (pos < length) {
        if (text[pos] == '<') {
            if (close < pos) {
                const void* found = std::memchr(text + pos + 1, '>', static_cast<size_t>(length - pos - 1));
                close = found ? static_cast<int>(static_cast<const char*>(found) - text) : length;
            }
            if (close < length && IsMarkupTag(text + pos + 1, close - pos - 1)) {
                pos = close + 1;
                continue;
            }
        }
        read.push_back(text[pos]);
        from.push_back(pos);
        ++pos;
    }
}

// Units of UTF-16 from text in the control's encoding, with the byte each
// starts at.
void Widen(const char* text, int length, bool utf8, std::wstring& wide, std::vector<int>& from) {
    wide.clear();
    from.clear();
    if (utf8) {
        text::Utf8ToUtf16(text, length, wide, &from);
        if (!from.empty()) from.pop_back();
        return;
    }
    for (int i = 0; i < length;) {
        const int size = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < length ? 2 : 1;
        wchar_t units[2];
        int n = MultiByteToWideChar(CP_ACP, 0, text + i, size, units, 2);
        if (n <= 0) {
            units[0] = 0xFFFD;
            n = 1;
        }
        for (int k = 0; k < n; ++k) {
            wide.push_back(units[k]);
            from.push_back(i);
        }
        i += size;
    }
}

}  // namespace

bool cListFind::MakeNeedle(const std::string& text, unsigned flags, Needle& needle) {
    needle.text = text;
    needle.flags = flags;
    needle.utf8 = text_.Utf8();
    needle.folding.matchCase = (flags & kFindMatchCase) != 0;
    needle.folding.matchDiacritics = (flags & kFindMatchDiacritics) != 0;
    needle.folded.clear();
    std::wstring wide;
    std::vector<int> from, folded;
    Widen(text.data(), static_cast<int>(text.size()), text_.Utf8(), wide, from);
    text::FoldForSearch(wide.data(), static_cast<int>(wide.size()), needle.folding, needle.folded, folded);
    needle.filter.Prepare(needle.folded, needle.folding, text_.Utf8());
    const std::wstring& p = needle.folded;
    needle.border.assign(p.size(), 0);
    for (size_t i = 1, k = 0; i < p.size(); ++i) {
        while (k > 0 && p[i] != p[k]) k = static_cast<size_t>(needle.border[k - 1]);
        if (p[i] == p[k]) ++k;
        needle.border[i] = static_cast<int>(k);
    }
    return !needle.folded.empty();
}

void cListFind::Reencode() {
    if (!active_ || needle_.utf8 == text_.Utf8()) return;
    if (needle_.text.empty()) {
        needle_.utf8 = text_.Utf8();
        return;
    }
    try {
        Needle needle;
        MakeNeedle(needle_.text, needle_.flags, needle);
        needle_ = std::move(needle);
    } catch (const std::bad_alloc&) {
        // Tried again at the next call.
    }
}

int cListFind::FindAll(const std::string& text, unsigned flags) {
    Reencode();
    try {
        Needle needle;
        needle.utf8 = text_.Utf8();
        if (text.empty() || !MakeNeedle(text, flags, needle)) {
            Clear();
            active_ = true;
            needle_ = std::move(needle);
            searched_ = static_cast<int>(messages_.size());
            return 0;
        }
        // A longer needle than the last that starts with it occurs only
        // where that one occurred: only those messages are read again.
        const bool extends = active_ && needle.flags == needle_.flags && !needle_.folded.empty() &&
                             needle.folded.size() > needle_.folded.size() &&
                             needle.folded.compare(0, needle_.folded.size(), needle_.folded) == 0;
        if (extends) CatchUp();
        const int n = static_cast<int>(messages_.size());
        const bool refines = extends && searched_ == n && pendingFrom_ == pendingTo_;
        std::vector<cFindMatch> found;
        std::vector<int> occurred;
        auto search = [&](int m) {
            if (Search(m, needle, found)) occurred.push_back(m);
        };
        if (refines) {
            const size_t count = occurred_.size();
            for (size_t i = 0; i < count; ++i) {
                Prefetch(occurred_, i);
                search(occurred_[i]);
            }
        } else {
            for (int m = 0; m < n; ++m) {
                Prefetch(m, n);
                search(m);
            }
        }
        matches_.swap(found);
        occurred_.swap(occurred);
        needle_ = std::move(needle);
        active_ = true;
        current_ = -1;
        searched_ = n;
        pendingFrom_ = pendingTo_ = 0;
        ReleaseLongBuffers();
        return static_cast<int>(matches_.size());
    } catch (const std::bad_alloc&) {
        ReleaseLongBuffers();
        return -1;
    }
}

void cListFind::Clear() {
    active_ = false;
    std::vector<cFindMatch>().swap(matches_);
    std::vector<int>().swap(occurred_);
    current_ = -1;
    searched_ = 0;
    pendingFrom_ = pendingTo_ = 0;
    needle_ = Needle();
}

void cListFind::CatchUp() {
    const int n = static_cast<int>(messages_.size());
    if (!active_) return;
    Reencode();
    if (searched_ > n) {
        // Messages went: so do their matches.
        DropMatches(n, searched_);
        if (pendingTo_ > n) pendingTo_ = n;
        if (pendingFrom_ > pendingTo_) pendingFrom_ = pendingTo_;
        searched_ = n;
    }
    if (needle_.folded.empty()) {
        searched_ = n;
        return;
    }
    if (searched_ == n && pendingFrom_ == pendingTo_) return;
    SearchPending();
    for (; searched_ < n; ++searched_)
        if (!SearchAtEnd(searched_)) break;  // tried again at the next call
    ReleaseLongBuffers();
}

namespace {
template <typename Buffer>
size_t BytesOf(const Buffer& buffer) {
    return buffer.capacity() * sizeof(buffer[0]);
}
template <typename Buffer>
void Release(Buffer& buffer) {
    // Those of short texts are kept for the next.
    const size_t kept = 1 << 16;
    if (buffer.capacity() > kept) Buffer().swap(buffer);
}
}  // namespace

void cListFind::ReleaseLongBuffers() {
    Release(read_);
    Release(readFrom_);
    Release(wide_);
    Release(wideFrom_);
    Release(folded_);
    Release(foldedFrom_);
    Release(starts_);
}

size_t cListFind::ReadingBytes() const {
    return BytesOf(read_) + BytesOf(readFrom_) + BytesOf(wide_) + BytesOf(wideFrom_) + BytesOf(folded_) +
           BytesOf(foldedFrom_) + BytesOf(starts_);
}

bool cListFind::SearchAtEnd(int m) {
    const size_t before = matches_.size();
    try {
        if (occurred_.size() == occurred_.capacity()) occurred_.reserve(occurred_.size() * 2 + 16);
        if (Search(m, needle_, matches_)) occurred_.push_back(m);
        return true;
    } catch (const std::bad_alloc&) {
        matches_.resize(before);
        return false;
    }
}

void cListFind::SearchPending() {
    if (pendingFrom_ >= pendingTo_) return;
    try {
        std::vector<cFindMatch> found;
        std::vector<int> occurred;
        for (int m = pendingFrom_; m < pendingTo_; ++m)
            if (Search(m, needle_, found)) occurred.push_back(m);
        auto before = [](const cFindMatch& match, int m) { return match.message < m; };
        const size_t place = static_cast<size_t>(
            std::lower_bound(matches_.begin(), matches_.end(), pendingFrom_, before) - matches_.begin());
        const size_t occurredPlace = static_cast<size_t>(
            std::lower_bound(occurred_.begin(), occurred_.end(), pendingFrom_) - occurred_.begin());
        // Grown first, so that the second insertion cannot fail after the first.
        occurred_.reserve(occurred_.size() + occurred.size());
        matches_.insert(matches_.begin() + static_cast<std::ptrdiff_t>(place), found.begin(), found.end());
        occurred_.insert(occurred_.begin() + static_cast<std::ptrdiff_t>(occurredPlace), occurred.begin(),
                         occurred.end());
        if (current_ >= static_cast<int>(place)) current_ += static_cast<int>(found.size());
        pendingFrom_ = pendingTo_ = 0;
    } catch (const std::bad_alloc&) {
        // The messages stay to be searched.
    }
}

void cListFind::DropMatches(int from, int to) {
    auto before = [](const cFindMatch& match, int m) { return match.message < m; };
    const auto first = std::lower_bound(matches_.begin(), matches_.end(), from, before);
    const auto last = std::lower_bound(first, matches_.end(), to, before);
    const int firstIndex = static_cast<int>(first - matches_.begin());
    const int dropped = static_cast<int>(last - first);
    if (current_ >= firstIndex + dropped)
        current_ -= dropped;
    else if (current_ >= firstIndex)
        current_ = -1;
    matches_.erase(first, last);
    occurred_.erase(std::lower_bound(occurred_.begin(), occurred_.end(), from),
                    std::lower_bound(occurred_.begin(), occurred_.end(), to));
}

int cListFind::Count() {
    CatchUp();
    return static_cast<int>(matches_.size());
}

int cListFind::Current() {
    CatchUp();
    return current_;
}

const std::vector<cFindMatch>& cListFind::Matches() {
    CatchUp();
    return matches_;
}

void cListFind::MatchesOf(int message, size_t& first, size_t& last) {
    CatchUp();
    auto before = [](const cFindMatch& match, int m) { return match.message < m; };
    auto after = [](int m, const cFindMatch& match) { return m < match.message; };
    first = static_cast<size_t>(std::lower_bound(matches_.begin(), matches_.end(), message, before) - matches_.begin());
    last = static_cast<size_t>(std::upper_bound(matches_.begin() + static_cast<std::ptrdiff_t>(first), matches_.end(), message, after) -
                               matches_.begin());
}

int cListFind::MatchTop(const cFindMatch& match) const {
    if (match.message < 0 || match.message >= static_cast<int>(messages_.size())) return 0;
    const cMsg& msg = messages_[static_cast<size_t>(match.message)];
    if (match.part != cFindMatch::Body) return msg.top;
    const int i = MatchItem(msg, match);
    return msg.top + msg.bodyRect.top + (i >= 0 ? msg.items[static_cast<size_t>(i)].y : 0);
}

int cListFind::MatchItem(const cMsg& msg, const cFindMatch& match) {
    // The elements' ends only grow (a cut word's pieces stand before the
    // run they cover, which ends where the last of them does): the first
    // that ends after the match's first byte, then the first of those a
    // reader can point at.
    const int count = msg.ItemCount();
    int low = 2, high = count;
    while (low < high) {
        ++itemsLooked;
        const int middle = low + (high - low) / 2;
        int from = 0, to = 0;
        msg.ItemSpan(middle, from, to);
        if (to > match.from)
            high = middle;
        else
            low = middle + 1;
    }
    for (int i = low; i < count; ++i) {
        ++itemsLooked;
        if (msg.items[static_cast<size_t>(i)].IsHitTestable()) return i;
    }
    return -1;
}

int cListFind::Next(bool forward, int viewTop) {
    CatchUp();
    const int n = static_cast<int>(matches_.size());
    if (n == 0) return current_ = -1;
    if (current_ < 0 || current_ >= n) {
        // The matches stand in the order of their lines.
        int low = 0, high = n;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (MatchTop(matches_[static_cast<size_t>(middle)]) < viewTop)
                low = middle + 1;
            else
                high = middle;
        }
        current_ = forward ? (low < n ? low : 0) : (low > 0 ? low - 1 : n - 1);
        return current_;
    }
    current_ = forward ? (current_ + 1) % n : (current_ + n - 1) % n;
    return current_;
}

void cListFind::MessagesInserted(int at, int count) {
    if (!active_ || count <= 0) return;
    Reencode();
    // Messages not searched yet are searched where they come to stand.
    if (searched_ <= at) return;
    for (cFindMatch& match : matches_)
        if (match.message >= at) match.message += count;
    for (int& m : occurred_)
        if (m >= at) m += count;
    searched_ += count;
    if (needle_.folded.empty()) return;
    if (pendingFrom_ < pendingTo_ && at <= pendingFrom_) {
        pendingFrom_ += count;
        pendingTo_ += count;
    }
    if (pendingFrom_ < pendingTo_ && at > pendingFrom_ && at <= pendingTo_) {
        pendingTo_ += count;
    } else if (pendingFrom_ == pendingTo_) {
        pendingFrom_ = at;
        pendingTo_ = at + count;
    } else {
        // Two stretches to search: one that holds both, the messages
        // between them searched again.
        const int from = std::min(pendingFrom_, at), to = std::max(pendingTo_, at + count);
        DropMatches(from, to);
        pendingFrom_ = from;
        pendingTo_ = to;
    }
    SearchPending();
    ReleaseLongBuffers();
}

void cListFind::Prefetch(int m, int n) const {
#if defined(__GNUC__)
    // A long log lies far apart in memory, each body in a block of its own:
    // asked for ahead, the next ones come in while this one is read.
    const int ahead = 8;
    if (m + 2 * ahead < n) {
        const char* record = reinterpret_cast<const char*>(&messages_[static_cast<size_t>(m + 2 * ahead)]);
        __builtin_prefetch(record);
        __builtin_prefetch(record + 64);
    }
    if (m + ahead < n) {
        const cMsg& later = messages_[static_cast<size_t>(m + ahead)];
        __builtin_prefetch(later.body.data());
        __builtin_prefetch(later.body.data() + 64);
        __builtin_prefetch(later.body.data() + 128);
        __builtin_prefetch(later.title.data());
    }
#else
    (void)m;
    (void)n;
#endif
}

void cListFind::Prefetch(const std::vector<int>& messages, size_t i) const {
#if defined(__GNUC__)
    const size_t ahead = 8;
    if (i + 2 * ahead < messages.size()) {
        const char* record = reinterpret_cast<const char*>(&messages_[static_cast<size_t>(messages[i + 2 * ahead])]);
        __builtin_prefetch(record);
        __builtin_prefetch(record + 64);
    }
    if (i + ahead < messages.size()) {
        const cMsg& later = messages_[static_cast<size_t>(messages[i + ahead])];
        __builtin_prefetch(later.body.data());
        __builtin_prefetch(later.body.data() + 64);
        __builtin_prefetch(later.body.data() + 128);
    }
#else
    (void)messages;
    (void)i;
#endif
}

bool cListFind::Search(int m, const Needle& needle, std::vector<cFindMatch>& out) {
    const cMsg& msg = messages_[static_cast<size_t>(m)];
    bool occurred = false;
    const cFindFilter& filter = needle.filter;
    const std::wstring& folded = needle.folded;
    const int titleLength = static_cast<int>(msg.title.size());
    if (filter.MayHold(folded, msg.title.data(), titleLength, false))
        SearchText(m, cFindMatch::Title, msg.title.data(), titleLength, nullptr, needle, out, occurred);
    const int timeLength = static_cast<int>(msg.time.size());
    if (filter.MayHold(folded, msg.time.data(), timeLength, false))
        SearchText(m, cFindMatch::Time, msg.time.data(), timeLength, nullptr, needle, out, occurred);
    if (filter.MayHold(folded, msg.body.data(), static_cast<int>(msg.body.size()), true)) {
        ReadBody(msg.body, read_, readFrom_);
        SearchText(m, cFindMatch::Body, read_.data(), static_cast<int>(read_.size()), &readFrom_, needle, out,
                   occurred);
    }
    return occurred;
}

void cListFind::SearchText(int message, int part, const char* text, int length, const std::vector<int>* offsets,
                           const Needle& needle, std::vector<cFindMatch>& out, bool& occurred) {
    if (length <= 0) return;
    Widen(text, length, text_.Utf8(), wide_, wideFrom_);
    folded_.clear();
    foldedFrom_.clear();
    text::FoldForSearch(wide_.data(), static_cast<int>(wide_.size()), needle.folding, folded_, foldedFrom_);
    const size_t units = folded_.size();
    const int wideLength = static_cast<int>(wide_.size());
    // Bytes of the text a unit of UTF-16 starts at; the end after the last.
    auto byteOf = [&](int unit) { return unit < wideLength ? wideFrom_[static_cast<size_t>(unit)] : length; };
    // Bytes of the message's own text.
    auto sourceOf = [&](int byte, bool end) {
        if (!offsets) return byte;
        if (end) return byte > 0 ? (*offsets)[static_cast<size_t>(byte - 1)] + 1 : 0;
        return byte < length ? (*offsets)[static_cast<size_t>(byte)] : (length > 0 ? (*offsets)[static_cast<size_t>(length - 1)] + 1 : 0);
    };
    // Whether a pair of flags ends before a unit depends on the whole run
    // of regional indicators before it: after one, the text's graphemes
    // are worked out once, not the run counted again for every match.
    bool startsKnown = false;
    auto startsAt = [&](int unit) {
        const bool afterIndicator = unit >= 2 && wide_[static_cast<size_t>(unit) - 2] == 0xD83C &&
                                    wide_[static_cast<size_t>(unit) - 1] >= 0xDDE6 &&
                                    wide_[static_cast<size_t>(unit) - 1] <= 0xDDFF;
        if (!afterIndicator) return uniscribe::GraphemeStartsAt(wide_.data(), wideLength, unit);
        if (!startsKnown) {
            uniscribe::GraphemeStarts(wide_.data(), wideLength, starts_);
            startsKnown = true;
        }
        return starts_[static_cast<size_t>(unit)] != 0;
    };
    // Every place the needle occurs, in one pass that never goes back
    // (a needle that almost occurs everywhere costs no more); a match is
    // the first acceptable one after the one before.
    const std::wstring& p = needle.folded;
    const size_t m = p.size();
    size_t at = 0;
    size_t k = 0;
    long long compared = 0;
    for (size_t i = 0; i < units; ++i) {
        const wchar_t c = folded_[i];
        while (k > 0 && c != p[k]) {
            k = static_cast<size_t>(needle.border[k - 1]);
            ++compared;
        }
        ++compared;
        if (c == p[k]) ++k;
        if (k < m) continue;
        k = static_cast<size_t>(needle.border[m - 1]);
        const size_t found = i + 1 - m;
        if (found < at) continue;
        const size_t end = found + m;
        occurred = true;
        // Nor inside the units one letter folded to.
        if ((found > 0 && foldedFrom_[found - 1] == foldedFrom_[found]) ||
            (end < units && foldedFrom_[end] == foldedFrom_[end - 1])) {
            continue;
        }
        const int wideStart = foldedFrom_[found];
        // Marks left out after the last letter belong to it.
        const int wideEnd = end < units ? foldedFrom_[end] : wideLength;
        // A match never starts or ends inside a grapheme.
        if (!startsAt(wideStart) || (wideEnd < wideLength && !startsAt(wideEnd))) continue;
        out.push_back({message, part, sourceOf(byteOf(wideStart), false), sourceOf(byteOf(wideEnd), true)});
        at = end;
    }
    cFindFilter::Compared(compared);
}

long long cListFind::ItemsLooked() { return itemsLooked; }

void cListFind::Looked(long long items) { itemsLooked += items; }
