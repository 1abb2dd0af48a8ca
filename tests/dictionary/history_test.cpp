#include "dictionary/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "dictionary/errors.h"
#include "tests/support/plainhistorybox.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

std::vector<std::string> Items(const PlainHistoryBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.ItemCount(); ++i) {
        items.push_back(box.Item(i));
    }
    return items;
}

PlainHistoryBox BoxWith(const std::vector<std::string>& items) {
    PlainHistoryBox box;
    for (const std::string& item : items) {
        box.AppendItem(item);
    }
    box.editText = "typed";
    return box;
}

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        items.push_back("W" + std::to_string(i));
    }
    return items;
}

TEST(AddToHistory, AnEmptyHistoryGetsTheHeadword) {
    PlainHistoryBox box;
    AddToHistory(box, "WORD");
    EXPECT_EQ(Items(box), std::vector<std::string>{"WORD"});
    EXPECT_EQ(box.editText, "");
}

TEST(AddToHistory, ANewHeadwordGoesOnTopAndTheListStopsAt24) {
    PlainHistoryBox box;
    for (const std::string& word : Numbered(30)) {
        AddToHistory(box, word);
    }
    ASSERT_EQ(box.ItemCount(), 24);
    EXPECT_EQ(box.Item(0), "W29");
    EXPECT_EQ(box.Item(23), "W6");
    EXPECT_EQ(box.editText, "");
}

TEST(AddToHistory, AHeadwordAlreadyThereMovesToTheTopInItsNewForm) {
    PlainHistoryBox box = BoxWith({"A", "B", "C", "D", "E", "word", "F"});
    AddToHistory(box, "WORD");
    EXPECT_EQ(Items(box), (std::vector<std::string>{"WORD", "A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(box.editText, "WORD");
    EXPECT_EQ(box.selectionStart, 4);
    EXPECT_EQ(box.selectionLength, 0);

    AddToHistory(box, "WORD");
    EXPECT_EQ(Items(box), (std::vector<std::string>{"WORD", "A", "B", "C", "D", "E", "F"}));
}

TEST(AddToHistory, AFullListWithADuplicateKeepsItsLength) {
    std::vector<std::string> items = Numbered(24);
    PlainHistoryBox box = BoxWith(items);
    AddToHistory(box, "w23");
    EXPECT_EQ(box.ItemCount(), 24);
    EXPECT_EQ(box.Item(0), "w23");
    EXPECT_EQ(box.Item(23), "W22");
}

TEST(AddToHistory, AHandMadeLongListKeepsItsTail) {
    PlainHistoryBox box = BoxWith(Numbered(30));
    AddToHistory(box, "NEW");
    std::vector<std::string> expected = Numbered(30);
    expected.insert(expected.begin(), "NEW");
    expected.erase(expected.begin() + 24);  // the item that moved to index 24
    EXPECT_EQ(Items(box), expected);
}

TEST(AddToHistory, OnlyTheFirstOfSeveralDuplicatesGoes) {
    PlainHistoryBox box = BoxWith({"A", "X", "B", "X", "X"});
    AddToHistory(box, "X");
    EXPECT_EQ(Items(box), (std::vector<std::string>{"X", "A", "B", "X", "X"}));
}

TEST(AddToHistory, EmptyHeadwordsAreEntriesLikeAnyOther) {
    PlainHistoryBox box = BoxWith({"A", ""});
    AddToHistory(box, "");
    EXPECT_EQ(Items(box), (std::vector<std::string>{"", "A"}));
}

struct Comparison {
    std::string a;
    std::string b;
    bool same;
};

class HistoryComparison : public testing::TestWithParam<Comparison> {};

TEST_P(HistoryComparison, IgnoresCaseOnly) {
    EXPECT_EQ(SameHistoryEntry(GetParam().a, GetParam().b), GetParam().same);
}

// Windows-1251: "Ёлка" A8 EB EA E0, "ёЛКА" B8 CB CA C0, "елка" E5 EB EA E0.
INSTANTIATE_TEST_SUITE_P(Cases, HistoryComparison,
                         testing::Values(Comparison{"abc", "ABC", true},
                                         Comparison{"abc", "abd", false},
                                         Comparison{"\xA8\xEB\xEA\xE0", "\xB8\xCB\xCA\xC0", true},
                                         Comparison{"\xA8\xEB\xEA\xE0", "\xE5\xEB\xEA\xE0", false},
                                         Comparison{"", "", true}, Comparison{"a", "", false},
                                         Comparison{"abc", "abc ", false}));

class HistoryFile : public testing::Test {
protected:
    WorkingFolder folder;
};

TEST_F(HistoryFile, IsCreatedEmptyOnTheFirstRun) {
    std::filesystem::create_directory("CFiles");
    LineList items;
    LoadOrCreateHistory(items);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_TRUE(std::filesystem::exists("CFiles/history.trv"));
    EXPECT_EQ(folder.Read("CFiles/history.trv"), "");
}

TEST_F(HistoryFile, IsLoadedWhenItExistsAndSavedWhole) {
    std::filesystem::create_directory("CFiles");
    folder.Write("CFiles/history.trv", "ONE\r\ntwo\r\nONE\r\n\r\n");
    LineList items;
    LoadOrCreateHistory(items);
    EXPECT_EQ(items.Count(), 4);
    items.Insert(0, "NEW");
    SaveHistory(items);
    EXPECT_EQ(folder.Read("CFiles/history.trv"), "NEW\r\nONE\r\ntwo\r\nONE\r\n\r\n");
}

TEST_F(HistoryFile, CannotBeCreatedWithoutItsFolderOrOverAFolder) {
    const std::string expected = "Cannot create file \"" +
                                 std::filesystem::current_path().string() +
                                 "/CFiles/history.trv\". ";
    LineList items;
    try {
        LoadOrCreateHistory(items);
        FAIL();
    } catch (const FileCreateError& error) {
        EXPECT_EQ(std::string(error.what()), expected + "No such file or directory");
    }
    std::filesystem::create_directories("CFiles/history.trv");
    try {
        LoadOrCreateHistory(items);
        FAIL();
    } catch (const FileCreateError& error) {
        EXPECT_EQ(std::string(error.what()), expected + "Is a directory");
    }
}

}  // namespace
}  // namespace vombra
