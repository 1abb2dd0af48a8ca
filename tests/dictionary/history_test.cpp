/*
 * Tests of the lookup history. AddToHistory puts a headword on top of a PlainHistoryBox's items,
 * SameHistoryEntry compares entries, and the file CFiles/history.trv is read and written by
 * LoadOrCreateHistory, SaveHistory and HistoryChangeSaver. Helpers list a box's items, fill a box
 * with items and typed edit text, and make numbered items W0, W1 and so on. The file tests run in
 * a scratch working folder. They check the exact error texts and that loading removes only the
 * leftovers of interrupted saves.
 */
#include "dictionary/history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// The edit text starts as "typed", so each test can see whether AddToHistory cleared it or
// replaced it with the headword.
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

// Thirty adds keep the 24 newest, newest first: W29 at index 0 down to W6 at 23, with W0 to W5
// dropped.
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

// The case-blind match "word" is removed and the headword goes on top as passed. The edit box then
// shows it with the caret after its four characters: start 4, length 0. Adding it a second time
// leaves the order unchanged.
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

// Removing the case-blind duplicate of "w23" first makes room, so the list stays at 24 and W22
// becomes last.
TEST(AddToHistory, AFullListWithADuplicateKeepsItsLength) {
    std::vector<std::string> items = Numbered(24);
    PlainHistoryBox box = BoxWith(items);
    AddToHistory(box, "w23");
    EXPECT_EQ(box.ItemCount(), 24);
    EXPECT_EQ(box.Item(0), "w23");
    EXPECT_EQ(box.Item(23), "W22");
}

// For a list of 30 not built by AddToHistory, only the item pushed to index 24 (W23) is removed.
// The six after it stay, so each add drops at most one item.
TEST(AddToHistory, AHandMadeLongListKeepsItsTail) {
    PlainHistoryBox box = BoxWith(Numbered(30));
    AddToHistory(box, "NEW");
    std::vector<std::string> expected = Numbered(30);
    expected.insert(expected.begin(), "NEW");
    expected.erase(expected.begin() + 24);  // the item that moved to index 24
    EXPECT_EQ(Items(box), expected);
}

// Only the first match, at index 1, is removed; the later X items stay where they are.
TEST(AddToHistory, OnlyTheFirstOfSeveralDuplicatesGoes) {
    PlainHistoryBox box = BoxWith({"A", "X", "B", "X", "X"});
    AddToHistory(box, "X");
    EXPECT_EQ(Items(box), (std::vector<std::string>{"X", "A", "B", "X", "X"}));
}

// The empty headword matches the empty item, which moves to the top in front of A.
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

// Only case is folded, Windows-1251 letters included. Another letter, or a trailing space as in
// "abc " against "abc", still makes the entries differ.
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

// On the first run the file is created empty and no items are loaded.
TEST_F(HistoryFile, IsCreatedEmptyOnTheFirstRun) {
    std::filesystem::create_directory("CFiles");
    LineList items;
    LoadOrCreateHistory(items);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_TRUE(std::filesystem::exists("CFiles/history.trv"));
    EXPECT_EQ(folder.Read("CFiles/history.trv"), "");
}

// All four lines load as they are, including the repeated ONE and the empty last line. SaveHistory
// writes every item back, each followed by CR LF.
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

// Both failures throw FileCreateError with the absolute path and the system's message: first with
// CFiles missing, then with a directory at the file's path.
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

// Saved after each change: a failure is raised once for as long as it stays the same, again
// when it changes, and again after a save that succeeded.
TEST_F(HistoryFile, ChangesAreSavedAndAFailureIsRaisedOncePerKind) {
    std::filesystem::create_directory("CFiles");
    HistoryChangeSaver saver;
    // What the save raised; empty when it raised nothing.
    const auto raised = [&saver](const char* text) -> std::string {
        try {
            saver.Save(LineList::FromText(text));
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    };
    const std::string target = "Cannot create file \"" + folder.Path("CFiles/history.trv") + "\". ";
    EXPECT_EQ(raised("ONE"), "");
    EXPECT_EQ(folder.Read("CFiles/history.trv"), "ONE\r\n");

    // With CFiles moved away, TWO fails for a missing folder and raises. THREE fails the same way,
    // so it raises nothing.
    std::filesystem::rename("CFiles", "CFiles.away");
    EXPECT_EQ(raised("TWO"), target + "No such file or directory");
    EXPECT_EQ(raised("THREE"), "") << "the same failure again";
    // A directory at the file's path is a different failure, so FOUR raises.
    std::filesystem::create_directories("CFiles/history.trv");
    EXPECT_EQ(raised("FOUR"), target + "Is a directory") << "another failure";
    // With the folder back, FIVE replaces the file's content whole. After that success, the
    // missing-folder failure for SIX raises again.
    std::filesystem::remove_all("CFiles");
    std::filesystem::rename("CFiles.away", "CFiles");
    EXPECT_EQ(raised("FIVE"), "");
    EXPECT_EQ(folder.Read("CFiles/history.trv"), "FIVE\r\n");
    std::filesystem::rename("CFiles", "CFiles.away");
    EXPECT_EQ(raised("SIX"), target + "No such file or directory") << "again after a success";
}

// Leftovers of saves cut short by a crash go at start; whatever merely looks like one, and the
// history itself, stay.
TEST_F(HistoryFile, LoadingRemovesOnlyTheLeftoversOfItsOwnSaves) {
    namespace fs = std::filesystem;
    fs::create_directories("CFiles");
    fs::create_directories("Synonyms");
    const std::string history = "ONE\r\ntwo\r\n";
    folder.Write("CFiles/history.trv", history);
    // Leftovers are history.trv in CFiles plus a dot and six letters or digits. One has narrowed
    // permissions and must still be removed.
    const std::vector<std::string> leftovers = {
        "CFiles/history.trv.a1B2c3", "CFiles/history.trv.000000", "CFiles/history.trv.ZZZZZZ"};
    for (const std::string& leftover : leftovers) {
        folder.Write(leftover, history + "partial");
    }
    fs::permissions("CFiles/history.trv.000000", fs::perms::owner_read | fs::perms::owner_write);
    // Each lookalike breaks the name rule in one way: another suffix, five or seven characters, a
    // dash, another separator, another case or base name, or another folder.
    const std::vector<std::string> lookalikes = {
        "CFiles/history.trv.bak",      "CFiles/history.trv.12345",  "CFiles/history.trv.1234567",
        "CFiles/history.trv.abc-12",   "CFiles/history.trv-abc123", "CFiles/history.trvXabc123",
        "CFiles/History.trv.abc123",   "CFiles/other.trv.abc123",   "CFiles/xhistory.trv.abc123",
        "Synonyms/history.trv.abc123", "history.trv.abc123"};
    for (const std::string& lookalike : lookalikes) {
        folder.Write(lookalike, "keep");
    }
    // A directory and a symbolic link with leftover-style names must stay, and the link's target
    // outside CFiles must be left untouched.
    fs::create_directories("CFiles/history.trv.Dir123/inner");
    folder.Write("outside", "keep");
    fs::create_symlink(fs::current_path() / "outside", "CFiles/history.trv.Lnk123");
    // A save of another running copy of the program holds its temporary file locked.
    folder.Write("CFiles/history.trv.Run123", "being written");
    // The exclusive lock is held across LoadOrCreateHistory and released only after it. So loading
    // must leave a locked file alone even though its name fits the rule.
    const int running = ::open("CFiles/history.trv.Run123", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    LineList items;
    LoadOrCreateHistory(items);
    ::close(running);

    for (const std::string& leftover : leftovers) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(leftover))) << leftover;
    }
    for (const std::string& lookalike : lookalikes) {
        EXPECT_EQ(folder.Read(lookalike), "keep") << lookalike;
    }
    EXPECT_TRUE(fs::is_directory("CFiles/history.trv.Dir123/inner"));
    EXPECT_TRUE(fs::is_symlink("CFiles/history.trv.Lnk123"));
    EXPECT_EQ(folder.Read("outside"), "keep");
    EXPECT_EQ(folder.Read("CFiles/history.trv.Run123"), "being written");
    // The history itself stays byte for byte, and its two lines are loaded.
    EXPECT_EQ(folder.Read("CFiles/history.trv"), history);
    EXPECT_EQ(items.Count(), 2);
}

}  // namespace
}  // namespace vombra
