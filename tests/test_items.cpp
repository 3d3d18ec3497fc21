// The element record: each field of the packed word keeps its own value
// whatever the others hold, copies and moves keep the references right, and
// a link's words share one text and, style by style, one record.
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <utility>

#include "Fixture.h"

namespace counting_allocator {
// Blocks allocated and not yet freed, and the allocation that fails (after
// `left` more succeed; -1 never).
inline long live = 0;
inline long left = -1;

inline void* Allocate(std::size_t size) {
    // Disarms itself before throwing, so exactly one allocation fails: with left at 2, two calls
    // bring it to 1 and then 0, and the third throws.
    if (left == 0) {
        left = -1;
        throw std::bad_alloc();
    }
    if (left > 0) --left;
    // malloc(0) may return null, which the next line would take for exhausted memory, so a request
    // for nothing asks for one byte.
    void* memory = std::malloc(size ? size : 1);
    if (!memory) throw std::bad_alloc();
    ++live;
    return memory;
}

inline void Free(void* memory) {
    // Deleting null is legal and was never counted by Allocate, so it must leave before live is
    // lowered.
    if (!memory) return;
    --live;
    std::free(memory);
}
}  // namespace counting_allocator

// The replaced operators take in the allocations of the code under test as well as the tests' own.
// All forms go through the same pair, so malloc always meets free and live stays balanced.
void* operator new(std::size_t size) { return counting_allocator::Allocate(size); }
void* operator new[](std::size_t size) { return counting_allocator::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The function is noexcept, so an escaping bad_alloc would end the program; callers of this
    // form expect null instead.
    try {
        return counting_allocator::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counting_allocator::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { counting_allocator::Free(memory); }
void operator delete[](void* memory) noexcept { counting_allocator::Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { counting_allocator::Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counting_allocator::Free(memory); }

namespace {

using counting_allocator::live;

// What an element should read: the fields as plain values, the link by
// the number of the target it came from (0: none).
struct Model {
    int kind = ItemKind::Text;
    int hiddenKind = ItemKind::Text;
    int bold = 0, italic = 0, underline = 0, colorDepth = 0;
    COLORREF color = 0;
    cEmoticon* emoticon = nullptr;
    int link = 0;
};

struct Targets {
    // Two links of one text, one of another, and an empty one.
    cLinkTarget made[4] = {cLinkTarget(), cLinkTarget("http://a.pl/"), cLinkTarget("http://a.pl/"),
                           cLinkTarget("b")};
    // Entry i is the text of made[i], and Model::link indexes both. Targets 1 and 2 read alike but
    // are made separately, which lets the tests tell equal text from shared text.
    const char* text[4] = {"", "http://a.pl/", "http://a.pl/", "b"};
};

// Collects every difference instead of stopping at the first, so one failure shows the whole
// state: a bold of 3 where 2 was wanted adds "bold 3 not 2; ". An empty result means full
// agreement.
std::string Mismatch(const cMsgItem& it, const Model& m, const Targets& targets) {
    std::string out;
    auto check = [&](const char* what, long long got, long long want) {
        if (got != want) out += std::string(what) + " " + std::to_string(got) + " not " + std::to_string(want) + "; ";
    };
    check("kind", int(it.kind), m.kind);
    check("hiddenKind", int(it.hiddenKind), m.hiddenKind);
    check("bold", it.bold, m.bold);
    check("italic", it.italic, m.italic);
    check("underline", it.underline, m.underline);
    check("colorDepth", it.colorDepth, m.colorDepth);
    // Going through the unsigned COLORREF first keeps 0xffffffff at 4294967295 when widened, the
    // same as the model's value, instead of a possible -1.
    check("color", static_cast<long long>(static_cast<COLORREF>(it.color)), m.color);
    if (it.emoticon != m.emoticon) out += "emoticon; ";
    if (it.linkTarget.empty() != (m.link == 0)) out += "link held; ";
    if (it.linkTarget != targets.text[m.link]) out += "link text '" + it.linkTarget.str() + "'; ";
    return out;
}

TEST(ItemRecord, TakesThirtyTwoBytes) { EXPECT_EQ(sizeof(cMsgItem), 32u); }

TEST(ItemRecord, FreshElementIsAnUnstyledText) {
    cMsgItem it;
    Targets targets;
    EXPECT_EQ(Mismatch(it, Model(), targets), "");
}

TEST(ItemRecord, DepthsKeepFourBitsAsBefore) {
    cMsgItem it;
    // Depth stops at the largest value four bits hold, so 40 gives 15, while a plain write keeps
    // the low four bits: 16 is 10000 in binary and leaves 0, 17 leaves 1.
    it.bold = cMsgItem::Depth(40);
    EXPECT_EQ(it.bold, 15);
    it.italic = 16u;
    EXPECT_EQ(it.italic, 0);
    it.underline = 17u;
    EXPECT_EQ(it.underline, 1);
    it.colorDepth = 12u;
    EXPECT_EQ(it.colorDepth, 12);
    // Read again after the three neighbouring depths were written, to show that none of them
    // spilled into bold.
    EXPECT_EQ(it.bold, 15);
}

TEST(ItemRecord, ColourKeepsEveryBit) {
    cMsgItem it;
    const cLinkTarget target("t");
    // Three of these use the top byte, which RGB never sets, so a store of only 24 bits would fail
    // here.
    for (COLORREF color : {COLORREF(0x00123456), COLORREF(0xff000000), COLORREF(0x01ffffff), COLORREF(0xffffffff)}) {
        it.color = color;
        EXPECT_EQ(it.color, color);
        it.linkTarget = target;
        EXPECT_EQ(it.color, color);
        EXPECT_EQ(it.linkTarget, "t");
        // Clearing both gives the next colour an element with no link and no colour, so each round
        // goes through the same transitions.
        it.color = COLORREF(0);
        it.linkTarget = cLinkTarget();
    }
}

// Random writes of every kind, checked against the model after each.
TEST(ItemRecord, RandomWritesKeepEveryFieldAndEveryReference) {
    cEmoticon smile, sad;
    cEmoticon* emoticons[3] = {nullptr, &smile, &sad};
    Targets targets;
    // Taken after the targets are made and before the elements, so the difference at the end is
    // only what the elements left behind.
    const long before = live;
    {
        const int count = 5;
        cMsgItem items[count];
        Model models[count];
        // A fixed seed repeats the same writes on each run, so the step named in a failure can be
        // reached again.
        std::mt19937 random(12345);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 200000; ++step) {
            // The two indices may be equal, so copying an element or its fields onto itself is
            // tested too.
            const int a = pick(count), b = pick(count);
            cMsgItem& it = items[a];
            Model& m = models[a];
            // Zero comes up more than a quarter of the time, so fields often return to their unset
            // state. The rest reach 20, past what four bits hold: 20 & 15 leaves 4.
            const int value = pick(4) == 0 ? 0 : pick(21);
            switch (pick(16)) {
                case 0: it.kind = static_cast<unsigned char>(value & 7); m.kind = value & 7; break;
                case 1: it.hiddenKind = static_cast<unsigned char>(value & 7); m.hiddenKind = value & 7; break;
                case 2: it.bold = static_cast<unsigned>(value); m.bold = value & 15; break;
                case 3: it.italic = static_cast<unsigned>(value); m.italic = value & 15; break;
                case 4: it.underline = static_cast<unsigned>(value); m.underline = value & 15; break;
                case 5: it.colorDepth = static_cast<unsigned>(value); m.colorDepth = value & 15; break;
                case 6: {
                    const COLORREF color = value == 0 ? 0 : static_cast<COLORREF>(random());
                    it.color = color;
                    m.color = color;
                    break;
                }
                case 7: {
                    cEmoticon* emoticon = emoticons[pick(3)];
                    it.emoticon = emoticon;
                    m.emoticon = emoticon;
                    // An element holds an emoticon or a link, not both: writing the emoticon drops
                    // the link even when the pointer written is null, and case 8 does the reverse
                    // even for the empty target.
                    m.link = 0;
                    break;
                }
                case 8: {
                    const int link = pick(4);
                    it.linkTarget = targets.made[link];
                    m.emoticon = nullptr;
                    m.link = link;
                    break;
                }
                case 9:
                    it.linkTarget = items[b].linkTarget;
                    m.link = models[b].link;
                    m.emoticon = nullptr;
                    break;
                case 10:
                    // Fields are assigned straight from another element's fields, and from a field
                    // of another name for kind; only the value may travel, leaving the neighbours
                    // in the word alone.
                    it.bold = items[b].bold;
                    it.color = items[b].color;
                    it.kind = items[b].hiddenKind;
                    m.bold = models[b].bold;
                    m.color = models[b].color;
                    m.kind = models[b].hiddenKind;
                    break;
                case 11:
                    it = items[b];
                    m = models[b];
                    break;
                case 12:
                    // Moving onto itself is left out, because the model would then clear the link
                    // it had just copied. A moved-from element keeps its numbers and loses only
                    // its emoticon and link.
                    if (a != b) {
                        it = std::move(items[b]);
                        m = models[b];
                        models[b].emoticon = nullptr;
                        models[b].link = 0;
                    }
                    break;
                case 13: {
                    // The temporary takes the move, so items[b] must come out unchanged, and its
                    // model is not touched.
                    cMsgItem copy(items[b]);
                    it = std::move(copy);
                    m = models[b];
                    break;
                }
                case 14: {
                    cMsgItem moved(std::move(items[b]));
                    // Saved before the model of b is cleared, because a may equal b; the last line
                    // then gives that element its old values back through the copy of moved.
                    Model was = models[b];
                    models[b].emoticon = nullptr;
                    models[b].link = 0;
                    it = moved;
                    m = was;
                    break;
                }
                case 15:
                    it.emoticon = items[b].emoticon;
                    m.emoticon = models[b].emoticon;
                    m.link = 0;
                    break;
            }
            // Every element is checked after each step, not just the one written, since elements
            // that share a record could change one another.
            for (int i = 0; i < count; ++i) {
                const std::string problem = Mismatch(items[i], models[i], targets);
                ASSERT_EQ(problem, "") << "element " << i << " after step " << step;
                for (int j = 0; j < count; ++j) {
                    // Sharing follows the target's number, not its text: 1 and 2 are equal but not
                    // shared, and an element without a link shares with nothing, itself included.
                    const bool shared = models[i].link != 0 && models[i].link == models[j].link;
                    ASSERT_EQ(items[i].linkTarget.SharesTextWith(items[j].linkTarget), shared) << step;
                    const bool sameText = std::string(targets.text[models[i].link]) == targets.text[models[j].link];
                    ASSERT_EQ(items[i].linkTarget == items[j].linkTarget, sameText) << step;
                }
            }
        }
    }
    EXPECT_EQ(live, before) << "every style record is freed with its last element";
}

TEST(ItemRecord, ARecordThatCannotBeMadeLeavesTheElementAsItWas) {
    const cLinkTarget target("t"), other("u");
    cMsgItem it;
    it.bold = 2u;
    it.color = RGB(1, 2, 3);
    it.linkTarget = other;
    const long before = live;
    // The very next allocation fails, which is the one the assignment needs for the new link.
    counting_allocator::left = 0;
    EXPECT_THROW(it.linkTarget = target, std::bad_alloc);
    // If the assignment had allocated nothing, the failure would still be armed and would strike
    // an unrelated allocation later.
    counting_allocator::left = -1;
    EXPECT_EQ(live, before);
    EXPECT_EQ(it.linkTarget, "u");
    // Sharing with itself is true only for an element that holds a link, so this shows the old one
    // is still attached.
    EXPECT_TRUE(it.linkTarget.SharesTextWith(it.linkTarget));
    EXPECT_EQ(it.bold, 2);
    EXPECT_EQ(it.color, RGB(1, 2, 3));
}

class ItemMarkup : public ControlTest {
protected:
    void SetUp() override {
        // The base class makes the control, which AddStyle needs, so the order is fixed.
        ControlTest::SetUp();
        style = AddStyle();
    }
    cMsg Parsed(const std::string& body) {
        cMsg msg(control.get(), "Jan:", body.c_str(), style, 0, 5000, 0, "[12:34]");
        return msg;
    }
    int style = 0;
};

TEST_F(ItemMarkup, StyledLinkWordsShareTheirLinkAndKeepTheirStyle) {
    cMsg msg = Parsed("<a t>x <b>y</b> <col ff0000>z</col> w</a> <a t><col 00ff00>v</col></a>");
    const cMsgItem& x = msg.items[static_cast<size_t>(FindItem(msg, "x"))];
    const cMsgItem& y = msg.items[static_cast<size_t>(FindItem(msg, "y"))];
    const cMsgItem& z = msg.items[static_cast<size_t>(FindItem(msg, "z"))];
    const cMsgItem& w = msg.items[static_cast<size_t>(FindItem(msg, "w"))];
    const cMsgItem& v = msg.items[static_cast<size_t>(FindItem(msg, "v"))];
    for (const cMsgItem* it : {&x, &y, &z, &w, &v}) {
        EXPECT_EQ(int(it->kind), int(ItemKind::Link));
        EXPECT_EQ(it->linkTarget, "t");
    }
    for (const cMsgItem* it : {&y, &z, &w}) EXPECT_TRUE(it->linkTarget.SharesTextWith(x.linkTarget));
    EXPECT_FALSE(v.linkTarget.SharesTextWith(x.linkTarget)) << "another tag, the same text";
    EXPECT_EQ(y.bold, 1);
    EXPECT_EQ(x.bold, 0);
    EXPECT_EQ(z.color, RGB(0xff, 0, 0));
    EXPECT_EQ(z.colorDepth, 1);
    // The closing tag brings the depth back to 0, yet w still shares the link text with the words
    // before it.
    EXPECT_EQ(w.colorDepth, 0);
    EXPECT_EQ(v.color, RGB(0, 0xff, 0));
    EXPECT_EQ(v.colorDepth, 1);
}

// However many words a bold link has, it costs one record more than a plain one.
TEST_F(ItemMarkup, ALinkOfOneStyleTakesOneRecord) {
    std::string words;
    for (int i = 0; i < 500; ++i) words += "w ";
    const std::string plainBody = "<a t>" + words + "</a>", boldBody = "<b><a t>" + words + "</a></b>";
    // Two throwaway parses let anything allocated on first use and then kept settle before the
    // counting starts.
    Parsed(plainBody);
    Parsed(boldBody);
    long before = live;
    cMsg plain = Parsed(plainBody);
    const long plainCost = live - before;
    // The plain message is still alive, so the count is read again to keep its cost out of the
    // bold one's.
    before = live;
    cMsg bold = Parsed(boldBody);
    const long boldCost = live - before;
    // With a record for each word the difference would be near 500; a single extra one shows that
    // all the bold words share theirs.
    EXPECT_EQ(boldCost, plainCost + 1);
}

}  // namespace
