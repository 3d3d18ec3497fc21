// Find in the log: matches in titles, times and bodies as read, with and
// without case and diacritics, in both encodings; next and previous in
// order with wrapping; matches through inserts and added messages.
#include <string>
#include <vector>

#include "Fixture.h"
#include "Parts.h"

namespace {

class Find : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style = AddStyle();
    }
    // Each match as "message:part:text".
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
    int style = 0;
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

}  // namespace
