#include "tools/mkdict/codepagefitter.h"

#include <gtest/gtest.h>

namespace vombra {
namespace {

struct FitCase {
    std::u16string text;
    std::u16string fitted;
};

class TransliterationTest : public testing::TestWithParam<FitCase> {
protected:
    static CodePageFitter fitter_;
};

CodePageFitter TransliterationTest::fitter_;

TEST_P(TransliterationTest, ChangesOnlyWhatTheCodePageLacks) {
    std::u16string text = GetParam().text;
    EXPECT_EQ(fitter_.Transliterate(text), GetParam().fitted != GetParam().text);
    EXPECT_EQ(text, GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransliterationTest,
    testing::Values(FitCase{u"café", u"cafe"}, FitCase{u"naïve Zoë", u"naive Zoe"},
                    FitCase{u"Straße", u"Strasse"}, FitCase{u"Æsir", u"AEsir"},
                    FitCase{u"łódź", u"lodz"}, FitCase{u"ÉCOLE", u"ECOLE"},
                    // A stress mark on a Cyrillic vowel; the letters themselves are held.
                    FitCase{u"за\u0301мок", u"замок"}, FitCase{u"\u04D0", u"А"},
                    // Held characters stay, even those Latin-ASCII would spell differently.
                    FitCase{u"«ёлка» — №1", u"«ёлка» — №1"},
                    // Nothing to take them to: the caller decides.
                    FitCase{u"日本", u"日本"}));

TEST(CodePageFitter, KnowsWhatTheCodePageHolds) {
    const CodePageFitter fitter;
    EXPECT_TRUE(fitter.Holds(u"Ёлка, ёж & Co. «№5» €"));
    EXPECT_TRUE(fitter.Holds(u""));
    EXPECT_FALSE(fitter.Holds(u"café"));
    EXPECT_FALSE(fitter.Holds(u"日"));
    EXPECT_FALSE(fitter.Holds(u"\uFFFD"));  // what the code page's unused byte stands for
    EXPECT_FALSE(fitter.Holds(u"\U0001F600"));
}

}  // namespace
}  // namespace vombra
