// What the right-to-left tests read of a laid-out body: its lines as they
// stand, and the order the bidi algorithm gives them, worked out here from
// the body's text with Uniscribe's own calls.
#pragma once

#include <usp10.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Fixture.h"

class RtlTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_EQ(0, control->SetTextEncoding(CP_UTF8));
        style = AddStyle();
    }
    cMsg& Add(const std::string& title, const std::string& body) {
        EXPECT_EQ(0, control->AddMessage(title.c_str(), body.c_str(), style));
        return control->messages.back();
    }
    int style = 0;
};

// One line of a body: its drawn elements from the left.
struct VisualLine {
    std::vector<int> items;
};

inline std::vector<VisualLine> VisualLines(const cMsg& msg) {
    std::vector<VisualLine> lines;
    int bottom = 0, top = 0;
    for (size_t i = 2; i < msg.items.size(); ++i) {
        const cMsgItem& item = msg.items[i];
        if (!item.Draws()) continue;
        if (lines.empty() || (item.y >= bottom && item.y > top)) {
            lines.push_back({});
            top = item.y;
            bottom = item.y + item.cy;
        }
        bottom = std::max(bottom, item.y + item.cy);
        lines.back().items.push_back(static_cast<int>(i));
    }
    for (VisualLine& line : lines)
        std::stable_sort(line.items.begin(), line.items.end(), [&](int a, int b) {
            return msg.items[static_cast<size_t>(a)].x < msg.items[static_cast<size_t>(b)].x;
        });
    return lines;
}

inline std::string TextOf(const cMsg& msg, int i) {
    const cMsgItem& item = msg.items[static_cast<size_t>(i)];
    return msg.body.substr(static_cast<size_t>(item.sourceStart), static_cast<size_t>(item.sourceLength));
}

// The line's words from the left, spaces left out.
inline std::vector<std::string> Words(const cMsg& msg, const VisualLine& line) {
    std::vector<std::string> words;
    for (int i : line.items) {
        const std::string text = TextOf(msg, i);
        if (text.find_first_not_of(' ') != std::string::npos) words.push_back(text);
    }
    return words;
}

// A right-to-left body's line ends at the body's right edge, a left to
// right one's starts at its left edge.
inline void ExpectAligned(const cMsg& msg, const VisualLine& line) {
    if (line.items.empty()) return;
    const int width = msg.bodyRect.right - msg.bodyRect.left;
    int left = INT_MAX, right = INT_MIN;
    for (int i : line.items) {
        const cMsgItem& item = msg.items[static_cast<size_t>(i)];
        left = std::min(left, item.x);
        right = std::max(right, item.x + item.cx);
    }
    if (msg.Direction() == 1) {
        EXPECT_LE(std::abs(right - width), 1) << "right edge " << right << " of " << width;
    } else {
        EXPECT_EQ(0, left);
    }
}

// The levels of the body's bytes, from Uniscribe's analysis of the body's
// shown text (its tags left out) in the direction its first strong letter
// gives; -1 for the bytes of tags.
inline std::vector<int> ByteLevels(const std::string& body, int& direction) {
    std::wstring shown;
    std::vector<int> byteOf;
    for (size_t b = 0; b < body.size();) {
        if (body[b] == '<') {
            b = body.find('>', b);
            b = b == std::string::npos ? body.size() : b + 1;
            continue;
        }
        size_t e = b + 1;
        while (e < body.size() && (static_cast<unsigned char>(body[e]) & 0xC0) == 0x80) ++e;
        wchar_t units[2];
        const int n = MultiByteToWideChar(CP_UTF8, 0, body.data() + b, static_cast<int>(e - b), units, 2);
        for (int k = 0; k < n; ++k) {
            shown.push_back(units[k]);
            byteOf.push_back(static_cast<int>(b));
        }
        b = e;
    }
    std::vector<WORD> types(shown.size() + 1, 0);
    GetStringTypeW(CT_CTYPE2, shown.data(), static_cast<int>(shown.size()), types.data());
    direction = 0;
    for (size_t u = 0; u < shown.size(); ++u) {
        if (types[u] == C2_LEFTTORIGHT || types[u] == C2_RIGHTTOLEFT) {
            direction = types[u] == C2_RIGHTTOLEFT ? 1 : 0;
            break;
        }
    }
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    state.uBidiLevel = static_cast<WORD>(direction);
    std::vector<SCRIPT_ITEM> items(shown.size() + 2);
    int count = 0;
    std::vector<int> levels(body.size(), -1);
    if (FAILED(ScriptItemize(shown.data(), static_cast<int>(shown.size()), static_cast<int>(items.size()) - 1,
                             &control, &state, items.data(), &count)))
        return levels;
    for (int k = 0; k < count; ++k)
        for (int u = items[k].iCharPos; u < items[k + 1].iCharPos; ++u) {
            int& level = levels[static_cast<size_t>(byteOf[static_cast<size_t>(u)])];
            const int l = items[k].a.s.uBidiLevel;
            level = level < 0 ? l : std::min(level, l);
        }
    // A character's other bytes stand at its level.
    for (size_t b = 1; b < body.size(); ++b)
        if ((static_cast<unsigned char>(body[b]) & 0xC0) == 0x80 && levels[b] < 0) levels[b] = levels[b - 1];
    return levels;
}

// Every line's elements stand in the order ScriptLayout gives their levels
// (an element's level its lowest character's, spaces that end a line at
// the paragraph's).
inline void ExpectBidiOrder(const cMsg& msg) {
    int direction = 0;
    const std::vector<int> byteLevels = ByteLevels(msg.body, direction);
    EXPECT_EQ(direction, msg.Direction());
    for (const VisualLine& line : VisualLines(msg)) {
        std::vector<int> logical(line.items);
        std::sort(logical.begin(), logical.end());
        std::vector<BYTE> levels;
        for (int i : logical) {
            const cMsgItem& item = msg.items[static_cast<size_t>(i)];
            int level = 99;
            const int length = item.kind == ItemKind::Emoticon ? 1 : item.sourceLength;
            for (int b = item.sourceStart; b < item.sourceStart + length; ++b)
                if (byteLevels[static_cast<size_t>(b)] >= 0) level = std::min(level, byteLevels[static_cast<size_t>(b)]);
            levels.push_back(static_cast<BYTE>(level == 99 ? direction : level));
        }
        for (size_t k = logical.size(); k-- > 0;) {
            const std::string text = TextOf(msg, logical[k]);
            if (text.find_first_not_of(' ') != std::string::npos) break;
            levels[k] = static_cast<BYTE>(direction);
        }
        std::vector<int> visualToLogical(logical.size());
        ASSERT_TRUE(SUCCEEDED(ScriptLayout(static_cast<int>(logical.size()), levels.data(), visualToLogical.data(),
                                           nullptr)));
        std::vector<int> expected;
        for (int v : visualToLogical) expected.push_back(logical[static_cast<size_t>(v)]);
        EXPECT_EQ(expected, line.items) << Describe(msg);
    }
}
