/*
 * Tests ConvertThesaurus end to end. It reads a thesaurus file, writes headwords to Synonyms.ogl
 * and entries to Synonyms.uvs line for line, and records the locale in Synonyms.lang. Load and
 * ExpectUsableDictionary read the pair back through LineList and check it with FindHeadword on
 * lower-cased input. The FailedConversion fixture plants an old pair, then checks that each
 * failing conversion leaves exactly that pair. Smaller tests cover WriteDictionaryPair,
 * LocaleOfThesaurusFile and SummaryLine.
 */
#include "tools/mkdict/mkdict.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <set>

#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "tests/mkdict/fixturepath.h"
#include "tests/support/occurrences.h"
#include "tests/support/scratchfolder.h"
#include "tools/mkdict/dictionarywriter.h"

namespace vombra {
namespace {

// Mimics typing: converts the ANSI text to UTF-16, lower-cases it with ICU's root locale so that
// no language's special rules apply, and converts it back.
std::string LowerCase(std::string_view ansi) {
    const std::u16string text = AnsiToUtf16(ansi);
    icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()));
    unicode.toLower(icu::Locale::getRoot());
    return Utf16ToAnsi(std::u16string_view(unicode.getBuffer(), unicode.length()));
}

// Lists only the names directly in the folder, without recursing, so any leftover temporary file
// shows up in the comparison.
std::set<std::string> FileNamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        names.insert(file.path().filename().string());
    }
    return names;
}

struct LoadedDictionary {
    LineList headwords;
    LineList entries;
};

// Reads the pair back as written; the two lists are expected to run parallel, row for row.
LoadedDictionary Load(const std::string& folder) {
    LoadedDictionary dictionary;
    dictionary.headwords.LoadFromFile(folder + "/Synonyms.ogl");
    dictionary.entries.LoadFromFile(folder + "/Synonyms.uvs");
    return dictionary;
}

// What the program needs of a dictionary: parallel files, each entry opening with its
// headword and leaving one div for the page footer to close, and every headword found by the
// search box from its own text typed in small letters.
void ExpectUsableDictionary(const LoadedDictionary& dictionary) {
    ASSERT_GT(dictionary.headwords.Count(), 0);
    ASSERT_EQ(dictionary.entries.Count(), dictionary.headwords.Count());
    for (int row = 0; row < dictionary.headwords.Count(); ++row) {
        const std::string_view headword = dictionary.headwords.At(row);
        const std::string_view entry = dictionary.entries.At(row);
        ASSERT_TRUE(entry.starts_with(std::string(headword) + "<div>")) << row << ": " << entry;
        ASSERT_EQ(Occurrences(entry, "<div") - Occurrences(entry, "</div>"), 1) << entry;
        // Searching for the lower-cased headword must land on its own row.
        ASSERT_EQ(FindHeadword(dictionary.headwords, LowerCase(headword)), row) << headword;
    }
}

TEST(ConvertThesaurus, WritesADictionaryThatTheSearchFinds) {
    const ScratchFolder folder;
    // A nested folder that does not exist yet, so the conversion must create it.
    const std::string output = folder.Path("nested/Synonyms");
    const ConversionSummary summary = ConvertThesaurus({FixturePath("sample.dat"), output, "ru"});
    EXPECT_EQ(FileNamesIn(output),
              (std::set<std::string>{"Synonyms.lang", "Synonyms.ogl", "Synonyms.uvs"}));
    EXPECT_EQ(folder.Read("nested/Synonyms/Synonyms.lang"), "ru\n");
    // The byte count covers only the pair, not the language record.
    EXPECT_EQ(summary.bytesWritten, std::filesystem::file_size(output + "/Synonyms.ogl") +
                                        std::filesystem::file_size(output + "/Synonyms.uvs"));
    const LoadedDictionary dictionary = Load(output);
    ExpectUsableDictionary(dictionary);

    // Every beginning of a headword finds it or an earlier headword with that beginning.
    for (int row = 0; row < dictionary.headwords.Count(); ++row) {
        const std::string_view headword = dictionary.headwords.At(row);
        // Tries every prefix from one byte up to the whole headword. The hit must start with that
        // prefix and lie at or before this row.
        for (std::size_t length = 1; length <= headword.size(); ++length) {
            const int found =
                FindHeadword(dictionary.headwords, LowerCase(headword.substr(0, length)));
            ASSERT_GE(found, 0);
            EXPECT_LE(found, row);
            EXPECT_TRUE(dictionary.headwords.At(found).starts_with(headword.substr(0, length)));
        }
    }
}

// The language record comes from --locale, else from the file name; without either there is
// none, and the record of an earlier dictionary in the folder goes.
TEST(ConvertThesaurus, RecordsTheLanguageBesideThePair) {
    // A given locale wins and is written with underscores: en-GB gives en_GB, and sr_Latn_RS loses
    // its script to give sr_RS. With neither a locale nor a locale in the file name, the planted
    // xx record is removed.
    struct Case {
        const char* fileName;
        const char* locale;
        const char* record;  // nullptr: no record
    };
    for (const Case& test :
         {Case{"th_ru_RU_v2.dat", "", "ru_RU\n"}, Case{"th_en_US_v2.dat", "en-GB", "en_GB\n"},
          Case{"th_bg_BG_v2.dat", "uk", "uk\n"}, Case{"thesaurus.dat", "", nullptr},
          Case{"thesaurus.dat", "sr_Latn_RS", "sr_RS\n"}}) {
        const ScratchFolder folder;
        // Two entries with no meaning lines make a minimal valid thesaurus.
        folder.Write(test.fileName, "UTF-8\nb|0\na|0\n");
        folder.Write("Synonyms.lang", "xx\n");
        ConvertThesaurus({folder.Path(test.fileName), folder.Path(), test.locale});
        if (test.record) {
            EXPECT_EQ(folder.Read("Synonyms.lang"), test.record) << test.fileName << test.locale;
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder.Path("Synonyms.lang"))) << test.fileName;
        }
        // No .Synonyms.lang.part file may remain after the conversion.
        EXPECT_FALSE(std::filesystem::exists(folder.Path(".Synonyms.lang.part")));
    }
}

// Only a locale asked for on the command line must be known; MyThes names many languages.
TEST(ConvertThesaurus, SortsByTheRootCollationWhenTheFileNamesAnUnknownLanguage) {
    const ScratchFolder folder;
    folder.Write("th_xx_XX_v2.dat", "UTF-8\nb|0\na|0\n");
    ConvertThesaurus({folder.Path("th_xx_XX_v2.dat"), folder.Path(), ""});
    // Headwords come out upper-cased, sorted and ended with CRLF: b and a give A then B.
    EXPECT_EQ(folder.Read("Synonyms.ogl"), "A\r\nB\r\n");
}

TEST(ConvertThesaurus, MakesAUsableRussianDictionary) {
    // Uses the installed Russian thesaurus and skips the test when it is absent.
    const std::string thesaurus = std::string(VOMBRA_MYTHES_FOLDER) + "/th_ru_RU_v2.dat";
    if (!std::filesystem::exists(thesaurus)) {
        GTEST_SKIP() << thesaurus << " is not installed";
    }
    const ScratchFolder folder;
    const ConversionSummary summary = ConvertThesaurus({thesaurus, folder.Path(), ""});
    EXPECT_GT(summary.statistics.headwords, 10000);
    ExpectUsableDictionary(Load(folder.Path()));
}

class FailedConversion : public testing::Test {
protected:
    void SetUp() override {
        // An old pair that every failed conversion must leave as it was.
        folder_.Write("Synonyms.ogl", "OLD\r\n");
        folder_.Write("Synonyms.uvs", "OLD<div>\r\n");
    }

    // Passes only when the folder holds the unchanged old pair plus the named files, so no partial
    // or temporary file may remain.
    void ExpectOldPairAlone(const std::set<std::string>& otherFiles) {
        std::set<std::string> expected{"Synonyms.ogl", "Synonyms.uvs"};
        expected.insert(otherFiles.begin(), otherFiles.end());
        EXPECT_EQ(FileNamesIn(folder_.Path()), expected);
        EXPECT_EQ(folder_.Read("Synonyms.ogl"), "OLD\r\n");
        EXPECT_EQ(folder_.Read("Synonyms.uvs"), "OLD<div>\r\n");
    }

    ScratchFolder folder_;
};

TEST_F(FailedConversion, OfABadThesaurusWritesNothing) {
    // Its entry promises two meaning lines, but the file ends after one.
    folder_.Write("th_xx.dat", "UTF-8\nable|2\n(adj)|capable\n");
    EXPECT_THROW(ConvertThesaurus({folder_.Path("th_xx.dat"), folder_.Path(), ""}), ThesaurusError);
    ExpectOldPairAlone({"th_xx.dat"});
}

TEST_F(FailedConversion, OfAMissingThesaurusWritesNothing) {
    EXPECT_THROW(ConvertThesaurus({folder_.Path("th_xx.dat"), folder_.Path(), ""}), FileOpenError);
    ExpectOldPairAlone({});
}

TEST_F(FailedConversion, OfAnUnknownLocaleWritesNothing) {
    try {
        ConvertThesaurus({FixturePath("sample.dat"), folder_.Path(), "klingon"});
        FAIL() << "no error";
    } catch (const LocaleError& error) {
        EXPECT_STREQ(error.what(), "Unknown locale \"klingon\"");
    }
    ExpectOldPairAlone({});
}

TEST_F(FailedConversion, ThatCannotReplaceTheEntryFileKeepsTheHeadwordFile) {
    std::filesystem::remove(folder_.Path("Synonyms.uvs"));
    // A folder named Synonyms.uvs makes the entry file impossible to create. The headword file
    // must then keep its old text, and no other file may remain.
    std::filesystem::create_directory(folder_.Path("Synonyms.uvs"));
    EXPECT_THROW(ConvertThesaurus({FixturePath("sample.dat"), folder_.Path(), ""}),
                 FileCreateError);
    EXPECT_EQ(FileNamesIn(folder_.Path()), (std::set<std::string>{"Synonyms.ogl", "Synonyms.uvs"}));
    EXPECT_EQ(folder_.Read("Synonyms.ogl"), "OLD\r\n");
}

TEST(WriteDictionaryPair, ReplacesAnEarlierPairWhole) {
    const ScratchFolder folder;
    folder.Write("Synonyms.ogl", "OLD\r\nOLDER\r\n");
    folder.Write("Synonyms.uvs", "OLD<div>\r\nOLDER<div>\r\n");
    const std::uintmax_t bytes = WriteDictionaryPair(folder.Path(), LineList::FromText("NEW"),
                                                     LineList::FromText("NEW<div>"));
    // NEW\r\n is 5 bytes and NEW<div>\r\n is 10, so 15 in all.
    EXPECT_EQ(bytes, 15u);
    EXPECT_EQ(folder.Read("Synonyms.ogl"), "NEW\r\n");
    EXPECT_EQ(folder.Read("Synonyms.uvs"), "NEW<div>\r\n");
    EXPECT_EQ(FileNamesIn(folder.Path()), (std::set<std::string>{"Synonyms.ogl", "Synonyms.uvs"}));
}

TEST(WriteDictionaryPair, NamesAFolderItCannotMake) {
    const ScratchFolder folder;
    folder.Write("file", "");
    try {
        // The folder would have to be made inside a regular file, which the system refuses with
        // Not a directory.
        WriteDictionaryPair(folder.Path("file/Synonyms"), {}, {});
        FAIL() << "no error";
    } catch (const FolderCreateError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create folder \"" + folder.Path("file/Synonyms") + "\". Not a directory");
    }
}

TEST(LocaleOfThesaurusFile, ReadsTheMythesFileName) {
    // The locale is read from a file name th_<locale>, optionally followed by _v2 and .dat. A
    // directory named that way does not count, and a name whose middle is not a locale gives an
    // empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/mythes/th_ru_RU_v2.dat", "ru_RU"},
        {"th_en_US_v2.dat", "en_US"},
        {"th_de.dat", "de"},
        {"th_ru_RU", "ru_RU"},
        {"thesaurus.dat", ""},
        {"th_russian.dat", ""},
        {"/data/th_ru_RU/words.dat", ""},
    };
    for (const auto& [path, locale] : cases) {
        EXPECT_EQ(LocaleOfThesaurusFile(path), locale) << path;
    }
}

TEST(SummaryLine, SaysWhatWasDone) {
    ConversionSummary summary;
    // The fields in order are headwords, merged entries, transliterated words and dropped
    // headwords. The line uses the singular entry for 1 and rounds 0.456 s to two places.
    summary.statistics = {11382, 1, 0, 2};
    summary.bytesWritten = 3104497;
    summary.seconds = 0.456;
    EXPECT_EQ(SummaryLine(summary),
              "11382 headwords, 1 entry merged, 0 words transliterated, 2 headwords dropped, "
              "3104497 bytes written in 0.46 s");
}

}  // namespace
}  // namespace vombra
