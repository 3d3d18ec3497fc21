// Searching the messages: each text read as the list shows it, turned into
// UTF-16, folded, and searched for the folded needle; a match is kept in
// the bytes of the message's own text.
#include "model/Find.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "text/TextEncoding.h"
#include "text/Uniscribe.h"

namespace {

bool StartsWith(const char* text, int length, const char* prefix) {
    int k = 0;
    for (; prefix[k]; ++k)
        if (k >= length || text[k] != prefix[k]) return false;
    return true;
}

bool Is(const char* text, int length, const char* name) {
    int k = 0;
    for (; name[k]; ++k)
        if (k >= length || text[k] != name[k]) return false;
    return k == length;
}

// The tags the parser takes for markup whatever emoticons there are: they
// are never shown, so they are not searched. Any other tag is shown, as an
// emoticon or as text, and reads as its text.
bool IsMarkup(const char* name, int length) {
    return StartsWith(name, length, "a ") || StartsWith(name, length, "col ") || Is(name, length, "/a") ||
           Is(name, length, "/col") || Is(name, length, "b") || Is(name, length, "/b") || Is(name, length, "i") ||
           Is(name, length, "/i") || Is(name, length, "u") || Is(name, length, "/u");
}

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
            if (close < length && IsMarkup(text + pos + 1, close - pos - 1)) {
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
    needle.folding.matchCase = (flags & kFindMatchCase) != 0;
    needle.folding.matchDiacritics = (flags & kFindMatchDiacritics) != 0;
    needle.folded.clear();
    std::wstring wide;
    std::vector<int> from, folded;
    Widen(text.data(), static_cast<int>(text.size()), text_.Utf8(), wide, from);
    text::FoldForSearch(wide.data(), static_cast<int>(wide.size()), needle.folding, needle.folded, folded);
    return !needle.folded.empty();
}

int cListFind::FindAll(const std::string& text, unsigned flags) {
    try {
        Needle needle;
        if (text.empty() || !MakeNeedle(text, flags, needle)) {
            Clear();
            active_ = true;
            needle_ = needle;
            searched_ = static_cast<int>(messages_.size());
            return 0;
        }
        CatchUp();
        // A longer needle than the last finds its matches only where that
        // one had some: only those messages are read again.
        const bool refines = active_ && needle.flags == needle_.flags && !needle_.folded.empty() &&
                             needle.folded.size() > needle_.folded.size() &&
                             needle.folded.compare(0, needle_.folded.size(), needle_.folded) == 0;
        std::vector<cFindMatch> found;
        const int n = static_cast<int>(messages_.size());
        if (refines) {
            int last = -1;
            for (const cFindMatch& match : matches_) {
                if (match.message == last) continue;
                last = match.message;
                Search(last, needle, found);
            }
        } else {
            for (int m = 0; m < n; ++m) Search(m, needle, found);
        }
        matches_.swap(found);
        needle_ = std::move(needle);
        active_ = true;
        current_ = -1;
        searched_ = n;
        return static_cast<int>(matches_.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void cListFind::Clear() {
    active_ = false;
    std::vector<cFindMatch>().swap(matches_);
    current_ = -1;
    searched_ = 0;
    needle_ = Needle();
}

void cListFind::CatchUp() {
    const int n = static_cast<int>(messages_.size());
    if (!active_) return;
    if (searched_ > n) {
        // Messages went: so do their matches.
        while (!matches_.empty() && matches_.back().message >= n) matches_.pop_back();
        if (current_ >= static_cast<int>(matches_.size())) current_ = -1;
        searched_ = n;
    }
    if (needle_.folded.empty()) {
        searched_ = n;
        return;
    }
    try {
        for (; searched_ < n; ++searched_) Search(searched_, needle_, matches_);
    } catch (const std::bad_alloc&) {
        // Tried again at the next call.
    }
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
    last = static_cast<size_t>(std::upper_bound(matches_.begin() + static_cast<long>(first), matches_.end(), message, after) -
                               matches_.begin());
}

int cListFind::MatchTop(const cFindMatch& match) const {
    if (match.message < 0 || match.message >= static_cast<int>(messages_.size())) return 0;
    const cMsg& msg = messages_[static_cast<size_t>(match.message)];
    if (match.part != cFindMatch::Body) return msg.top;
    for (int i = 2; i < msg.ItemCount(); ++i) {
        const cMsgItem& item = msg.items[i];
        if (!item.IsHitTestable()) continue;
        int from = 0, to = 0;
        msg.ItemSpan(i, from, to);
        if (to > match.from) return msg.top + msg.bodyRect.top + item.y;
    }
    return msg.top + msg.bodyRect.top;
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
    if (searched_ <= at) return;
    for (cFindMatch& match : matches_)
        if (match.message >= at) match.message += count;
    searched_ += count;
    if (needle_.folded.empty()) return;
    try {
        std::vector<cFindMatch> found;
        for (int m = at; m < at + count && m < static_cast<int>(messages_.size()); ++m) Search(m, needle_, found);
        if (found.empty()) return;
        auto before = [](const cFindMatch& match, int m) { return match.message < m; };
        const auto place = std::lower_bound(matches_.begin(), matches_.end(), at, before);
        const int index = static_cast<int>(place - matches_.begin());
        matches_.insert(place, found.begin(), found.end());
        if (current_ >= index) current_ += static_cast<int>(found.size());
    } catch (const std::bad_alloc&) {
        // The inserted messages stay unsearched; the rest is as it was.
    }
}

void cListFind::Search(int m, const Needle& needle, std::vector<cFindMatch>& out) {
    const cMsg& msg = messages_[static_cast<size_t>(m)];
    SearchText(m, cFindMatch::Title, msg.title.data(), static_cast<int>(msg.title.size()), nullptr, needle, out);
    SearchText(m, cFindMatch::Time, msg.time.data(), static_cast<int>(msg.time.size()), nullptr, needle, out);
    ReadBody(msg.body, read_, readFrom_);
    SearchText(m, cFindMatch::Body, read_.data(), static_cast<int>(read_.size()), &readFrom_, needle, out);
}

void cListFind::SearchText(int m, int part, const char* text, int length, const std::vector<int>* offsets,
                           const Needle& needle, std::vector<cFindMatch>& out) {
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
    size_t at = 0;
    while (at + needle.folded.size() <= units) {
        const size_t found = folded_.find(needle.folded, at);
        if (found == std::wstring::npos) break;
        const size_t end = found + needle.folded.size();
        const int wideStart = foldedFrom_[found];
        // Marks left out after the last letter belong to it.
        const int wideEnd = end < units ? foldedFrom_[end] : wideLength;
        // A match never starts or ends inside a grapheme.
        if (!uniscribe::GraphemeStartsAt(wide_.data(), wideLength, wideStart) ||
            (wideEnd < wideLength && !uniscribe::GraphemeStartsAt(wide_.data(), wideLength, wideEnd))) {
            at = found + 1;
            continue;
        }
        out.push_back({m, part, sourceOf(byteOf(wideStart), false), sourceOf(byteOf(wideEnd), true)});
        at = end;
    }
}
