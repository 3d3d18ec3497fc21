// The copy as the reader sees it: the body read as Markup.cpp reads it,
// with the tags that only style the text left out.
#include "clipboard/ReadableText.h"

#include <algorithm>
#include <cstring>

namespace {

long long bytesExamined = 0;

bool StartsWith(std::string_view s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// The tags the parser takes for markup whatever emoticons there are: they
// are never shown. Any other tag is drawn, as an emoticon or as its text,
// and is copied as the body has it.
bool IsMarkup(std::string_view name) {
    return StartsWith(name, "a ") || StartsWith(name, "col ") || name == "/a" || name == "/col" ||
           name == "b" || name == "/b" || name == "i" || name == "/i" || name == "u" || name == "/u";
}

bool IsBlank(char c) { return c == ' ' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The first '>' at or after a place: the places asked about only move on,
// so one search serves every '<' up to the '>' it found.
class CloseFinder {
public:
    explicit CloseFinder(std::string_view text) : text_(text) {}
    size_t From(size_t from) {
        if (searched_ && next_ >= from) return next_ < text_.size() ? next_ : std::string_view::npos;
        const size_t close = text_.find('>', from);
        next_ = close == std::string_view::npos ? text_.size() : close;
        searched_ = true;
        bytesExamined += static_cast<long long>(std::min(next_ + 1, text_.size()) - from);
        return next_ < text_.size() ? next_ : std::string_view::npos;
    }

private:
    std::string_view text_;
    size_t next_ = 0;
    bool searched_ = false;
};

// The link being read: its target, its words as shown, and where in the
// copy its target goes (npos while the stretch holds none of its words).
struct OpenLink {
    int depth = 0;
    std::string_view target;
    std::string words;
    size_t targetAt = std::string::npos;

    void Start(std::string_view linkTarget) {
        target = linkTarget;
        words.clear();
        targetAt = std::string::npos;
    }
    void Finish(std::string& out) {
        if (targetAt != std::string::npos && !target.empty() && Trimmed(words) != target)
            out.insert(targetAt, " (" + std::string(target) + ")");
        targetAt = std::string::npos;
    }
};

}  // namespace

std::string ReadableStretch(std::string_view body, int from, int to) {
    std::string out;
    const int length = static_cast<int>(body.size());
    from = std::max(0, std::min(from, length));
    to = std::max(0, std::min(to, length));
    if (to <= from) return out;

    CloseFinder closes(body);
    OpenLink link;
    int pos = 0;
    while (pos < length && body[pos] == ' ') ++pos;
    // Past the stretch only a link it took words of is read on, for the
    // rest of its words.
    while (pos < length && (pos < to || link.targetAt != std::string::npos)) {
        const char c = body[pos];
        if (c == '<') {
            const size_t close = closes.From(static_cast<size_t>(pos) + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = body.substr(pos + 1, close - pos - 1);
                if (IsMarkup(name)) {
                    if (StartsWith(name, "a ")) {
                        // A link inside a link keeps the first one's target.
                        if (link.depth++ == 0) link.Start(name.substr(2));
                    } else if (name == "/a" && link.depth > 0 && --link.depth == 0) {
                        link.Finish(out);
                    }
                    pos = static_cast<int>(close) + 1;
                    continue;
                }
            }
        }
        if (link.depth > 0) link.words += c;
        if (pos >= from && pos < to) {
            out += c;
            if (link.depth > 0 && !IsBlank(c)) link.targetAt = out.size();
        }
        ++pos;
    }
    bytesExamined += pos;
    // A link left open runs to the body's end.
    if (link.depth > 0) link.Finish(out);
    return out;
}

std::string ReadableBlock(const CopiedMessage& message) {
    std::string block(message.time);
    if (!message.title.empty()) {
        if (!block.empty()) block += ' ';
        block.append(message.title);
        if (message.title.back() != ':') block += ':';
    }
    std::string text = ReadableStretch(message.body, message.from, message.to);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && !block.empty() && text.front() != '\n') block += ' ';
    block += text;
    return block;
}

long long ReadableBytesExamined() { return bytesExamined; }
