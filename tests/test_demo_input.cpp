// What Ctrl+Enter in the demo's input box sends: white space alone (spaces,
// tabs, Enter's line breaks, the no-break space of code page 1250) is no
// message; any other character makes one, white space around it and all.
#include <string>

#include <gtest/gtest.h>

#include "DemoInput.h"

namespace {

struct Case {
    const char* text;
    bool sent;
};

const Case kCases[] = {
    {"", false},
    {" ", false},
    {"      ", false},
    {"\t", false},
    {"\r\n", false},
    {" \r\n\t \r\n", false},
    {"\xA0", false},         // no-break space
    {" \xA0\t\v\f", false},  // every white space byte
    {"a", true},
    {"  a  ", true},
    {"\r\nx\r\n", true},
    {"\xB3\xF3" "d\x9F", true}, // "łódź"
    {".", true},
    {" 0", true},
};

TEST(DemoInput, WhiteSpaceAloneIsNotSent) {
    for (const Case& c : kCases) EXPECT_EQ(parvelle::HasWords(c.text), c.sent) << '"' << c.text << '"';
}

} // namespace
