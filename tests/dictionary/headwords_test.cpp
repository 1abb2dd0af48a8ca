/*
 * Tests of headword search and of loading the dictionary files. FindHeadword gets the headword
 * lines and a typed text. It returns the index of the first line that begins with the text,
 * trimmed and upper-cased, or -1. The loading tests run in a scratch working folder holding
 * Synonyms/Synonyms.ogl and Synonyms/Synonyms.uvs.
 */
#include "dictionary/headwords.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary/errors.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

struct SearchCase {
    std::string headwords;
    std::string text;
    int expected;
};

class HeadwordSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(HeadwordSearch, FindsTheFirstHeadwordBeginningWithTheUpperCasedText) {
    EXPECT_EQ(FindHeadword(LineList::FromText(GetParam().headwords), GetParam().text),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadwordSearch,
    testing::Values(SearchCase{"ABANDON\nABC\nABC", "abc", 1},
                    SearchCase{"ABANDON\nABC\nABC", " ab ", 0},
                    SearchCase{"ABANDON\nABC\nABC", "ABCD", -1},
                    SearchCase{"ABANDON\nABC\nABC", "   ", -1},
                    SearchCase{"ABANDON\nABC\nABC", "\t\r\n", -1}, SearchCase{"Abc", "abc", -1},
                    SearchCase{"", "abc", -1}, SearchCase{"\n\nX Y", "x y", 2},
                    // Windows-1251 bytes: "абв" finds "АБВ"; "ё" finds "Ё"
                    SearchCase{"\xC0\xC1\n\xC0\xC1\xC2\xC3", "\xE0\xE1\xE2", 1},
                    SearchCase{"\xC5\n\xA8\xCB\xCA\xC0", "\xB8\xEB", 1}));

TEST(DictionaryFiles, LoadBothFilesFromTheWorkingFolder) {
    WorkingFolder folder;
    std::filesystem::create_directory("Synonyms");
    folder.Write("Synonyms/Synonyms.ogl", "A\r\nB\r\n");
    folder.Write("Synonyms/Synonyms.uvs", "A entry\r\n");
    LineList headwords;
    IndexedLineFile entries;
    LoadDictionaryFiles(headwords, entries);
    EXPECT_EQ(headwords.Count(), 2);
    EXPECT_EQ(entries.Read(0), "A entry");
}

// The entry file exists but is never read: the missing headword file throws FileOpenError naming
// its full path, and entries keeps a count of 0.
TEST(DictionaryFiles, AMissingHeadwordFileStopsBeforeTheEntryFile) {
    WorkingFolder folder;
    std::filesystem::create_directory("Synonyms");
    folder.Write("Synonyms/Synonyms.uvs", "A entry\r\n");
    LineList headwords;
    IndexedLineFile entries;
    try {
        LoadDictionaryFiles(headwords, entries);
        FAIL();
    } catch (const FileOpenError& error) {
        EXPECT_NE(std::string(error.what()).find("/Synonyms/Synonyms.ogl\". No such file"),
                  std::string::npos);
    }
    EXPECT_EQ(entries.Count(), 0);
}

}  // namespace
}  // namespace vombra
