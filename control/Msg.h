// Message records: one message and the positioned elements it is cut into.
#pragma once

#include <windows.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "Emoticon.h"

class cListMsgs;
class cMeasurer;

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
    friend struct cEmoticonSlot;
    friend class cMsgItem;
    struct Shared;
    Shared* shared_ = nullptr;
    // References of a slot's word (the text's Shared, its lowest bit set).
    static void Retain(std::uintptr_t word);
    static void Release(std::uintptr_t word);
    static const std::string& TextOf(std::uintptr_t word);
    static Shared* SharedOf(std::uintptr_t word);
};

// An element's emoticon or link target: one word, holding a cEmoticon* or
// (its lowest bit set) a link's shared text; an element has one or neither.
// Its two readings are the two members of an element's union; each gives
// nothing when the word holds the other. The element owns the reference.
struct cEmoticonSlot {
    std::uintptr_t word;

    cEmoticon* get() const { return word & 1 ? nullptr : reinterpret_cast<cEmoticon*>(word); }
    operator cEmoticon*() const { return get(); }
    cEmoticon* operator->() const { return get(); }
    // Drops a link target held before.
    cEmoticonSlot& operator=(cEmoticon* emoticon);
};

struct cLinkSlot {
    std::uintptr_t word;

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    bool empty() const { return !(word & 1); }
    size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    // Whether two elements belong to one link (one text object).
    bool SharesTextWith(const cLinkSlot& other) const { return word == other.word && !empty(); }
    // Shares `target`'s text; drops what was held before.
    cLinkSlot& operator=(const cLinkTarget& target);
};

bool operator==(const cLinkSlot& a, const cLinkSlot& b);
bool operator==(const cLinkSlot& a, const std::string& b);
bool operator==(const std::string& a, const cLinkSlot& b);
bool operator==(const cLinkSlot& a, const char* b);
inline bool operator!=(const cLinkSlot& a, const cLinkSlot& b) { return !(a == b); }
inline bool operator!=(const cLinkSlot& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const cLinkSlot& a, const char* b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const cLinkSlot& target);

// The fields of an element; cMsgItem adds the ownership of its link target.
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
        cEmoticonSlot emoticon = {0};
        cLinkSlot linkTarget;
    };
    COLORREF color = 0;
    unsigned char kind = ItemKind::Text;
    // The kind a Hidden item gets back at the next layout.
    unsigned char hiddenKind = ItemKind::Text;
    // How many bold, italic, underline and colour tags are open around the
    // run; kept up to maxDepth (only whether one is open decides the look).
    unsigned short bold : 4;
    unsigned short italic : 4;
    unsigned short underline : 4;
    unsigned short colorDepth : 4;

    cMsgItemFields() : bold(0), italic(0), underline(0), colorDepth(0) {}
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
    // Set when an emoticon element is added: the animation passes over the
    // elements of messages without one, however many they hold.
    bool hasEmoticons = false;
    // Set by line breaking when the body's elements stand row by row from
    // the top (no element above the one before it), with the tallest of
    // them `tallestItem` high: painting a very tall message then starts at
    // the first row near the clip and stops after the last.
    bool itemsInRowOrder = false;
    unsigned short tallestItem = 0;
    std::vector<cMsgItem> items;
    cListMsgs* owner = nullptr;
    // Height of `title` in the style's title font, measured once; -1 when it
    // must be measured again (the style's title font changed).
    int titleHeight = -1;
    unsigned titleFontGeneration = 0;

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

    bool IsSelected(int itemIndex) const;
    int ItemCount() const { return static_cast<int>(items.size()); }
    // Keeps the selection range inside the item list after a re-layout.
    void ClampSelection();

private:
    void Build(const char* title, const char* body, const std::string& timeStamp, int width);
};

// Replaces every tab by eight spaces and removes every carriage return.
std::string CleanBody(const char* body);
// "[hh:mm]" of the local time now.
std::string CurrentTimeStamp();
