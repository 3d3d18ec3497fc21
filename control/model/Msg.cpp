// Message records: items and their appenders, construction, the first layout.
#include "Msg.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <new>
#include <ostream>

#include "ListMsgs.h"
#include "text/Measure.h"
#include "text/TextEngine.h"

struct cLinkTarget::Shared {
    long references;
    std::string text;
    // The record its words' style was last given in, which the next word
    // of the link most often shares; the record clears it when it goes.
    cItemWord::Record* lastRecord;
};

// A style with an emoticon or a link, shared by the elements that have
// both the same; never changed once made.
struct cItemWord::Record {
    long references;
    Word style;
    cEmoticon* emoticon;
    cLinkTarget::Shared* link;
};

cLinkTarget::cLinkTarget(const std::string& text) {
    if (!text.empty()) shared_ = new Shared{1, text, nullptr};
}

cLinkTarget::cLinkTarget(const cLinkTarget& other) noexcept : shared_(other.shared_) {
    if (shared_) ++shared_->references;
}

cLinkTarget::~cLinkTarget() {
    if (shared_ && --shared_->references == 0) delete shared_;
}

namespace {
template <class T>
T* PointerOf(cItemWord::Word word) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(word & cItemWord::payloadMask));
}

// User-mode addresses lie below 2^47 on Win64 (and 2^32 on Win32): a
// pointer always fits the 56 bits. Checked all the same, as cheap as it is.
bool Fits(const void* pointer) {
    return (static_cast<cItemWord::Word>(reinterpret_cast<std::uintptr_t>(pointer)) & ~cItemWord::payloadMask) == 0;
}

cItemWord::Word WordOf(cItemWord::Form form, const void* pointer) {
    return static_cast<cItemWord::Word>(form) << cItemWord::formShift |
           static_cast<cItemWord::Word>(reinterpret_cast<std::uintptr_t>(pointer));
}
}  // namespace

cLinkTarget::Shared* cItemWord::LinkOf(Word word) {
    switch (FormOf(word)) {
        case Link: return PointerOf<cLinkTarget::Shared>(word);
        case Styled: return PointerOf<Record>(word)->link;
        default: return nullptr;
    }
}

cItemWord::Word cItemWord::RecordStyle(Word word) { return PointerOf<Record>(word)->style; }

cEmoticon* cItemWord::RecordEmoticon(Word word) { return PointerOf<Record>(word)->emoticon; }

void cItemWord::Retain(Word word) noexcept {
    switch (FormOf(word)) {
        case Link: ++PointerOf<cLinkTarget::Shared>(word)->references; break;
        case Styled: ++PointerOf<Record>(word)->references; break;
        default: break;
    }
}

void cItemWord::Release(Word word) noexcept {
    cLinkTarget::Shared* shared = nullptr;
    switch (FormOf(word)) {
        case Link:
            shared = PointerOf<cLinkTarget::Shared>(word);
            break;
        case Styled: {
            Record* record = PointerOf<Record>(word);
            if (--record->references != 0) return;
            shared = record->link;
            if (shared && shared->lastRecord == record) shared->lastRecord = nullptr;
            delete record;
            break;
        }
        default:
            return;
    }
    if (shared && --shared->references == 0) delete shared;
}

void cItemWord::Replace(Word& word, Word style, cEmoticon* emoticon, cLinkTarget::Shared* link) {
    Word made;
    if (!emoticon && !link) {
        made = style;
    } else if (style == 0 && link && Fits(link)) {
        made = WordOf(Link, link);
        ++link->references;
    } else if (style == 0 && !link && Fits(emoticon)) {
        made = WordOf(Emoticon, emoticon);
    } else if (link && link->lastRecord && link->lastRecord->style == style) {
        made = WordOf(Styled, link->lastRecord);
        ++link->lastRecord->references;
    } else {
        Record* record = new Record{1, style, emoticon, link};
        if (!Fits(record)) {
            delete record;
            throw std::bad_alloc();
        }
        made = WordOf(Styled, record);
        if (link) {
            ++link->references;
            link->lastRecord = record;
        }
    }
    Release(word);
    word = (word & kindsMask) | made;
}

cEmoticonSlot& cEmoticonSlot::operator=(cEmoticon* emoticon) {
    cItemWord::Replace(word, cItemWord::StyleOf(word), emoticon, nullptr);
    return *this;
}

const std::string& cLinkSlot::str() const {
    static const std::string none;
    cLinkTarget::Shared* shared = cItemWord::LinkOf(word);
    return shared ? shared->text : none;
}

cLinkSlot& cLinkSlot::operator=(const cLinkTarget& target) {
    cItemWord::Replace(word, cItemWord::StyleOf(word), nullptr, target.shared_);
    return *this;
}

cLinkSlot& cLinkSlot::operator=(const cLinkSlot& other) {
    cItemWord::Replace(word, cItemWord::StyleOf(word), nullptr, cItemWord::LinkOf(other.word));
    return *this;
}

bool operator==(const cLinkSlot& a, const cLinkSlot& b) {
    return cItemWord::LinkOf(a.word) == cItemWord::LinkOf(b.word) || a.str() == b.str();
}
bool operator==(const cLinkSlot& a, const std::string& b) { return a.str() == b; }
bool operator==(const std::string& a, const cLinkSlot& b) { return a == b.str(); }
bool operator==(const cLinkSlot& a, const char* b) { return b ? a.str() == b : a.empty(); }
std::ostream& operator<<(std::ostream& out, const cLinkSlot& target) { return out << target.str(); }

cMsgItem::cMsgItem(const cMsgItem& other) noexcept : cMsgItemFields(other) { cItemWord::Retain(packed); }

cMsgItem::cMsgItem(cMsgItem&& other) noexcept : cMsgItemFields(other) {
    other.packed = cItemWord::Detached(other.packed);
}

cMsgItem& cMsgItem::operator=(const cMsgItem& other) noexcept {
    if (this == &other) return *this;
    cItemWord::Retain(other.packed);
    cItemWord::Release(packed);
    cMsgItemFields::operator=(other);
    return *this;
}

cMsgItem& cMsgItem::operator=(cMsgItem&& other) noexcept {
    if (this == &other) return *this;
    cItemWord::Release(packed);
    cMsgItemFields::operator=(other);
    other.packed = cItemWord::Detached(other.packed);
    return *this;
}

cMsgItem::~cMsgItem() { cItemWord::Release(packed); }

bool cMsgItem::IsHitTestable() const {
    switch (kind) {
        case ItemKind::Text:
        case ItemKind::Title:
        case ItemKind::Time:
        case ItemKind::Emoticon:
        case ItemKind::Piece:
        case ItemKind::Link:
            return true;
        default:
            return false;
    }
}

bool cMsgItem::HasTextSpan() const {
    return kind == ItemKind::Text || kind == ItemKind::Hidden || kind == ItemKind::Piece ||
           kind == ItemKind::Link;
}

// Sized exactly first: a long log keeps every body, and growing by doubling
// would leave up to half of each one unused.
std::string CleanBody(const char* body) {
    size_t size = 0;
    for (const char* c = body; *c; ++c) size += *c == '\t' ? 8 : *c != '\r';
    std::string out;
    out.reserve(size);
    for (const char* c = body; *c; ++c) {
        if (*c == '\t')
            out.append(8, ' ');
        else if (*c != '\r')
            out.push_back(*c);
    }
    return out;
}

// time and localtime cost as much as laying a message out (under Wine
// time alone takes microseconds); a history of thousands of messages added
// in a second asks for the same minute each time. Time zones lie whole
// minutes apart, so a local minute starts with a minute of the system
// clock: the stamp made in that minute stays right for all of it.
std::string CurrentTimeStamp() {
    static thread_local unsigned long long stampedMinute = ~0ull;
    static thread_local char stamp[32] = "";
    FILETIME clock;
    GetSystemTimeAsFileTime(&clock);
    const unsigned long long minute =
        ((static_cast<unsigned long long>(clock.dwHighDateTime) << 32) | clock.dwLowDateTime) / 600000000ull;
    if (minute != stampedMinute) {
        std::time_t now = std::time(nullptr);
        std::tm* local = std::localtime(&now);
        std::snprintf(stamp, sizeof stamp, "[%.2d:%.2d]", local ? local->tm_hour : 0,
                      local ? local->tm_min : 0);
        stampedMinute = minute;
    }
    return stamp;
}

cMsg::cMsg(cListMsgs* msgOwner, const char* msgTitle, const char* msgBody, int msgStyle,
           int msgIndex, int msgWidth, int msgTop)
    : index(msgIndex), style(msgStyle), width(msgWidth), top(msgTop), owner(msgOwner) {
    Build(msgTitle, msgBody, CurrentTimeStamp(), msgWidth);
}

cMsg::cMsg(cListMsgs* msgOwner, const char* msgTitle, const char* msgBody, int msgStyle,
           int msgIndex, int msgWidth, int msgTop, const std::string& timeStamp)
    : index(msgIndex), style(msgStyle), width(msgWidth), top(msgTop), owner(msgOwner) {
    Build(msgTitle, msgBody, timeStamp, msgWidth);
}

void cMsg::Build(const char* msgTitle, const char* msgBody, const std::string& timeStamp,
                 int msgWidth) {
    // An unknown style fails here, before anything is parsed.
    owner->GetStyle(static_cast<unsigned>(style));
    title = msgTitle ? msgTitle : "";
    body = CleanBody(msgBody ? msgBody : "");
    time = timeStamp;
    cMeasurer measurer = TextOf(owner).Measurer();
    Format(msgWidth, measurer);
}

int cMsg::Format(int layoutWidth) {
    cMeasurer measurer = TextOf(owner).Measurer();
    return Format(layoutWidth, measurer);
}

int cMsg::Format(int layoutWidth, cMeasurer& measurer) {
    cMsgStyle* msgStyle = owner->GetStyle(static_cast<unsigned>(style));
    if (items.empty()) msgStyle->Parse(*this, measurer);
    height = msgStyle->BreakLines(*this, layoutWidth, measurer);
    bodyRect = {0, 0, layoutWidth, height};
    msgStyle->ComputeBodyRect(measurer, *this, bodyRect);
    return height;
}

int cMsg::Layout(int layoutWidth, int layoutTop) {
    cMeasurer measurer = TextOf(owner).Measurer();
    return Layout(layoutWidth, layoutTop, measurer);
}

int cMsg::Layout(int layoutWidth, int layoutTop, cMeasurer& measurer) {
    top = layoutTop;
    cMsgStyle* msgStyle = owner->GetStyle(static_cast<unsigned>(style));
    // Unparsed only when memory ran out while the scale changed.
    if (items.empty()) msgStyle->Parse(*this, measurer);
    height = msgStyle->BreakLines(*this, layoutWidth, measurer);
    bodyRect = {0, 0, layoutWidth, height};
    msgStyle->ComputeBodyRect(measurer, *this, bodyRect);
    ClampSelection();
    return height;
}

// Pieces come and go with every layout, so a range kept from before may point
// past the end of the list.
void cMsg::ClampSelection() {
    if (selFromPlace != MsgPlace::None) {
        SelectPlaces(selFromPlace, selToPlace);
        return;
    }
    if (selFirst == -1 || selLast == -1) return;
    int last = ItemCount() - 1;
    if (selLast > last) selLast = last;
    if (selFirst > selLast) selFirst = selLast;
}

bool cMsg::IsSelected(int itemIndex) const {
    return selFirst != -1 && selLast != -1 && selFirst <= itemIndex && itemIndex <= selLast;
}

namespace {
cMsgItem BoxItem(unsigned char kind, int x, int y, int cx, int cy) {
    cMsgItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}
}  // namespace

void cMsg::AddTitle(int x, int y, int cx, int cy) { items.push_back(BoxItem(ItemKind::Title, x, y, cx, cy)); }

void cMsg::AddTime(int x, int y, int cx, int cy) { items.push_back(BoxItem(ItemKind::Time, x, y, cx, cy)); }

namespace {
cMsgItem TextRun(unsigned char kind, int x, int y, int cx, int cy, int textStart, int textLength,
                 COLORREF color, int colorDepth, int bold, int italic, int underline) {
    cMsgItem item = BoxItem(kind, x, y, cx, cy);
    item.textStart = textStart;
    item.textLength = textLength;
    item.color = color;
    item.colorDepth = cMsgItem::Depth(colorDepth);
    item.bold = cMsgItem::Depth(bold);
    item.italic = cMsgItem::Depth(italic);
    item.underline = cMsgItem::Depth(underline);
    return item;
}
}  // namespace

void cMsg::AddText(int x, int y, int cx, int cy, int textStart, int textLength, COLORREF color,
                   int colorDepth, int bold, int italic, int underline) {
    items.push_back(TextRun(ItemKind::Text, x, y, cx, cy, textStart, textLength, color, colorDepth,
                            bold, italic, underline));
}

void cMsg::AddLink(int x, int y, int cx, int cy, const std::string& linkTarget, int textStart,
                   int textLength, COLORREF color, int colorDepth, int bold, int italic,
                   int underline) {
    AddLink(x, y, cx, cy, cLinkTarget(linkTarget), textStart, textLength, color, colorDepth, bold, italic,
            underline);
}

void cMsg::AddLink(int x, int y, int cx, int cy, const cLinkTarget& linkTarget, int textStart,
                   int textLength, COLORREF color, int colorDepth, int bold, int italic,
                   int underline) {
    cMsgItem item = TextRun(ItemKind::Link, x, y, cx, cy, textStart, textLength, color, colorDepth, bold,
                            italic, underline);
    item.linkTarget = linkTarget;
    items.push_back(std::move(item));
}

void cMsg::AddEmoticon(int x, int y, int cx, int cy, cEmoticon* emoticon) {
    items.push_back(BoxItem(ItemKind::Emoticon, x, y, cx, cy));
    items.back().emoticon = emoticon;
    hasEmoticons = true;
}

void cMsg::AddLineBreak() {
    cMsgItem item;
    item.kind = ItemKind::LineBreak;
    items.push_back(item);
}

void cMsg::InsertPiece(int before, int x, int y, int cx, int cy, int textStart, int textLength,
                       COLORREF color, int colorDepth, int bold, int italic, int underline) {
    items.insert(items.begin() + before, TextRun(ItemKind::Piece, x, y, cx, cy, textStart,
                                                 textLength, color, colorDepth, bold, italic,
                                                 underline));
}

bool cMsg::ContainsY(int y) const { return top <= y && y <= top + height; }

bool cMsg::IntersectsBand(int bandTop, int bandHeight) const {
    int bottom = top + height;
    int bandBottom = bandTop + bandHeight;
    return (bandTop <= top && top <= bandBottom) || (bandTop <= bottom && bottom <= bandBottom) ||
           (top <= bandTop && bandBottom <= bottom);
}

bool cMsg::ItemSpan(int i, int& from, int& to) const {
    if (i < 0 || i >= ItemCount()) return false;
    if (i == 0 || items[i].kind == ItemKind::Title) {
        from = MsgPlace::Title;
        to = MsgPlace::Time;
    } else if (i == 1 || items[i].kind == ItemKind::Time) {
        from = MsgPlace::Time;
        to = 0;
    } else {
        const int length = static_cast<int>(body.size());
        from = std::max(0, std::min(items[i].sourceStart, length));
        to = std::max(from, std::min(items[i].sourceStart + std::max(items[i].sourceLength, 0), length));
    }
    return true;
}

int cMsg::ClampPlace(int place) const {
    return std::max<int>(MsgPlace::Title, std::min(place, static_cast<int>(body.size())));
}

bool cMsg::SelectPlaces(int from, int to) {
    from = ClampPlace(from);
    to = ClampPlace(to);
    if (from >= to) return SelectItems(-1, -1);
    int first = -1, last = -1;
    const int count = ItemCount();
    if (from == MsgPlace::Title && to == static_cast<int>(body.size())) {
        // A whole message, as in the middle of a long selection: no walk.
        if (count > 0) {
            first = 0;
            last = count - 1;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            int spanFrom = 0, spanTo = 0;
            ItemSpan(i, spanFrom, spanTo);
            if (spanFrom >= to) break;
            if (spanTo <= from || spanFrom == spanTo) continue;
            if (first < 0) first = i;
            last = i;
        }
    }
    const bool changed = selFirst != first || selLast != last || selFromPlace != from || selToPlace != to;
    selFirst = first;
    selLast = last;
    selFromPlace = from;
    selToPlace = to;
    return changed;
}

bool cMsg::SelectItems(int first, int last) {
    const bool changed =
        selFirst != first || selLast != last || selFromPlace != MsgPlace::None || selToPlace != MsgPlace::None;
    selFirst = first;
    selLast = last;
    selFromPlace = selToPlace = MsgPlace::None;
    return changed;
}

bool cMsg::SelectedPart(int i, int& from, int& to) const {
    if (!IsSelected(i) || !ItemSpan(i, from, to)) return false;
    if (selFromPlace == MsgPlace::None) return true;
    from = std::max(from, selFromPlace);
    to = std::min(to, selToPlace);
    return from < to;
}
