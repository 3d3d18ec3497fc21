// The selection as HTML: the markup replayed as the parser reads it, written
// out as well-nested elements in UTF-8, and the CF_HTML block around it.
#include "clipboard/HtmlFormat.h"
#include "text/TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

long long bytesExamined = 0;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char LowerHex(char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; }

// The colour the parser gives "<col digits>": black unless six hex digits.
std::string ColorDigits(const std::string& digits) {
    if (digits.size() < 6) return "000000";
    std::string color;
    for (int i = 0; i < 6; ++i) {
        if (!IsHexDigit(digits[i])) return "000000";
        color += LowerHex(digits[i]);
    }
    return color;
}

bool StartsWith(std::string_view s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Where the first '>' at or after a place stands, as the parser finds it:
// the places asked about only move on, so one search serves every '<' up to
// the '>' it found, and no byte is searched twice.
class CloseFinder {
public:
    explicit CloseFinder(std::string_view text) : text_(text) {}
    // The first '>' at or after `from`, or npos when there is none.
    size_t From(size_t from) {
        if (next_ == std::string_view::npos || next_ < from) {
            const size_t close = text_.find('>', from);
            next_ = close == std::string_view::npos ? text_.size() : close;
            bytesExamined += static_cast<long long>(std::min(next_ + 1, text_.size()) - from);
        }
        return next_ < text_.size() ? next_ : std::string_view::npos;
    }

private:
    std::string_view text_;
    size_t next_ = std::string_view::npos;
};

// Text of the control as UTF-8: from the ANSI code page, or, for UTF-8
// text, with whatever is no UTF-8 made U+FFFD.
std::string ToUtf8(std::string_view ansi, bool utf8) {
    bool ascii = true;
    for (char c : ansi) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(ansi);
    if (ansi.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    if (utf8) {
        std::wstring utf16;
        text::Utf8ToUtf16(ansi.data(), static_cast<int>(ansi.size()), utf16);
        return text::Utf16ToUtf8(utf16.data(), static_cast<int>(utf16.size()));
    }
    // The conversion functions count in int; a longer run is as good as no memory.
    if (ansi.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    const int length = static_cast<int>(ansi.size());
    int wide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    if (wide <= 0) return std::string();
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, &utf16[0], wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string AttributeEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

enum class ElementKind { Bold, Italic, Underline, Color, Link };

struct Element {
    ElementKind kind;
    // The colour's six digits, or the link's target as the body has it.
    std::string value;

    bool operator==(const Element& other) const {
        return kind == other.kind && value == other.value;
    }
};

std::string OpeningTag(const Element& element, bool utf8) {
    switch (element.kind) {
        case ElementKind::Bold: return "<b>";
        case ElementKind::Italic: return "<i>";
        case ElementKind::Underline: return "<u>";
        case ElementKind::Color: return "<span style=\"color:#" + element.value + "\">";
        case ElementKind::Link:
            return "<a href=\"" + AttributeEscaped(ToUtf8(element.value, utf8)) + "\">";
    }
    return std::string();
}

const char* ClosingTag(ElementKind kind) {
    switch (kind) {
        case ElementKind::Bold: return "</b>";
        case ElementKind::Italic: return "</i>";
        case ElementKind::Underline: return "</u>";
        case ElementKind::Color: return "</span>";
        case ElementKind::Link: return "</a>";
    }
    return "";
}

enum class TagEffect { Consumed, Emoticon, StaysText };

// The parser's state (Markup.cpp), kept as the elements in force, in the
// order their tags came: properly nested markup then comes out as written.
class MarkupState {
public:
    std::vector<Element> elements;
    // How many leading elements no tag has touched since the last Shown():
    // a writer need not compare those again, however deep the colours go.
    size_t untouched = 0;

    void Shown() { untouched = elements.size(); }

    // Only a name no longer than `longestEmoticon` is handed to `isEmoticon`:
    // a longer one names none, and is not copied to be asked about.
    TagEffect Apply(std::string_view name, const EmoticonNameTest& isEmoticon, size_t longestEmoticon) {
        if (StartsWith(name, "a ")) {
            // A link inside a link is not shown and keeps the first target.
            if (++linkDepth == 1) {
                elements.push_back({ElementKind::Link, std::string(name.substr(2))});
                bytesExamined += static_cast<long long>(name.size() - 2);
            }
        } else if (name == "/a") {
            Close(linkDepth, ElementKind::Link);
        } else if (name == "b" || name == "i" || name == "u") {
            Open(Counter(name[0]), Kind(name[0]));
        } else if (name == "/b" || name == "/i" || name == "/u") {
            Close(Counter(name[1]), Kind(name[1]));
        } else if (StartsWith(name, "col ")) {
            ++colors;
            elements.push_back({ElementKind::Color, ColorDigits(std::string(name.substr(4, 6)))});
        } else if (name == "/col") {
            Close(colors, ElementKind::Color);
        } else if (isEmoticon && name.size() <= longestEmoticon && AskEmoticon(isEmoticon, name)) {
            return TagEffect::Emoticon;
        } else {
            return TagEffect::StaysText;
        }
        return TagEffect::Consumed;
    }

private:
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int colors = 0;
    int linkDepth = 0;

    static bool AskEmoticon(const EmoticonNameTest& isEmoticon, std::string_view name) {
        bytesExamined += static_cast<long long>(name.size());
        return isEmoticon(std::string(name));
    }
    int& Counter(char tag) { return tag == 'b' ? bold : tag == 'i' ? italic : underline; }
    static ElementKind Kind(char tag) {
        return tag == 'b'   ? ElementKind::Bold
               : tag == 'i' ? ElementKind::Italic
                            : ElementKind::Underline;
    }
    // The attributes count: the element stands from the first opening tag
    // to the closing tag that brings the count back to nothing.
    void Open(int& counter, ElementKind kind) {
        if (counter++ == 0) elements.push_back({kind, std::string()});
    }
    // A closing tag with nothing open does nothing; a colour's returns to
    // the one before it, the latest of its kind.
    void Close(int& counter, ElementKind kind) {
        if (counter <= 0) return;
        bool last = --counter == 0;
        if (!last && kind != ElementKind::Color) return;
        for (size_t i = elements.size(); i-- > 0;) {
            if (elements[i].kind == kind) {
                untouched = std::min(untouched, i);
                elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
};

// Writes text in the elements it is shown in, opening and closing only what
// changes. Line ends wait for what follows them, so that they stand outside
// the elements that close there and the ones at the very end can be dropped.
class HtmlWriter {
public:
    explicit HtmlWriter(bool textIsUtf8) : utf8(textIsUtf8) {}
    void Text(std::string_view ansi, MarkupState& state) {
        Reach(state.elements, state.untouched);
        state.Shown();
        Append(ansi);
    }
    void Header(std::string_view ansi) {
        Reach({}, 0);
        out += "<b>";
        Append(ansi);
        out += "</b>";
    }
    void LineEnd() { ++pendingLineEnds; }
    // A block of its own, which ends the line before it and its own line.
    void OpenBlock(const char* tag) {
        if (pendingLineEnds > 0) --pendingLineEnds;
        Reach({}, 0);
        out += tag;
        spaceCollapses = true;
    }
    void CloseBlock(const char* tag) {
        CloseAll();
        out += tag;
        pendingLineEnds = 0;
        spaceCollapses = true;
    }
    void CloseAll() { CloseFrom(0); }
    std::string Finish() {
        CloseAll();
        return std::move(out);
    }

private:
    const bool utf8;
    std::string out;
    std::vector<Element> shown;
    int pendingLineEnds = 0;
    // HTML collapses a space after a space or at the start of a line.
    bool spaceCollapses = true;

    void CloseFrom(size_t keep) {
        while (shown.size() > keep) {
            out += ClosingTag(shown.back().kind);
            shown.pop_back();
        }
    }
    // `untouched`: how many of `elements` are known to be what is shown,
    // when anything is.
    void Reach(const std::vector<Element>& elements, size_t untouched) {
        size_t keep = std::min(untouched, shown.size());
        while (keep < shown.size() && keep < elements.size() && shown[keep] == elements[keep])
            ++keep;
        CloseFrom(keep);
        for (; pendingLineEnds > 0; --pendingLineEnds) {
            out += "<br>";
            spaceCollapses = true;
        }
        for (size_t i = keep; i < elements.size(); ++i) {
            out += OpeningTag(elements[i], utf8);
            shown.push_back(elements[i]);
        }
    }
    void Append(std::string_view ansi) {
        for (char c : ToUtf8(ansi, utf8)) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case ' ': out += spaceCollapses ? "&nbsp;" : " "; break;
                default: out += c;
            }
            spaceCollapses = c == ' ';
        }
    }
};

// The body's stretch [from, to), read as Markup.cpp reads the whole body:
// what comes before the stretch only sets the state it starts in.
void WriteStretch(const CopiedMessage& message, const EmoticonNameTest& isEmoticon,
                  size_t longestEmoticon, HtmlWriter& writer) {
    const std::string_view body = message.body;
    const int length = static_cast<int>(body.size());
    auto clampToBody = [&](int offset) { return std::max(0, std::min(offset, length)); };
    const int from = clampToBody(message.from);
    const int to = clampToBody(message.to);
    if (to <= from) return;

    MarkupState state;
    auto run = [&](int start, int end) {
        start = std::max(start, from);
        end = std::min(end, to);
        if (start < end) writer.Text(body.substr(start, end - start), state);
    };

    CloseFinder closes(body);
    int pos = 0;
    while (pos < length && body[pos] == ' ') ++pos;
    while (pos < to) {
        char c = body[pos];
        if (c == '\n') {
            if (pos >= from) writer.LineEnd();
            ++pos;
            continue;
        }
        if (c == '<') {
            const size_t close = closes.From(static_cast<size_t>(pos) + 1);
            if (close != std::string_view::npos) {
                const int closeAt = static_cast<int>(close);
                const std::string_view name = body.substr(pos + 1, closeAt - pos - 1);
                TagEffect effect = state.Apply(name, isEmoticon, longestEmoticon);
                if (effect == TagEffect::Emoticon && pos >= from)
                    writer.Text(body.substr(pos, closeAt + 1 - pos), state);
                if (effect != TagEffect::StaysText) {
                    pos = closeAt + 1;
                    continue;
                }
            }
        }
        int start = pos;
        if (c == ' ') {
            while (pos < length && body[pos] == ' ') ++pos;
        } else {
            // A word; a '<' at its start belongs to it.
            ++pos;
            while (pos < length && body[pos] != ' ' && body[pos] != '\n' && body[pos] != '<') ++pos;
        }
        run(start, pos);
    }
    bytesExamined += pos;
}

std::string TenDigits(unsigned long long value) {
    char digits[10];
    for (int i = 9; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return std::string(digits, sizeof digits);
}

std::string BlockHeader(unsigned long long startHtml, unsigned long long endHtml,
                        unsigned long long startFragment, unsigned long long endFragment) {
    return "Version:0.9\r\nStartHTML:" + TenDigits(startHtml) + "\r\nEndHTML:" +
           TenDigits(endHtml) + "\r\nStartFragment:" + TenDigits(startFragment) +
           "\r\nEndFragment:" + TenDigits(endFragment) + "\r\n";
}

}  // namespace

std::string HtmlFragment(const std::vector<CopiedMessage>& messages,
                         const EmoticonNameTest& isEmoticon, bool utf8, size_t longestEmoticon) {
    HtmlWriter writer(utf8);
    bool first = true;
    for (const CopiedMessage& message : messages) {
        if (!first) writer.LineEnd();
        first = false;
        if (message.rightToLeft) writer.OpenBlock("<div dir=\"rtl\">");
        if (message.withTitle || message.withTime) {
            std::string header;
            if (message.withTitle) {
                header.append(message.title);
                header += ' ';
            }
            if (message.withTime) header.append(message.time);
            writer.Header(header);
            if (message.withTime) writer.LineEnd();
        }
        WriteStretch(message, isEmoticon, longestEmoticon, writer);
        // Nothing carries over to the next message, as on screen.
        writer.CloseAll();
        if (message.rightToLeft)
            writer.CloseBlock("</div>");
        else if (message.toEnd)
            writer.LineEnd();
    }
    return writer.Finish();
}

long long HtmlBytesExamined() { return bytesExamined; }

std::string HtmlClipboardBlock(const std::string& fragment) {
    static const char prefix[] = "<html><body>\r\n<!--StartFragment-->";
    static const char suffix[] = "<!--EndFragment-->\r\n</body></html>";
    // Zero-padded offsets keep the header's length whatever they are.
    const unsigned long long startHtml = BlockHeader(0, 0, 0, 0).size();
    const unsigned long long startFragment = startHtml + (sizeof prefix - 1);
    const unsigned long long endFragment = startFragment + fragment.size();
    const unsigned long long endHtml = endFragment + (sizeof suffix - 1);
    // Past what ten digits can tell, the block cannot be made: like no memory.
    if (endHtml > 9999999999ULL) throw std::bad_alloc();
    std::string block = BlockHeader(startHtml, endHtml, startFragment, endFragment);
    block.reserve(static_cast<size_t>(endHtml) + 1);
    block += prefix;
    block += fragment;
    block += suffix;
    return block;
}
