#include "dictionary/codepage.h"

#include <gtest/gtest.h>

namespace vombra {
namespace {

struct UpperCase {
    std::string text;
    std::string expected;
};

class AnsiUpperCasing : public testing::TestWithParam<UpperCase> {};

TEST_P(AnsiUpperCasing, MapsSmallLettersAndKeepsTheLength) {
    std::string text = GetParam().text;
    AnsiUpperCase(text);
    EXPECT_EQ(text, GetParam().expected);
}

// Windows-1251: "абв" E0 E1 E2, "АБВ" C0 C1 C2; "ё" B8, "Ё" A8; "і" B3, "І" B2; "ў" A2, "Ў" A1.
INSTANTIATE_TEST_SUITE_P(Cases, AnsiUpperCasing,
                         testing::Values(UpperCase{"abc xyz", "ABC XYZ"},
                                         UpperCase{"\xE0\xE1\xE2", "\xC0\xC1\xC2"},
                                         UpperCase{"\xFF\xB8\xB3\xA2", "\xDF\xA8\xB2\xA1"},
                                         UpperCase{std::string("\xC0Z1.\x00\x98\xB5", 7),
                                                   std::string("\xC0Z1.\x00\x98\xB5", 7)},
                                         UpperCase{"", ""}));

TEST(AnsiConversion, RoundTripsTheCodePage) {
    EXPECT_EQ(AnsiToUtf16("a\xE0\xC0\xB8\xB9"), u"a\u0430\u0410\u0451\u2116");
    EXPECT_EQ(Utf16ToAnsi(u"a\u0430\u0410\u0451\u2116"), "a\xE0\xC0\xB8\xB9");
    for (int byte = 1; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        if (byte != 0x98) {  // the one byte the code page leaves undefined
            EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(text)), text) << byte;
        }
    }
}

TEST(AnsiConversion, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf16ToAnsi(u"caf\u00E9 \u4E2D \U0001F600."), "caf? ? ?.");
}

TEST(Trimming, RemovesControlCharactersAndSpacesAtBothEnds) {
    EXPECT_EQ(TrimText(" \t\r\n a b \x01\x1F "), "a b");
    EXPECT_EQ(TrimText("   "), "");
    EXPECT_EQ(TrimText("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is above 32
}

}  // namespace
}  // namespace vombra
