/*
 * Tests of the entry page text: the fixed header and footer that wrap every page, the bolding of
 * an entry's opening bytes, and the page built from all three. The expected strings fix the exact
 * bytes, so any change to the page text must change these tests too.
 */
#include "dictionary/entrypage.h"

#include <gtest/gtest.h>

namespace vombra {
namespace {

// Only fragments of the header are checked: its start and end, spacing-sensitive pieces such as
// the doubled spaces, no line breaks, and no opening <div>, though the footer closes one.
TEST(PageTexts, HaveTheirExactForm) {
    const std::string_view header = PageHeaderText();
    EXPECT_TRUE(header.starts_with("<html><head><meta http-equiv="));
    EXPECT_TRUE(header.ends_with("</script></head><body>"));
    EXPECT_NE(header.find("underline} A:visited{"), std::string_view::npos);
    EXPECT_NE(header.find("margin=\"10\";  FONT-WEIGHT"), std::string_view::npos);
    EXPECT_NE(header.find("COLOR: 000000;  FONT-FAMILY"), std::string_view::npos);
    EXPECT_NE(header.find("Arial  sans-serif}"), std::string_view::npos);
    EXPECT_EQ(header.find_first_of("\r\n"), std::string_view::npos);
    EXPECT_EQ(header.find("<div"), std::string_view::npos);
    EXPECT_EQ(PageFooterText(), "</div></body> </html>");
}

struct BoldCase {
    std::string headword;
    std::string entry;
    std::string expected;
};

class Bolding : public testing::TestWithParam<BoldCase> {};

TEST_P(Bolding, BoldsTheHeadwordsLengthOfTheEntry) {
    std::string entry = GetParam().entry;
    BoldHeadword(entry, GetParam().headword);
    EXPECT_EQ(entry, GetParam().expected);
}

// BoldHeadword wraps as many leading entry bytes as the headword has, capped at the entry's
// length, without comparing them. So "ABCD" over "A<i>b" ends the bold inside the markup.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bolding,
    testing::Values(BoldCase{"ABC", "ABC, rest", "<B>ABC</B>, rest"},
                    BoldCase{"ABCDEF", "AB", "<B>AB</B>"}, BoldCase{"ABC", "", "<B></B>"},
                    BoldCase{"", "entry", "<B></B>entry"},
                    BoldCase{"\xC0\xC1", "\xC0\xC1<div>", "<B>\xC0\xC1</B><div>"},
                    BoldCase{"ABCD", "A<i>b", "<B>A<i></B>b"}));

TEST(Page, IsTheHeaderTheBoldedEntryAndTheFooter) {
    EXPECT_EQ(ComposeEntryPage("<h>", "ABC, rest", "ABC", "<f>"), "<h><B>ABC</B>, rest<f>");
    const std::string page = ComposeEntryPage(PageHeaderText(), "", "WORD", PageFooterText());
    EXPECT_EQ(page, std::string(PageHeaderText()) + "<B></B>" + std::string(PageFooterText()));
}

}  // namespace
}  // namespace vombra
