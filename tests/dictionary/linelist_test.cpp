/*
 * Pins down how LineList splits bytes into lines, joins them back with CRLF, edits them by index
 * and reports bad indexes. It also checks how the list moves lines to and from disk. The on-disk
 * tests pass relative paths to LineList and read the same names back through the fixture's folder.
 * They expect loaded lines to stay the list's own and a save to replace the target file whole.
 * Failures must throw typed errors whose text holds the absolute path and the system's error text.
 */
#include "dictionary/linelist.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "dictionary/errors.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

// Reads every line through Get, which checks its index, so lists can be compared as plain vectors.
std::vector<std::string> Lines(const LineList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) {
        lines.push_back(list.Get(i));
    }
    return lines;
}

struct ReadCase {
    std::string bytes;
    std::vector<std::string> lines;
};

class LineFileReading : public testing::TestWithParam<ReadCase> {};

TEST_P(LineFileReading, CutsTheTextIntoLines) {
    EXPECT_EQ(Lines(LineList::FromText(GetParam().bytes)), GetParam().lines);
}

// CR, LF and CRLF each end one line, so LF then CR is two breaks and CR CR LF is CR then CRLF,
// giving an empty line between. A final break adds no empty line. A NUL ends the text: "a\0b\r\nc"
// gives only "a" and "\0a" gives nothing. Every other byte is kept as it is, including tabs,
// spaces, a UTF-8 BOM and 0x80 and 0xFF.
const std::vector<ReadCase> kReadCases{
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\r\nb", {"a", "b"}},
    {"a\nb", {"a", "b"}},
    {"a\rb", {"a", "b"}},
    {"a\n\rb", {"a", "", "b"}},
    {"a\r\r\nb", {"a", "", "b"}},
    {"", {}},
    {"\r\n", {""}},
    {"\r\n\r\n", {"", ""}},
    {"a\rb\rc\nd\r", {"a", "b", "c", "d"}},
    {std::string("a\0b\r\nc", 6), {"a"}},
    {std::string("\0a", 2), {}},
    {" \ta b\t \r\n", {" \ta b\t "}},
    {"\xEF\xBB\xBFx\x80\xFF\x01", {"\xEF\xBB\xBFx\x80\xFF\x01"}},
    // A file of exactly one page: a mapped file has nothing after its last byte.
    {std::string(4095, 'p') + "\r", {std::string(4095, 'p')}},
    {std::string(4096, 'q'), {std::string(4096, 'q')}}};

INSTANTIATE_TEST_SUITE_P(LineBreaks, LineFileReading, testing::ValuesIn(kReadCases));

// Every line gets CRLF, the last one and empty ones included. An empty list gives empty text, not
// a lone break.
TEST(LineFileWriting, EndsEveryLineWithCrLf) {
    LineList list;
    EXPECT_EQ(list.ToText(), "");
    list.Append("a");
    list.Append("");
    list.Append("b");
    EXPECT_EQ(list.ToText(), "a\r\n\r\nb\r\n");
}

// Insert accepts an index equal to Count and appends there, as Insert(4, "e") does on four lines.
// Count plus one is rejected, as Insert(4, "x") on three lines shows.
TEST(LineListEditing, InsertsDeletesAndReportsBadIndexes) {
    LineList list = LineList::FromText("b\nd");
    list.Insert(0, "a");
    list.Insert(2, "c");
    list.Insert(4, "e");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    list.Delete(4);
    list.Delete(0);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"b", "c", "d"}));

    // Both -1 and Count (3 here) are out of range for Get and Delete, and the message carries the
    // bad index in decimal.
    for (int bad : {-1, 3}) {
        try {
            list.Get(bad);
            FAIL() << bad;
        } catch (const ListIndexError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "List index out of bounds (" + std::to_string(bad) + ")");
        }
        EXPECT_THROW(list.Delete(bad), ListIndexError);
    }
    EXPECT_THROW(list.Insert(4, "x"), ListIndexError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(LineListEditing, ManyChangesKeepTheLines) {
    LineList list;
    for (int i = 0; i < 5000; ++i) {
        list.Insert(0, "line " + std::to_string(i));
        if (list.Count() > 24) {
            list.Delete(24);
        }
    }
    ASSERT_EQ(list.Count(), 24);
    EXPECT_EQ(list.Get(0), "line 4999");
    EXPECT_EQ(list.Get(23), "line 4976");
}

class LineFileOnDisk : public testing::Test {
protected:
    WorkingFolder folder;
};

// The last line gains CRLF on save even though the text had none. Bytes above 0x7F and the
// surrounding spaces are kept.
TEST_F(LineFileOnDisk, SavesAndLoadsTheSameLines) {
    LineList list = LineList::FromText("\xC0\xC1\xC2\r\n\r\n  x  ");
    list.SaveToFile("saved.txt");
    EXPECT_EQ(folder.Read("saved.txt"), "\xC0\xC1\xC2\r\n\r\n  x  \r\n");
    // Loading into a list that already holds "old" replaces its lines rather than appending to
    // them.
    LineList loaded = LineList::FromText("old");
    loaded.LoadFromFile("saved.txt");
    EXPECT_EQ(Lines(loaded), Lines(list));
}

// Loading from a file must split exactly as FromText does, including the page-sized cases that end
// at the file's last byte.
TEST_F(LineFileOnDisk, ReadsEveryLineBreakAsTheTextDoes) {
    for (const ReadCase& readCase : kReadCases) {
        folder.Write("case.txt", readCase.bytes);
        LineList list;
        list.LoadFromFile("case.txt");
        EXPECT_EQ(Lines(list), readCase.lines) << testing::PrintToString(readCase.bytes);
    }
}

// A loaded file's lines are the list's own: copies, changes and a file replaced or removed
// meanwhile leave every list with its own lines.
TEST_F(LineFileOnDisk, LoadedLinesOutliveTheFileAndChangeOnlyTheirOwnList) {
    folder.Write("words.txt", "one\r\ntwo\r\n");
    LineList loaded;
    loaded.LoadFromFile("words.txt");
    // The copy is taken before the file is removed and rewritten. Each list is then edited
    // separately to show that neither shares lines with the other or with the file.
    LineList copy = loaded;
    std::filesystem::remove("words.txt");
    folder.Write("words.txt", "other\r\n");
    copy.Append("three");
    copy.Delete(0);
    loaded.Delete(1);
    EXPECT_EQ(Lines(loaded), (std::vector<std::string>{"one"}));
    EXPECT_EQ(Lines(copy), (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(loaded.ToText(), "one\r\n");
}

// The file changed in place after the load (truncated, written over, grown) changes nothing
// the list holds, however far into it a line lies.
TEST_F(LineFileOnDisk, LoadedLinesOutliveTheFileChangedInPlace) {
    // The 1 MiB tail puts the third line far into the file. The "half" cut is (2^20 + 10) / 2 =
    // 524293, where 10 is the length of "one\r\ntwo\r\n". That lands inside the tail.
    const std::string tail(1 << 20, 't');
    const auto truncateTo = [](std::uintmax_t size) {
        return [size] { std::filesystem::resize_file("words.txt", size); };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"truncated to 0", truncateTo(0)},
        {"truncated to half", truncateTo((tail.size() + 10) / 2)},
        {"written over", [this] { folder.Write("words.txt", "x\r\n"); }},
        {"appended to", [] { std::ofstream("words.txt", std::ios::app) << "more\r\n"; }},
    };
    for (const auto& [name, change] : changes) {
        folder.Write("words.txt", "one\r\ntwo\r\n" + tail + "\r\n");
        LineList loaded;
        loaded.LoadFromFile("words.txt");
        change();
        ASSERT_EQ(loaded.Count(), 3) << name;
        EXPECT_EQ(loaded.At(1), "two") << name;
        EXPECT_EQ(loaded.At(2), tail) << name;
    }
}

// Writing shorter content over a longer file must leave none of the old bytes. Saving an empty
// list gives an empty file.
TEST_F(LineFileOnDisk, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    folder.Write("history.txt", "one\r\ntwo\r\nthree\r\n");
    LineList::FromText("new").SaveToFile("history.txt");
    EXPECT_EQ(folder.Read("history.txt"), "new\r\n");
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"history.txt"});
    LineList().SaveToFile("history.txt");
    EXPECT_EQ(folder.Read("history.txt"), "");
}

// A backslash in the path is taken as a folder separator for both save and load.
TEST_F(LineFileOnDisk, BackslashSeparatesFolders) {
    std::filesystem::create_directory("CFiles");
    LineList::FromText("a").SaveToFile("CFiles\\history.trv");
    EXPECT_EQ(folder.Read("CFiles/history.trv"), "a\r\n");
    LineList loaded;
    loaded.LoadFromFile("CFiles\\history.trv");
    EXPECT_EQ(loaded.Get(0), "a");
}

struct FailureCase {
    const char* name;
    std::string path;
    std::string expectedText;
};

// The message joins the working directory with the path, backslashes turned into slashes, then
// adds the system error text. The list keeps "kept" after each failure.
TEST_F(LineFileOnDisk, LoadFailuresNameTheFullPathAndLeaveTheListAlone) {
    std::filesystem::create_directory("folder");
    const std::string cwd = std::filesystem::current_path().string();
    const std::vector<FailureCase> cases = {
        {"missing file", "missing.txt",
         "Cannot open file \"" + cwd + "/missing.txt\". No such file or directory"},
        {"missing folder", "nowhere\\x.txt",
         "Cannot open file \"" + cwd + "/nowhere/x.txt\". No such file or directory"},
        {"folder", "folder", "Cannot open file \"" + cwd + "/folder\". Is a directory"},
    };
    for (const FailureCase& failure : cases) {
        LineList list = LineList::FromText("kept");
        try {
            list.LoadFromFile(failure.path);
            ADD_FAILURE() << failure.name;
        } catch (const FileOpenError& error) {
            EXPECT_EQ(std::string(error.what()), failure.expectedText) << failure.name;
        }
        EXPECT_EQ(Lines(list), std::vector<std::string>{"kept"}) << failure.name;
    }
}

TEST_F(LineFileOnDisk, SaveFailuresNameTheTargetAndKeepTheOldFile) {
    std::filesystem::create_directory("folder");
    const std::string cwd = std::filesystem::current_path().string();
    const std::vector<FailureCase> cases = {
        {"missing folder", "CFiles\\history.trv",
         "Cannot create file \"" + cwd + "/CFiles/history.trv\". No such file or directory"},
        {"folder", "folder", "Cannot create file \"" + cwd + "/folder\". Is a directory"},
    };
    for (const FailureCase& failure : cases) {
        try {
            LineList::FromText("x").SaveToFile(failure.path);
            ADD_FAILURE() << failure.name;
        } catch (const FileCreateError& error) {
            EXPECT_EQ(std::string(error.what()), failure.expectedText) << failure.name;
        }
    }
    // Only the pre-made directory is left, so no failed save created any file, temporary or final.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"folder"});
}

TEST_F(LineFileOnDisk, AFailedWriteKeepsTheOldFile) {
    folder.Write("history.txt", "old\r\n");
    // A file size limit makes the write fail part way, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limits are kept so they can be put back once the save has failed.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // With a 16-byte limit, the 100 bytes plus CRLF cannot fit. SIGXFSZ is ignored so that the
    // write fails with EFBIG ("File too large") instead of the process being killed.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
        LineList::FromText(std::string(100, 'n')).SaveToFile("history.txt");
        ADD_FAILURE() << "the save reported success";
    } catch (const StreamWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Stream write error in file \"" +
                                                 folder.Path("history.txt") + "\". File too large");
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The old content survives and no other file is left behind, so the failed save neither
    // touched history.txt nor left its partial output.
    EXPECT_EQ(folder.Read("history.txt"), "old\r\n");
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"history.txt"});
}

TEST_F(LineFileOnDisk, ReadsHugeLinesAndEveryByte) {
    // A 100 MiB text with no line break must load as one line of every byte. substr(4, 4) spans
    // indexes 4 to 7 and so covers both bytes set above 0x7F.
    std::string bytes(100 * 1024 * 1024, 'x');
    bytes[5] = '\x80';
    bytes[6] = '\xFF';
    folder.Write("huge.txt", bytes);
    LineList list;
    list.LoadFromFile("huge.txt");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).size(), bytes.size());
    EXPECT_EQ(list.At(0).substr(4, 4), "x\x80\xFFx");
}

}  // namespace
}  // namespace vombra
