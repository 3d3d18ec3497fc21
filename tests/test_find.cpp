// Find in the log: matches in titles, times and bodies as read, with and
// without case and diacritics, in both encodings; next and previous in
// order with wrapping; matches through inserts and added messages; what a
// search costs, counted, at n and 2n messages and when it is refined.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"
#include "model/FindFilter.h"
#include "text/SearchFold.h"
#include "text/TextEncoding.h"

namespace {

void NoPicture(HDC, RECT*, unsigned, unsigned) {}

std::string Encoded(const std::wstring& text, UINT codePage) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Decoded(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

struct Message {
    const wchar_t* title;
    const wchar_t* body;
    const wchar_t* time;
};

// A text searched for and the matches, each "message:part:text" (part 0
// the title, 1 the time, 2 the body; the text as the message holds it,
// tags included).
struct Search {
    const wchar_t* text;
    unsigned flags;
    std::vector<std::wstring> found;
};

const unsigned kCase = ListMsgsFindMatchCase;
const unsigned kMarks = ListMsgsFindMatchDiacritics;

class Find : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }
    void Start(UINT codePage) {
        codePage_ = codePage;
        if (codePage == CP_UTF8) ASSERT_EQ(control->SetTextEncoding(CP_UTF8), 0);
        control->RegisterEmoticon("smile", NoPicture, 1, 1, 16, 16);
    }
    void Add(const std::vector<Message>& messages) {
        std::vector<std::string> texts;
        for (const Message& m : messages) {
            texts.push_back(Encoded(m.title, codePage_));
            texts.push_back(Encoded(m.body, codePage_));
            texts.push_back(Encoded(m.time, codePage_));
        }
        std::vector<ListMsgsMessage> batch;
        for (size_t i = 0; i < messages.size(); ++i)
            batch.push_back({texts[3 * i].c_str(), texts[3 * i + 1].c_str(), style, texts[3 * i + 2].c_str()});
        ASSERT_EQ(control->AddMessages(batch.data(), batch.size()), static_cast<int>(batch.size()));
    }
    int FindAll(const std::wstring& text, unsigned flags) { return control->FindAll(Encoded(text, codePage_), flags); }
    std::wstring TextOf(const cFindMatch& match) {
        const cMsg& msg = Msg(match.message);
        const std::string& text = match.part == cFindMatch::Title ? msg.title
                                  : match.part == cFindMatch::Time ? msg.time
                                                                    : msg.body;
        return Decoded(text.substr(static_cast<size_t>(match.from), static_cast<size_t>(match.to - match.from)), codePage_);
    }
    // Each match as "message:part:text", in the control's bytes.
    std::vector<std::string> Found() {
        std::vector<std::string> out;
        for (const cFindMatch& match : control->Parts().find.Matches()) {
            const cMsg& msg = Msg(match.message);
            const std::string& text = match.part == cFindMatch::Title ? msg.title
                                      : match.part == cFindMatch::Time ? msg.time
                                                                        : msg.body;
            out.push_back(std::to_string(match.message) + ":" + std::to_string(match.part) + ":" +
                          text.substr(static_cast<size_t>(match.from), static_cast<size_t>(match.to - match.from)));
        }
        return out;
    }
    // The same as UTF-16.
    std::vector<std::wstring> FoundText() {
        std::vector<std::wstring> out;
        for (const cFindMatch& match : control->Parts().find.Matches())
            out.push_back(std::to_wstring(match.message) + L":" + std::to_wstring(match.part) + L":" + TextOf(match));
        return out;
    }
    void Check(const std::vector<Search>& searches) {
        for (const Search& search : searches) {
            const int count = FindAll(search.text, search.flags);
            EXPECT_EQ(count, static_cast<int>(search.found.size())) << Encoded(search.text, CP_UTF8) << " " << search.flags;
            EXPECT_EQ(FoundText(), search.found) << Encoded(search.text, CP_UTF8) << " " << search.flags;
        }
    }
    int style = 0;
    UINT codePage_ = CP_ACP;
};

class FindInUtf8 : public Find {};

// Polish text, which both encodings hold: the code page's letters folded
// by the same rules in ANSI mode as in UTF-8 mode.
const std::vector<Message> kPolish = {
    {L"Żółw:", L"idzie <b>żół</b>w i ZÓŁW <smile> oraz <a http://x.pl/żółw>Żółw</a>", L"[12:34]"},
    {L"Ola:", L"zolw, zółw, żołw i <foo> <i>źdźbło</i>", L"[07:05]"},
    {L"Kasia:", L"   Straße STRASSE strasse", L"[23:59]"},
};

const std::vector<Search> kPolishSearches = {
    {L"zolw", 0,
     {L"0:0:Żółw", L"0:2:żół</b>w", L"0:2:ZÓŁW", L"0:2:Żółw", L"1:2:zolw", L"1:2:zółw", L"1:2:żołw"}},
    {L"ŻÓŁW", 0,
     {L"0:0:Żółw", L"0:2:żół</b>w", L"0:2:ZÓŁW", L"0:2:Żółw", L"1:2:zolw", L"1:2:zółw", L"1:2:żołw"}},
    {L"żółw", kMarks, {L"0:0:Żółw", L"0:2:żół</b>w", L"0:2:Żółw"}},
    {L"Żółw", kCase | kMarks, {L"0:0:Żółw", L"0:2:Żółw"}},
    {L"zolw", kCase, {L"0:2:żół</b>w", L"1:2:zolw", L"1:2:zółw", L"1:2:żołw"}},
    {L"zółw", kMarks, {L"0:2:ZÓŁW", L"1:2:zółw"}},
    // An emoticon reads as its tag, a tag that names nothing as its text;
    // a link as its words, not its target; markup not at all.
    {L"smile", 0, {L"0:2:smile"}},
    {L"<smile>", 0, {L"0:2:<smile>"}},
    {L"<foo>", 0, {L"1:2:<foo>"}},
    {L"http", 0, {}},
    {L"x.pl", 0, {}},
    {L"b>", 0, {}},
    {L"w i", 0, {L"0:2:w i", L"1:2:w i"}},
    {L"zdzblo", 0, {L"1:2:źdźbło"}},
    // Leading spaces are not shown; ß is a letter of its own.
    {L"  Stra", 0, {}},
    {L"straße", 0, {L"2:2:Straße"}},
    {L"ss", 0, {L"2:2:SS", L"2:2:ss"}},
    // Headers.
    {L"ola", 0, {L"1:0:Ola"}},
    {L"07:05", 0, {L"1:1:07:05"}},
    {L"59]", 0, {L"2:1:59]"}},
    {L"", 0, {}},
};

TEST_F(Find, FindsTitlesTimesAndBodiesAsRead) {
    ASSERT_EQ(control->AddMessage("Żółw:", "idzie <b>żół</b>w i ZÓŁW <smile> oraz <a http://x>Żółw</a>", style), 0);
    ASSERT_EQ(control->AddMessage("Ola", "nic", style), 0);
    EXPECT_EQ(control->FindAll("zolw", 0), 4);
    EXPECT_EQ(Found(), (std::vector<std::string>{"0:0:Żółw", "0:2:żół</b>w", "0:2:ZÓŁW", "0:2:Żółw"}));
    EXPECT_EQ(control->FindAll("Żółw", ListMsgsFindMatchCase | ListMsgsFindMatchDiacritics), 2);
    EXPECT_EQ(control->FindAll("smile", 0), 1);
    EXPECT_EQ(control->FindAll("", 0), 0);
    EXPECT_EQ(control->FindAll("http", 0), 0);
}

TEST_F(Find, NextAndPreviousWrap) {
    for (int i = 0; i < 30; ++i) ASSERT_EQ(control->AddMessage("Ola:", i % 3 == 0 ? "szukaj tutaj" : "nic", style), 0);
    ASSERT_EQ(control->FindAll("szukaj", 0), 10);
    control->ScrollTo(0);
    EXPECT_EQ(control->FindNext(true), 1);
    EXPECT_EQ(control->FindNext(false), 10);
    EXPECT_EQ(control->FindNext(true), 1);
    EXPECT_EQ(control->FindCurrent(), 1);
    ASSERT_EQ(control->AddMessage("Ola:", "szukaj znowu", style), 0);
    EXPECT_EQ(control->FindCount(), 11);
    control->ClearFind();
    EXPECT_EQ(control->FindCount(), 0);
}

TEST_F(Find, FindsPolishTextInTheCodePage) {
    Start(CP_ACP);
    Add(kPolish);
    Check(kPolishSearches);
}

TEST_F(FindInUtf8, FindsPolishTextInUtf8) {
    Start(CP_UTF8);
    Add(kPolish);
    Check(kPolishSearches);
}

// Greek and Cyrillic fold by the system's rules: a tonos, a breve on й and
// the diaeresis on ё are marks, ignored unless they matter. Graphemes are
// not cut: an emoji sequence, a flag pair, a Devanagari cluster, a letter
// and its combining marks stand whole or not at all; decomposed letters
// are found by their precomposed forms.
TEST_F(FindInUtf8, FindsOtherScriptsByWholeGraphemes) {
    Start(CP_UTF8);
    Add({
        {L"Νίκος:", L"Καλημέρα ΚΑΛΗΜΕΡΑ καλημερα", L"[10:00]"},
        {L"Оксана:", L"йод ёж иод еж ЙОД", L"[10:01]"},
        {L"Ola:", L"\U0001F468\u200D\U0001F469\u200D\U0001F467 i \U0001F468", L"[10:02]"},
        {L"Ola:", L"नमस्ते", L"[10:03]"},
        {L"Ola:", L"z\u0307o\u0301\u0142w", L"[10:04]"},
        {L"Ola:", L"\U0001F1F5\U0001F1F1\U0001F1FA\U0001F1E6 e\u0301", L"[10:05]"},
    });
    Check({
        {L"καλημερα", 0, {L"0:2:Καλημέρα", L"0:2:ΚΑΛΗΜΕΡΑ", L"0:2:καλημερα"}},
        {L"καλημέρα", kMarks, {L"0:2:Καλημέρα"}},
        {L"ΚΑΛΗΜΕΡΑ", kCase, {L"0:2:ΚΑΛΗΜΕΡΑ"}},
        {L"νικος", 0, {L"0:0:Νίκος"}},
        {L"иод", 0, {L"1:2:йод", L"1:2:иод", L"1:2:ЙОД"}},
        {L"йод", kMarks, {L"1:2:йод", L"1:2:ЙОД"}},
        {L"ЙОД", kCase | kMarks, {L"1:2:ЙОД"}},
        {L"еж", 0, {L"1:2:ёж", L"1:2:еж"}},
        {L"\U0001F468", 0, {L"2:2:\U0001F468"}},
        {L"\U0001F468\u200D\U0001F469\u200D\U0001F467", 0, {L"2:2:\U0001F468\u200D\U0001F469\u200D\U0001F467"}},
        {L"स", 0, {}},
        {L"नम", 0, {L"3:2:नम"}},
        {L"स्ते", 0, {L"3:2:स्ते"}},
        {L"zolw", 0, {L"4:2:z\u0307o\u0301\u0142w"}},
        {L"żółw", kMarks, {L"4:2:z\u0307o\u0301\u0142w"}},
        {L"zolw", kMarks, {}},
        {L"z", kMarks, {}},
        {L"\U0001F1F1\U0001F1FA", 0, {}},
        {L"\U0001F1FA\U0001F1E6", 0, {L"5:2:\U0001F1FA\U0001F1E6"}},
        {L"e", 0, {L"5:2:e\u0301"}},
        {L"e", kMarks, {}},
        {L"\u00E9", kMarks, {L"5:2:e\u0301"}},
    });
}

// A word cut into pieces at a narrow width is found across them, in the
// same bytes as at a width that holds it whole.
TEST_F(Find, FindsAcrossThePiecesOfACutWord) {
    Start(CP_ACP);
    const wchar_t* const body = L"a bardzo_długie_słowo_które_trzeba_pociąć_na_kawałki b";
    const std::vector<std::wstring> expected = {L"0:2:słowo_które_trzeba_pociąć"};
    Add({{L"Ola:", body, L"[10:00]"}});
    EXPECT_EQ(FindAll(L"slowo_ktore_trzeba_pociac", 0), 1);
    EXPECT_EQ(FoundText(), expected);
    Resize(90, 400);
    const cMsg& msg = Msg(0);
    const cFindMatch match = control->Parts().find.Matches().at(0);
    int pieces = 0;
    for (int i = 2; i < msg.ItemCount(); ++i) {
        int from = 0, to = 0;
        if (msg.items[i].kind != ItemKind::Piece || !msg.ItemSpan(i, from, to)) continue;
        if (from < match.to && to > match.from) ++pieces;
    }
    EXPECT_GE(pieces, 2) << "the word is not cut where the match lies";
    EXPECT_EQ(FindAll(L"slowo_ktore_trzeba_pociac", 0), 1);
    EXPECT_EQ(FoundText(), expected);
}

// Typing one more letter searches only where the shorter text occurred,
// also where it occurred inside a grapheme and so was no match of its own.
TEST_F(FindInUtf8, ALongerTextFindsWhatTheShorterFoundInsideAGrapheme) {
    Start(CP_UTF8);
    Add({{L"Ola:", L"kawe\u0301 i kawa", L"[10:00]"}});
    EXPECT_EQ(FindAll(L"kawe", kMarks), 0);
    EXPECT_EQ(FindAll(L"kawe\u0301", kMarks), 1);
    EXPECT_EQ(FoundText(), std::vector<std::wstring>{L"0:2:kawe\u0301"});
}

// Bytes that are no UTF-8 are read as U+FFFD, and the rest of the text
// as it is: the quick look leaves such a text to the exact search.
TEST_F(FindInUtf8, FindsAroundBytesThatAreNoUtf8) {
    Start(CP_UTF8);
    const std::string body = std::string("\xC5zolw \xFF ") + u8"\u017C\u00F3\u0142w \xE2\x82";
    ASSERT_EQ(control->AddMessage("Ola:", body.c_str(), style), 0);
    EXPECT_EQ(FindAll(L"zolw", 0), 2);
    EXPECT_EQ(FoundText(), (std::vector<std::wstring>{L"0:2:zolw", L"0:2:\u017C\u00F3\u0142w"}));
}

// The body as read and folded, the plain way: what the quick look must
// never miss.
bool PlainlyHolds(const std::string& text, bool utf8, const std::wstring& needle, text::SearchFolding folding) {
    std::string read;
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    for (; at < text.size(); ++at) {
        if (text[at] == '<') {
            const size_t close = text.find('>', at + 1);
            if (close != std::string::npos && IsMarkupTag(text.data() + at + 1, static_cast<int>(close - at - 1))) {
                at = close;
                continue;
            }
        }
        read += text[at];
    }
    const std::wstring wide = utf8 ? [&] {
        std::wstring out;
        text::Utf8ToUtf16(read.data(), static_cast<int>(read.size()), out);
        return out;
    }()
                                   : text::CodePageToUtf16(CP_ACP, read.data(), static_cast<int>(read.size()));
    std::wstring folded;
    std::vector<int> from;
    text::FoldForSearch(wide.data(), static_cast<int>(wide.size()), folding, folded, from);
    return folded.find(needle) != std::wstring::npos;
}

// Random bodies of letters with and without marks, combining marks, tags
// of markup and not, stray brackets, emoji and bytes that are no UTF-8,
// and needles of the same pieces: wherever the folded body holds the
// folded needle, the quick look says it may.
TEST(FindFilter, NeverMissesWhatTheFoldedTextHolds) {
    const std::vector<std::wstring> pieces = {
        L"a", L"l", L"L", L"\u0142", L"\u0141", L"\u017C", L"z\u0307", L"\u00F3", L"o", L"<b>", L"</b>",
        L"<col ff0000>", L"</col>", L"<a http://l.pl/\u0142>", L"</a>", L"<", L"<l", L">", L" ", L"  ", L"\n",
        L"\u03BB", L"\u039B", L"\u03AC", L"\u0439", L"\u0438\u0306", L"\U0001F468", L"\u200D", L"\u00E9", L"e\u0301",
        L"\u00DF", L"SS", L"col ", L"<smile>", L"\u0915\u094D\u0937"};
    const bool utf8Modes[] = {true, false};
    unsigned seed = 12345;
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    int held = 0;
    for (const bool utf8 : utf8Modes) {
        for (int folding = 0; folding < 4; ++folding) {
            const text::SearchFolding way = {(folding & 1) != 0, (folding & 2) != 0};
            for (int round = 0; round < 600; ++round) {
                std::wstring wideNeedle;
                for (unsigned k = 0, n = 1 + next(3); k < n; ++k) wideNeedle += pieces[next(static_cast<unsigned>(pieces.size()))];
                std::wstring needle;
                std::vector<int> from;
                text::FoldForSearch(wideNeedle.data(), static_cast<int>(wideNeedle.size()), way, needle, from);
                if (needle.empty()) continue;
                cFindFilter filter;
                filter.Prepare(needle, way, utf8);
                for (int body = 0; body < 8; ++body) {
                    std::wstring wide;
                    for (unsigned k = 0, n = next(24); k < n; ++k) wide += pieces[next(static_cast<unsigned>(pieces.size()))];
                    std::string text = utf8 ? text::Utf16ToUtf8(wide.data(), static_cast<int>(wide.size()))
                                            : text::Utf16ToCodePage(CP_ACP, wide.data(), static_cast<int>(wide.size()));
                    if (utf8 && next(4) == 0) text.insert(next(static_cast<unsigned>(text.size() + 1)), 1, "\xC5\xFF\x80"[next(3)]);
                    if (!PlainlyHolds(text, utf8, needle, way)) continue;
                    ++held;
                    EXPECT_TRUE(filter.MayHold(needle, text.data(), static_cast<int>(text.size()), true))
                        << text::Utf16ToUtf8(wide.data(), static_cast<int>(wide.size())) << " / "
                        << text::Utf16ToUtf8(wideNeedle.data(), static_cast<int>(wideNeedle.size())) << " " << folding;
                }
            }
        }
    }
    EXPECT_GT(held, 500);
}

// Generated chat lines, one in ten with the word looked for.
std::vector<Message> Chat(int count, std::vector<std::wstring>& keep) {
    const wchar_t* const words[] = {L"cześć", L"dzisiaj", L"<b>wieczorem</b>", L"spotkanie", L"będzie",
                                    L"<col ff0000>pewnie</col>", L"później", L"łódź", L"kawa"};
    keep.clear();
    keep.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::wstring body;
        for (int k = 0; k < 8; ++k) body += std::wstring(words[(i * 7 + k * 3) % 8]) + L" ";
        if (i % 10 == 3) body += L"łódka nad morzem";
        keep.push_back(body);
    }
    std::vector<Message> out;
    for (const std::wstring& body : keep) out.push_back({L"Zosia:", body.c_str(), L"[12:00]"});
    return out;
}

long long Work() { return cFindFilter::BytesRead() + text::UnitsFolded(); }

// What a search reads grows with the log and no faster; the exact search
// folds only the texts that may hold the needle; one more letter reads
// only the messages where the shorter text occurred.
TEST_F(FindInUtf8, SearchWorkIsLinearAndARefinementReadsOnlyTheMatchedMessages) {
    Start(CP_UTF8);
    std::vector<std::wstring> keep;
    const int n = 400;
    long long work[2] = {0, 0}, folded[2] = {0, 0}, matchedBytes[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        Add(Chat(n, keep));
        control->ClearFind();
        const long long work0 = Work(), folded0 = text::UnitsFolded();
        ASSERT_EQ(FindAll(L"lodka nad", 0), (round + 1) * n / 10);
        work[round] = Work() - work0;
        folded[round] = text::UnitsFolded() - folded0;
        for (const cFindMatch& match : control->Parts().find.Matches()) {
            const cMsg& msg = Msg(match.message);
            matchedBytes[round] += static_cast<long long>(msg.body.size());
        }
    }
    EXPECT_GT(work[0], 0);
    EXPECT_LE(static_cast<double>(work[1]) / static_cast<double>(work[0]), 2.2);
    // Only the bodies that hold the words are folded.
    EXPECT_LE(folded[1], matchedBytes[1]);

    ASSERT_GT(FindAll(L"lodka", 0), 0);
    std::set<int> occurred;
    long long occurredBytes = 0;
    for (const cFindMatch& match : control->Parts().find.Matches()) {
        if (!occurred.insert(match.message).second) continue;
        const cMsg& msg = Msg(match.message);
        occurredBytes += static_cast<long long>(msg.title.size() + msg.time.size() + msg.body.size());
    }
    const long long read0 = cFindFilter::BytesRead();
    EXPECT_EQ(FindAll(L"lodka nad", 0), 2 * n / 10);
    EXPECT_EQ(cFindFilter::BytesRead() - read0, occurredBytes);
    long long allBytes = 0;
    for (const cMsg& msg : control->messages)
        allBytes += static_cast<long long>(msg.title.size() + msg.time.size() + msg.body.size());
    EXPECT_LT(5 * occurredBytes, allBytes);
}

// The current match stays the same match while messages are inserted
// above and below it and added at the end, which are searched too.
TEST_F(Find, TheCurrentMatchFollowsInsertedAndAddedMessages) {
    Start(CP_ACP);
    Add({{L"Ola:", L"jeden żółw", L"[10:00]"}, {L"Ola:", L"drugi żółw", L"[10:01]"}, {L"Ola:", L"trzeci żółw", L"[10:02]"}});
    ASSERT_EQ(FindAll(L"zolw", 0), 3);
    control->ScrollTo(0);
    ASSERT_EQ(control->FindNext(true), 1);
    ASSERT_EQ(control->FindNext(true), 2);
    auto current = [&]() {
        const int index = control->FindCurrent() - 1;
        const cFindMatch& match = control->Parts().find.Matches().at(static_cast<size_t>(index));
        return Decoded(Msg(match.message).body, CP_ACP) + L"@" + std::to_wstring(match.from);
    };
    const std::wstring before = current();
    const std::string top = Encoded(L"zero żółw i ZOLW", CP_ACP), middle = Encoded(L"pół żółwia", CP_ACP);
    const ListMsgsMessage above[] = {{"Ala:", top.c_str(), style, "[09:00]"}};
    ASSERT_EQ(control->InsertMessages(0, above, 1), 1);
    EXPECT_EQ(control->FindCount(), 5);
    EXPECT_EQ(control->FindCurrent(), 4);
    EXPECT_EQ(current(), before);
    const ListMsgsMessage between[] = {{"Ala:", middle.c_str(), style, "[09:30]"}};
    ASSERT_EQ(control->InsertMessages(3, between, 1), 1);
    EXPECT_EQ(control->FindCount(), 6);
    EXPECT_EQ(control->FindCurrent(), 4);
    EXPECT_EQ(current(), before);
    ASSERT_EQ(control->AddMessage("Ala:", "zolw na koniec", style), 0);
    EXPECT_EQ(control->FindCount(), 7);
    EXPECT_EQ(current(), before);
    EXPECT_EQ(control->FindNext(true), 5);
    EXPECT_EQ(TextOf(control->Parts().find.Matches()[4]), L"żółw");
    EXPECT_EQ(control->Parts().find.Matches()[4].message, 3);
}

}  // namespace
