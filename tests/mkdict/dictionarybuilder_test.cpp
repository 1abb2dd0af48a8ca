#include "tools/mkdict/dictionarybuilder.h"

#include <gtest/gtest.h>

#include "dictionary/codepage.h"
#include "tests/mkdict/fixturepath.h"
#include "tests/support/occurrences.h"

namespace vombra {
namespace {

std::vector<std::u16string> Headwords(const BuiltDictionary& dictionary) {
    std::vector<std::u16string> headwords;
    for (int row = 0; row < dictionary.headwords.Count(); ++row) {
        headwords.push_back(AnsiToUtf16(dictionary.headwords.At(row)));
    }
    return headwords;
}

std::string EntryOf(const BuiltDictionary& dictionary, std::u16string_view headword) {
    for (int row = 0; row < dictionary.headwords.Count(); ++row) {
        if (dictionary.headwords.At(row) == Utf16ToAnsi(headword)) {
            return dictionary.entries.Get(row);
        }
    }
    ADD_FAILURE() << "no headword " << Utf16ToAnsi(headword);
    return {};
}

class SampleDictionary : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dictionary_ =
            new BuiltDictionary(BuildDictionary(ReadThesaurus(FixturePath("sample.dat")), "ru"));
    }
    static void TearDownTestSuite() { delete dictionary_; }

    static BuiltDictionary* dictionary_;
};

BuiltDictionary* SampleDictionary::dictionary_ = nullptr;

// Upper-cased in the code page, merged, transliterated, sorted the Russian way (Cyrillic
// first, Ё after Е although its byte is below every other letter's).
TEST_F(SampleDictionary, ListsEachStoredHeadwordOnceInRussianOrder) {
    EXPECT_EQ(Headwords(*dictionary_),
              (std::vector<std::u16string>{u"ЕЖ", u"ЁЛКА", u"ЖУК", u"ABC", u"BANK", u"CAFE",
                                           u"CARTOON", u"MANY", u"NIHON", u"STRASSE"}));
    EXPECT_EQ(dictionary_->entries.Count(), dictionary_->headwords.Count());
}

TEST_F(SampleDictionary, CountsWhatHappened) {
    const DictionaryStatistics& statistics = dictionary_->statistics;
    EXPECT_EQ(statistics.headwords, 10);
    EXPECT_EQ(statistics.mergedEntries, 2);        // Bank into bank, cafe into café
    EXPECT_EQ(statistics.transliteratedWords, 3);  // café, Straße, naïve café
    EXPECT_EQ(statistics.droppedHeadwords, 4);     // 日本, a<b, tom & jerry, the empty one
}

TEST_F(SampleDictionary, MergesEntriesWithoutRepeatingAMeaning) {
    const std::string bank = EntryOf(*dictionary_, u"BANK");
    EXPECT_EQ(Occurrences(bank, ">noun<"), 1);
    EXPECT_EQ(Occurrences(bank, ">verb<"), 1);
    const std::string cafe = EntryOf(*dictionary_, u"CAFE");
    EXPECT_LT(cafe.find("coffee shop"), cafe.find("coffeehouse, naive cafe"));
}

TEST_F(SampleDictionary, KeepsAnEntryWithoutMeanings) {
    EXPECT_EQ(EntryOf(*dictionary_, u"ABC"), "ABC<div>");
}

struct OrderCase {
    const char* name;
    const char* locale;
    std::string thesaurus;
    std::vector<std::u16string> headwords;
};

class DictionaryOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(DictionaryOrderTest, FollowsTheLocale) {
    const BuiltDictionary dictionary =
        BuildDictionary(ParseThesaurus(GetParam().thesaurus, "t.dat"), GetParam().locale);
    EXPECT_EQ(Headwords(dictionary), GetParam().headwords);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryOrderTest,
    testing::Values(
        // Ё is an Е with a mark, though its byte comes before all other letters.
        OrderCase{"RussianLetters",
                  "ru",
                  "UTF-8\nжук|0\nёж|0\nель|0\nеда|0\nяма|0\n",
                  {u"ЕДА", u"ЁЖ", u"ЕЛЬ", u"ЖУК", u"ЯМА"}},
        OrderCase{"CyrillicFirstInRussian", "ru", "UTF-8\nbank|0\nжук|0\n", {u"ЖУК", u"BANK"}},
        OrderCase{"LatinFirstInEnglish", "en", "UTF-8\nжук|0\nbank|0\n", {u"BANK", u"ЖУК"}},
        // A prefix comes before the words that it begins, so FindHeadword meets it first.
        OrderCase{"PrefixFirst",
                  "en",
                  "UTF-8\nable-bodied|0\nablest|0\nable|0\n",
                  {u"ABLE", u"ABLE-BODIED", u"ABLEST"}},
        OrderCase{"RootCollation", "", "UTF-8\nb|0\nA|0\n", {u"A", u"B"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vombra
