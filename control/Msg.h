// Message records: one message and the positioned elements it is cut into.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Emoticon.h"

class cListMsgs;
class cMeasurer;
namespace bidi {
struct Plan;
}

// Item kinds; the numbers are part of the control's interface.
struct ItemKind {
    enum : unsigned char {
        Text = 0,
        Title = 1,
        Time = 2,
        Emoticon = 3,
        LineBreak = 4,
        Hidden = 5,
        Piece = 6,
        Link = 7,
    };
};

// A link's target text, made once for the whole link: the elements of its
// words share it (see cLinkSlot). Copies share the text; a control's
// messages live on its window's thread, so the count needs no lock.
class cLinkTarget {
public:
    cLinkTarget() = default;
    // Empty text holds nothing.
    explicit cLinkTarget(const std::string& text);
    cLinkTarget(const cLinkTarget& other) noexcept;
    cLinkTarget(cLinkTarget&& other) noexcept : shared_(other.shared_) { other.shared_ = nullptr; }
    cLinkTarget& operator=(cLinkTarget other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~cLinkTarget();

private:
    friend struct cLinkSlot;
    friend struct cItemWord;
    struct Shared;
    Shared* shared_ = nullptr;
};

// Everything of an element but its box and text span shares one word, so
// that an element takes 32 bytes: a long log holds millions of them. The
// top byte holds the kind and the hidden kind (three bits each) and what
// the 56 bits below hold (user-mode pointers fit them on Win64 as on Win32):
//   Style     the style: bold, italic, underline and colour depth (four bits
//             each, from bit 0) and the colour (all 32 bits, from bit 16);
//   Emoticon  a cEmoticon*, the style all zero;
//   Link      a link's cLinkTarget::Shared*, the style all zero;
//   Styled    a Record: a style with an emoticon or a link, shared by the
//             elements that have the same (the words of a styled link).
// The element owns the word's reference. The fields below are the members
// of one union, each a standard-layout struct with the word as its only
// member, so that each may read what another wrote; they may alias
// anything, or an optimizer could take a write through one of them as
// leaving another's read of the same word unchanged.
#if defined(__GNUC__)
#define LISTMSGS_WORD_ALIAS __attribute__((__may_alias__))
#else
#define LISTMSGS_WORD_ALIAS
#endif

struct cItemWord {
    typedef std::uint64_t Word;
    enum Form : unsigned { Style = 0, Emoticon = 1, Link = 2, Styled = 3 };
    struct Record;

    static const int kindShift = 56;
    static const int hiddenKindShift = 59;
    static const int formShift = 62;
    static const int colorShift = 16;
    static const Word payloadMask = (Word(1) << kindShift) - 1;
    static const Word kindsMask = Word(0x3f) << kindShift;

    static Form FormOf(Word word) { return static_cast<Form>(word >> formShift); }
    // The style bits, as the Style form holds them.
    static Word StyleOf(Word word) {
        switch (FormOf(word)) {
            case Style: return word & payloadMask;
            case Styled: return RecordStyle(word);
            default: return 0;
        }
    }
    static cEmoticon* EmoticonOf(Word word) {
        switch (FormOf(word)) {
            case Emoticon: return reinterpret_cast<cEmoticon*>(static_cast<std::uintptr_t>(word & payloadMask));
            case Styled: return RecordEmoticon(word);
            default: return nullptr;
        }
    }
    static cLinkTarget::Shared* LinkOf(Word word);
    static unsigned Depth(Word word, int shift) { return static_cast<unsigned>(StyleOf(word) >> shift) & 15; }
    static void SetDepth(Word& word, int shift, unsigned depth) {
        SetStyle(word, (StyleOf(word) & ~(Word(15) << shift)) | Word(depth & 15) << shift);
    }
    static void SetStyle(Word& word, Word style) {
        if (FormOf(word) == Style)
            word = (word & kindsMask) | style;
        else
            Replace(word, style, EmoticonOf(word), LinkOf(word));
    }
    // Gives `word` its style, emoticon and link, keeping its kinds. It may
    // make a Record: when memory runs out it throws and the word stays.
    static void Replace(Word& word, Word style, cEmoticon* emoticon, cLinkTarget::Shared* link);
    // References of a word.
    static void Retain(Word word) noexcept;
    static void Release(Word word) noexcept;
    // What a word moved from keeps: its kinds and style, with no reference.
    static Word Detached(Word word) { return (word & kindsMask) | StyleOf(word); }

private:
    static Word RecordStyle(Word word);
    static cEmoticon* RecordEmoticon(Word word);
};

// Item kinds all fit three bits.
template <int shift>
struct LISTMSGS_WORD_ALIAS cItemKindField {
    cItemWord::Word word;

    cItemKindField() = default;
    cItemKindField(const cItemKindField&) = default;
    operator unsigned char() const { return static_cast<unsigned char>((word >> shift) & 7); }
    cItemKindField& operator=(unsigned char kind) {
        word = (word & ~(cItemWord::Word(7) << shift)) | cItemWord::Word(kind & 7) << shift;
        return *this;
    }
    cItemKindField& operator=(const cItemKindField& other) { return *this = static_cast<unsigned char>(other); }
};

// A tag depth: four bits, a larger number cut as a 4-bit field cuts it.
template <int shift>
struct LISTMSGS_WORD_ALIAS cItemDepthField {
    cItemWord::Word word;

    cItemDepthField() = default;
    cItemDepthField(const cItemDepthField&) = default;
    operator unsigned short() const { return static_cast<unsigned short>(cItemWord::Depth(word, shift)); }
    cItemDepthField& operator=(unsigned depth) {
        cItemWord::SetDepth(word, shift, depth);
        return *this;
    }
    cItemDepthField& operator=(const cItemDepthField& other) { return *this = static_cast<unsigned short>(other); }
};

struct LISTMSGS_WORD_ALIAS cItemColorField {
    cItemWord::Word word;

    cItemColorField() = default;
    cItemColorField(const cItemColorField&) = default;
    operator COLORREF() const { return static_cast<COLORREF>(cItemWord::StyleOf(word) >> cItemWord::colorShift); }
    cItemColorField& operator=(COLORREF color) {
        const cItemWord::Word style = cItemWord::StyleOf(word);
        const cItemWord::Word depths = (cItemWord::Word(1) << cItemWord::colorShift) - 1;
        cItemWord::SetStyle(word, (style & depths) | cItemWord::Word(color) << cItemWord::colorShift);
        return *this;
    }
    cItemColorField& operator=(const cItemColorField& other) { return *this = static_cast<COLORREF>(other); }
};

// An element's emoticon or link target; an element has one or neither.
// Each gives nothing when the element holds the other.
struct LISTMSGS_WORD_ALIAS cEmoticonSlot {
    cItemWord::Word word;

    cEmoticonSlot() = default;
    cEmoticonSlot(const cEmoticonSlot&) = default;
    cEmoticon* get() const { return cItemWord::EmoticonOf(word); }
    operator cEmoticon*() const { return get(); }
    cEmoticon* operator->() const { return get(); }
    // Drops a link target held before; keeps the style.
    cEmoticonSlot& operator=(cEmoticon* emoticon);
    cEmoticonSlot& operator=(const cEmoticonSlot& other) { return *this = other.get(); }
};

struct LISTMSGS_WORD_ALIAS cLinkSlot {
    cItemWord::Word word;

    cLinkSlot() = default;
    cLinkSlot(const cLinkSlot&) = default;
    const std::string& str() const;
    operator const std::string&() const { return str(); }
    bool empty() const { return !cItemWord::LinkOf(word); }
    size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    // Whether two elements belong to one link (one text object).
    bool SharesTextWith(const cLinkSlot& other) const {
        return !empty() && cItemWord::LinkOf(word) == cItemWord::LinkOf(other.word);
    }
    // Shares `target`'s text; drops what was held before; keeps the style.
    cLinkSlot& operator=(const cLinkTarget& target);
    cLinkSlot& operator=(const cLinkSlot& other);
};

bool operator==(const cLinkSlot& a, const cLinkSlot& b);
bool operator==(const cLinkSlot& a, const std::string& b);
bool operator==(const std::string& a, const cLinkSlot& b);
bool operator==(const cLinkSlot& a, const char* b);
inline bool operator!=(const cLinkSlot& a, const cLinkSlot& b) { return !(a == b); }
inline bool operator!=(const cLinkSlot& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const cLinkSlot& a, const char* b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const cLinkSlot& target);

// The fields of an element; cMsgItem adds the ownership of its references.
struct cMsgItemFields {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    // The text run the element draws, for the kinds with a text span; the
    // same numbers tell where its source stands in the body, which copying
    // reads: the run, or an emoticon's tag, or a line break's character.
    union {
        int textStart = 0;
        int sourceStart;
    };
    union {
        int textLength = 0;
        int sourceLength;
    };
    union {
        // Zero: a Text element with no style, emoticon or link.
        cItemWord::Word packed = 0;
        cItemKindField<cItemWord::kindShift> kind;
        // The kind a Hidden item gets back at the next layout.
        cItemKindField<cItemWord::hiddenKindShift> hiddenKind;
        // How many bold, italic, underline and colour tags are open around
        // the run; kept up to maxDepth (only whether one is open decides the
        // look).
        cItemDepthField<0> bold;
        cItemDepthField<4> italic;
        cItemDepthField<8> underline;
        cItemDepthField<12> colorDepth;
        cItemColorField color;
        cEmoticonSlot emoticon;
        cLinkSlot linkTarget;
    };

    cMsgItemFields() = default;
    cMsgItemFields(const cMsgItemFields&) = default;
    // The fields' own assignments write their parts only.
    cMsgItemFields& operator=(const cMsgItemFields& other) noexcept {
        x = other.x;
        y = other.y;
        cx = other.cx;
        cy = other.cy;
        textStart = other.textStart;
        textLength = other.textLength;
        packed = other.packed;
        return *this;
    }
};

// One element of a laid-out message, kept small: a long log holds millions.
class cMsgItem : public cMsgItemFields {
public:
    static const int maxDepth = 15;
    static unsigned short Depth(int count) {
        return static_cast<unsigned short>(count < 0 ? 0 : count > maxDepth ? maxDepth : count);
    }

    cMsgItem() = default;
    cMsgItem(const cMsgItem& other) noexcept;
    cMsgItem(cMsgItem&& other) noexcept;
    cMsgItem& operator=(const cMsgItem& other) noexcept;
    cMsgItem& operator=(cMsgItem&& other) noexcept;
    ~cMsgItem();

    bool IsHitTestable() const;
    bool HasTextSpan() const;
    // Whether painting draws anything for it (line breaks and the hidden
    // runs of cut words draw nothing).
    bool Draws() const { return kind != ItemKind::LineBreak && kind != ItemKind::Hidden; }
};

static_assert(ItemKind::Link < 8, "an element's kinds take three bits");
static_assert(sizeof(cMsgItem) == 32, "an element takes 32 bytes");

// Places in a message where a selection by characters starts or ends:
// before the title, before the time stamp, or before byte n of the body
// (n from 0 to the body's length); None where there is no such selection.
struct MsgPlace {
    enum : int { Title = -2, Time = -1, None = INT_MIN };
};

// A place in the list where a selection starts or ends: in message
// `message`, before its title (place MsgPlace::Title), before its time
// stamp (MsgPlace::Time) or before byte `place` of its body (0 up to the
// body's length, which stands after its last byte).
struct ListMsgsPosition {
    int message = -1;
    int place = 0;
};
inline bool operator<(const ListMsgsPosition& a, const ListMsgsPosition& b) {
    return a.message < b.message || (a.message == b.message && a.place < b.place);
}
inline bool operator==(const ListMsgsPosition& a, const ListMsgsPosition& b) {
    return a.message == b.message && a.place == b.place;
}
inline bool operator!=(const ListMsgsPosition& a, const ListMsgsPosition& b) { return !(a == b); }

// What the bidi layout keeps of a body that holds right-to-left text: its
// paragraph direction, every element's level (in step with the elements)
// and what line breaking found that no width changes, while the elements
// stay the same.
struct cMsgBidi {
    unsigned char direction = 0;
    std::vector<unsigned char> itemLevels;
    std::shared_ptr<const bidi::Plan> plan;
};

// Owns its message's cMsgBidi, copied with it: a message without
// right-to-left text pays one pointer, a long log holds millions.
class cMsgBidiSlot {
public:
    cMsgBidiSlot() = default;
    cMsgBidiSlot(const cMsgBidiSlot& other) : state_(other.state_ ? new cMsgBidi(*other.state_) : nullptr) {}
    cMsgBidiSlot(cMsgBidiSlot&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
    cMsgBidiSlot& operator=(cMsgBidiSlot other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~cMsgBidiSlot() { delete state_; }
    const cMsgBidi* get() const { return state_; }
    // Made when first asked for; throws std::bad_alloc without memory.
    cMsgBidi& Make() {
        if (!state_) state_ = new cMsgBidi();
        return *state_;
    }
    const std::vector<unsigned char>& Levels() const {
        static const std::vector<unsigned char> none;
        return state_ ? state_->itemLevels : none;
    }

private:
    cMsgBidi* state_ = nullptr;
};

class cMsg {
public:
    int index = 0;
    int style = 0;
    std::string title;
    std::string body;
    std::string time;
    int width = 0;
    int height = 0;
    int top = 0;
    RECT bodyRect = {0, 0, 0, 0};
    int selFirst = -1;
    int selLast = -1;
    // A selection by characters selects the places [selFromPlace,
    // selToPlace) of the message, and selFirst..selLast are the elements
    // they touch (the first and the last maybe in part); both None when
    // the elements selFirst..selLast are selected whole.
    int selFromPlace = MsgPlace::None;
    int selToPlace = MsgPlace::None;
    // Height of `title` in the style's title font, measured once; -1 when it
    // must be measured again (the style's title font changed).
    int titleHeight = -1;
    unsigned titleFontGeneration = 0;
    unsigned short tallestItem = 0;
    // Set when an emoticon element is added: the animation passes over the
    // elements of messages without one, however many they hold.
    bool hasEmoticons = false;
    // Set by line breaking when the body's elements stand row by row from
    // the top (no element above the one before it), with the tallest of
    // them `tallestItem` high: painting a very tall message then starts at
    // the first row near the clip and stops after the last.
    bool itemsInRowOrder = false;
    // Set by line breaking in UTF-8 mode when the body holds right-to-left
    // text; none for every other body.
    cMsgBidiSlot bidi;
    std::vector<cMsgItem> items;
    cListMsgs* owner = nullptr;

    cMsg(cListMsgs* owner, const char* title, const char* body, int style, int index, int width,
         int top);
    // Builds a message at a fixed time stamp (tests, and hosts replaying logs).
    cMsg(cListMsgs* owner, const char* title, const char* body, int style, int index, int width,
         int top, const std::string& timeStamp);

    int Format(int width);
    int Format(int width, cMeasurer& measurer);
    int Layout(int width, int top);
    int Layout(int width, int top, cMeasurer& measurer);

    // Appenders; positions and sizes relative to the body origin.
    void AddTitle(int x, int y, int cx, int cy);
    void AddTime(int x, int y, int cx, int cy);
    void AddText(int x, int y, int cx, int cy, int textStart, int textLength, COLORREF color,
                 int colorDepth, int bold, int italic, int underline);
    void AddLink(int x, int y, int cx, int cy, const std::string& linkTarget, int textStart,
                 int textLength, COLORREF color, int colorDepth, int bold, int italic,
                 int underline);
    // The same sharing a target the message holds already.
    void AddLink(int x, int y, int cx, int cy, const cLinkTarget& linkTarget, int textStart,
                 int textLength, COLORREF color, int colorDepth, int bold, int italic,
                 int underline);
    void AddEmoticon(int x, int y, int cx, int cy, cEmoticon* emoticon);
    void AddLineBreak();
    void InsertPiece(int before, int x, int y, int cx, int cy, int textStart, int textLength,
                     COLORREF color, int colorDepth, int bold, int italic, int underline);

    // Painting.
    bool IntersectsBand(int bandTop, int bandHeight) const;
    int Paint(HDC dc, const RECT& client, int yOffset);
    // The same, drawing only what may reach the rows of `clip`.
    int Paint(HDC dc, const RECT& client, int yOffset, const RECT& clip);
    int AnimateEmoticons(HDC dc, const RECT& clientRect, int yOffset);
    // The same, widening `drawn` by the cells it drew.
    int AnimateEmoticons(HDC dc, const RECT& clientRect, int yOffset, RECT& drawn);

    // Hit tests; points in message coordinates.
    bool ContainsY(int y) const;
    int ItemAt(POINT p) const;
    int FirstItemFrom(POINT p) const;
    int LastItemUpTo(POINT p) const;
    int LinkAt(POINT p, std::string& target) const;
    // The same without copying the target.
    int LinkIndexAt(POINT p) const;

    // Copying.
    void GetSelectedText(std::string& out) const;

    // The body's paragraph direction: 0 left to right, 1 right to left.
    int Direction() const { return bidi.get() ? bidi.get()->direction : 0; }
    // The bidi embedding level of every element, in step with `items`;
    // empty when every element stands left to right in logical order.
    const std::vector<unsigned char>& ItemLevels() const { return bidi.Levels(); }
    // The bidi level of element i (0 where the body has no right-to-left text).
    int ItemLevel(int i) const {
        const std::vector<unsigned char>& levels = ItemLevels();
        return i >= 0 && static_cast<size_t>(i) < levels.size() ? levels[static_cast<size_t>(i)] : 0;
    }
    // A new layout: no levels and no direction yet (what no width changes stays).
    void ClearItemLevels() {
        if (bidi.get()) {
            cMsgBidi& state = bidi.Make();
            state.itemLevels.clear();
            state.direction = 0;
        }
    }

    bool IsSelected(int itemIndex) const;
    int ItemCount() const { return static_cast<int>(items.size()); }
    // Keeps the selection range inside the item list after a re-layout; a
    // selection by characters takes its elements from its places again.
    void ClampSelection();

    // Selection by characters (MsgPlace). The places element i spans,
    // [from, to): the title [Title, Time), the time [Time, 0), a body
    // element its source (a word its text, an emoticon its tag, a line
    // break its character); false for an index out of range.
    bool ItemSpan(int i, int& from, int& to) const;
    // A place kept within the message: the title's up to the body's end.
    int ClampPlace(int place) const;
    // Selects the places [from, to) (kept to the message): selFromPlace and
    // selToPlace, and selFirst..selLast the elements the stretch touches
    // (-1 when it touches none, tags alone); from >= to selects nothing.
    // True when any of the four changed.
    bool SelectPlaces(int from, int to);
    // Selects elements first..last whole (-1, -1: none), as the original
    // selection does; true when anything changed.
    bool SelectItems(int first, int last);
    // The part [from, to) of element i's span that is selected: its whole
    // span when the elements are selected whole; false when none is.
    bool SelectedPart(int i, int& from, int& to) const;

private:
    void Build(const char* title, const char* body, const std::string& timeStamp, int width);
};

// Replaces every tab by eight spaces and removes every carriage return.
std::string CleanBody(const char* body);
// "[hh:mm]" of the local time now.
std::string CurrentTimeStamp();
