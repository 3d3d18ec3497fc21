// The test environment itself: a broken Wine prefix would silently shift
// every measurement, so it fails here first.
#include <cstring>

#include "Fixture.h"

TEST(Environment, AnsiCodePageIsPolish) { EXPECT_EQ(GetACP(), 1250u); }

TEST(Environment, TahomaIsTheFaceSelectedForTahoma) {
    for (LOGFONTA font : {TitleLogFont(), BodyLogFont()}) {
        HFONT handle = CreateFontIndirectA(&font);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, handle);
        char face[LF_FACESIZE] = {};
        GetTextFaceA(dc, sizeof face, face);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(handle);
        EXPECT_STREQ(face, "Tahoma");
    }
}

TEST(Environment, PolishLiteralsAreStoredInCodePage1250) {
    const char* text = "ł";
    ASSERT_EQ(std::strlen(text), 1u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xB3);
}
