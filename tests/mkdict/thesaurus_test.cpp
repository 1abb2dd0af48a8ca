/*
 * Tests ParseThesaurus, which turns thesaurus bytes into entries, and ReadThesaurus, which loads a
 * file and decodes it with the encoding named on its first line. After that line, each entry line
 * word|count is followed by count meaning lines label|word|.... The parser keeps file order. It
 * rejects bad input with a ThesaurusError that names the file and line, and the BadThesaurus cases
 * pin each message down exactly.
 */
#include "tools/mkdict/thesaurus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/mkdict/fixturepath.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

using Words = std::vector<std::u16string>;

// Empty fields and the spaces around competent are dropped; a label line with no bar gives a
// meaning with no words.
TEST(ParseThesaurus, KeepsEntriesAndMeaningsInFileOrder) {
    const Thesaurus thesaurus = ParseThesaurus(
        "UTF-8\n"
        "able|2\n"
        "(adj)|capable| competent ||\n"
        "(adj)\n"
        "able|1\n"
        "-|fit\n",
        "t.dat");
    EXPECT_EQ(thesaurus.encoding, "UTF-8");
    ASSERT_EQ(thesaurus.entries.size(), 2u);
    const ThesaurusEntry& first = thesaurus.entries[0];
    EXPECT_EQ(first.headword, u"able");
    ASSERT_EQ(first.meanings.size(), 2u);
    EXPECT_EQ(first.meanings[0].label, u"(adj)");
    EXPECT_EQ(first.meanings[0].words, (Words{u"capable", u"competent"}));
    EXPECT_EQ(first.meanings[1].words, Words{});
    EXPECT_EQ(thesaurus.entries[1].meanings[0], (MeaningGroup{u"-", {u"fit"}}));
}

// A UTF-8 byte order mark, CRLF endings and blank lines anywhere are all skipped.
TEST(ParseThesaurus, TakesByteOrderMarkCrLfAndBlankLines) {
    const Thesaurus thesaurus =
        ParseThesaurus("\xEF\xBB\xBFUTF-8\r\n\r\nёж|1\r\n(синоним)|еж\r\n\r\n", "t.dat");
    EXPECT_EQ(thesaurus.encoding, "UTF-8");
    ASSERT_EQ(thesaurus.entries.size(), 1u);
    EXPECT_EQ(thesaurus.entries[0].headword, u"ёж");
    EXPECT_EQ(thesaurus.entries[0].meanings[0], (MeaningGroup{u"(синоним)", {u"еж"}}));
}

// A CR or NUL inside a word would cut the dictionary's one-line entries apart.
TEST(ParseThesaurus, TurnsControlCharactersIntoSpaces) {
    // A CR, a NUL and a tab inside the meaning line each become a space.
    constexpr char kBytes[] = "UTF-8\nab|1\n(x)|a\rb|c\0d|e\tf\n";
    // Subtracting one keeps the embedded NUL and drops only the array's terminator.
    const Thesaurus thesaurus = ParseThesaurus(std::string(kBytes, sizeof kBytes - 1), "t.dat");
    EXPECT_EQ(thesaurus.entries[0].meanings[0].words, (Words{u"a b", u"c d", u"e f"}));
}

TEST(ParseThesaurus, AcceptsALineOfExactlyOneMegabyte) {
    // (x)| takes 4 bytes, so without its newline the line is exactly kMaxThesaurusLineBytes long.
    const std::string word(kMaxThesaurusLineBytes - 4, 'a');
    const Thesaurus thesaurus = ParseThesaurus("UTF-8\nab|1\n(x)|" + word + "\n", "t.dat");
    EXPECT_EQ(thesaurus.entries[0].meanings[0].words[0].size(), word.size());
}

TEST(ReadThesaurus, DecodesTheDeclaredEncoding) {
    // The fixture's first line names KOI8-R, and its bytes must decode to these words.
    const Thesaurus thesaurus = ReadThesaurus(FixturePath("koi8r.dat"));
    EXPECT_EQ(thesaurus.encoding, "KOI8-R");
    ASSERT_EQ(thesaurus.entries.size(), 1u);
    EXPECT_EQ(thesaurus.entries[0].headword, u"дом");
    EXPECT_EQ(thesaurus.entries[0].meanings[0],
              (MeaningGroup{u"(синоним)", {u"здание", u"жилище"}}));
}

TEST(ReadThesaurus, NamesAMissingFile) {
    const ScratchFolder folder;
    const std::string path = folder.Path("th_xx.dat");
    try {
        ReadThesaurus(path);
        FAIL() << "no error";
    } catch (const FileOpenError& error) {
        // The message quotes the path and appends the system's reason.
        EXPECT_STREQ(error.what(),
                     ("Cannot open file \"" + path + "\". No such file or directory").c_str());
    }
}

TEST(ReadThesaurus, RefusesAFolder) {
    const ScratchFolder folder;
    EXPECT_THROW(ReadThesaurus(folder.Path()), FileOpenError);
}

// Input bytes, and the message that must follow the quoted file name.
struct BadInput {
    const char* name;
    std::string bytes;
    std::string message;
};

class BadThesaurus : public testing::TestWithParam<BadInput> {};

TEST_P(BadThesaurus, IsRefusedWithItsLine) {
    try {
        ParseThesaurus(GetParam().bytes, "t.dat");
        FAIL() << "no error";
    } catch (const ThesaurusError& error) {
        EXPECT_EQ(error.what(), "\"t.dat\", " + GetParam().message);
    }
}

// An empty encoding name is quoted as unknown, and control bytes in a name are shown as \xNN; the
// length 16 keeps the NUL. UTF-16 is refused as unsupported. A count beyond the lines left reports
// the entry's line and how many meaning lines followed. A count too small makes the next meaning
// line read as an entry line. Non-numeric, negative and overflowing counts make malformed entry
// lines. A quote that would split ж stops after the 59 a's. Max minus 3 bytes of a, plus (x)|,
// gives 1048577 bytes, one over.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadThesaurus,
    testing::Values(
        BadInput{"Empty", "", "line 1: the file is empty: no encoding name"},
        BadInput{"UnknownEncoding", "KLINGON-8\nab|0\n", "line 1: unknown encoding \"KLINGON-8\""},
        BadInput{"NoEncoding", "\nab|0\n", "line 1: unknown encoding \"\""},
        BadInput{"ControlBytesInTheEncodingName", std::string("UTF-8\0\x1B[2J\nab|0\n", 16),
                 "line 1: unknown encoding \"UTF-8\\x00\\x1B[2J\""},
        BadInput{"WideEncoding", "UTF-16\n", "line 1: unsupported encoding \"UTF-16\""},
        BadInput{"CountBeyondTheEnd", "UTF-8\nable|3\n(adj)|capable\n",
                 "line 2: the entry \"able\" promises 3 meaning lines, but the file ends after 1"},
        BadInput{"LargeCountBeyondTheEnd", "UTF-8\nable|999999999\n",
                 "line 2: the entry \"able\" promises 999999999 meaning lines, but the file ends "
                 "after 0"},
        BadInput{"CountTooSmall", "UTF-8\nable|1\n(adj)|capable\n(adj)|fit\n",
                 "line 4: expected an entry line \"word|count\", found \"(adj)|fit\""},
        BadInput{"CountNotANumber", "UTF-8\nable|one\n",
                 "line 2: expected an entry line \"word|count\", found \"able|one\""},
        BadInput{"NegativeCount", "UTF-8\nable|-1\n",
                 "line 2: expected an entry line \"word|count\", found \"able|-1\""},
        BadInput{
            "HugeCount", "UTF-8\nable|99999999999999999999\n",
            "line 2: expected an entry line \"word|count\", found \"able|99999999999999999999\""},
        BadInput{"LongLineQuotedInWholeCharacters", "UTF-8\n" + std::string(59, 'a') + "жжж\n",
                 "line 2: expected an entry line \"word|count\", found \"" + std::string(59, 'a') +
                     "...\""},
        BadInput{"NoBar", "UTF-8\nable\n",
                 "line 2: expected an entry line \"word|count\", found \"able\""},
        BadInput{"NotTheDeclaredEncoding", "UTF-8\nable|1\n(adj)|\xFF\xFE\n",
                 "line 3: the line is not valid UTF-8 text"},
        BadInput{"LineOverOneMegabyte",
                 "UTF-8\nab|1\n(x)|" + std::string(kMaxThesaurusLineBytes - 3, 'a') + "\n",
                 "line 3: the line is longer than 1 MB (1048577 bytes)"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vombra
