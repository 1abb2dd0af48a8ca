/*
 * Tests of IndexedLineFile, which reads a file's lines by index from a line index built in steps
 * through IndexMore. Its lines are compared with LineList::FromText of the same bytes at steps of
 * 1, 2, 3 and kIndexBlockBytes. The cases cover each kind of line break and NUL bytes. Other tests
 * cover lines longer than a step, errors on opening, an object with no file, and a file changed on
 * the disk after opening.
 */
#include "dictionary/indexedlinefile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/errors.h"
#include "dictionary/linelist.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

struct TextCase {
    const char* name;
    std::string bytes;
};

// Every line, read whole and cut short, equals LineList's of the same text, whatever the steps
// in which the index was made; the line after the last is out of bounds.
void ExpectSameLinesAsLineList(const std::string& bytes, std::size_t step) {
    WorkingFolder folder;
    folder.Write("lines.txt", bytes);
    IndexedLineFile file = IndexedLineFile::Open("lines.txt");
    // IndexMore is called until it returns false, so the whole file is indexed before Count() is
    // checked.
    while (file.IndexMore(step)) {
    }
    const LineList expected = LineList::FromText(bytes);
    ASSERT_EQ(file.Count(), expected.Count());
    for (int index = 0; index < expected.Count(); ++index) {
        EXPECT_EQ(file.Read(index), std::string(expected.At(index))) << "line " << index;
        // Read with a length gives at most that many leading bytes of the line, here two.
        EXPECT_EQ(file.Read(index, 2), std::string(expected.At(index).substr(0, 2)))
            << "line " << index;
    }
    // A read one past the last line must throw ListIndexError, whose text names the index.
    try {
        file.Read(expected.Count());
        ADD_FAILURE() << "no error past the last line";
    } catch (const ListIndexError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "List index out of bounds (" + std::to_string(expected.Count()) + ")");
    }
    // Opening, indexing and reading an unchanged file must not make Changed() report true.
    EXPECT_FALSE(file.Changed());
}

class IndexedLineFileReading : public testing::TestWithParam<TextCase> {};

TEST_P(IndexedLineFileReading, GivesTheLinesOfLineListInWhateverStepsItIndexes) {
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, IndexedLineFile::kIndexBlockBytes}) {
        SCOPED_TRACE("step " + std::to_string(step));
        ExpectSameLinesAsLineList(GetParam().bytes, step);
    }
}

// The cases with NUL bytes give an explicit length, since a C string literal would otherwise end
// at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexedLineFileReading,
    testing::Values(TextCase{"empty", ""}, TextCase{"one line, no break", "abc"},
                    TextCase{"CR LF", "a\r\nb\r\n"}, TextCase{"lone LF", "a\nb"},
                    TextCase{"lone CR", "a\rb\r"}, TextCase{"LF CR", "a\n\rb"},
                    TextCase{"empty lines", "\r\n\r\n\n\r\r"},
                    TextCase{"NUL in a line", std::string("a\rb\n\nc\0d\r\ne", 12)},
                    TextCase{"NUL after a break", std::string("a\r\n\0b\r\n", 7)},
                    TextCase{"NUL first", std::string("\0a\r\n", 4)},
                    TextCase{"Windows-1251", "\xC0\xC1\xC2<div>\xE0</div>\r\n\xC3\r\n"}),
    [](const testing::TestParamInfo<TextCase>& info) {
        // A test name may hold only letters, digits and underscores, so every other character of a
        // case name becomes '_'.
        std::string name = info.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Lines longer than a step of the index, and breaks split between two steps.
TEST(IndexedLineFile, LinesAcrossIndexStepsAreWhole) {
    // The long line is 2 × kIndexBlockBytes + 5 bytes, so it spans more than two steps.
    const std::string longLine(IndexedLineFile::kIndexBlockBytes * 2 + 5, 'x');
    std::string bytes = "first\r\n" + longLine + "\r\nlast\r";
    // A CR LF whose LF begins the second step.
    bytes += std::string(IndexedLineFile::kIndexBlockBytes -
                             bytes.size() % IndexedLineFile::kIndexBlockBytes - 1,
                         'y') +
             "\r\nz";
    // The y padding brings the length to one byte short of a multiple of kIndexBlockBytes. The CR
    // then ends one step and its LF starts the next, and the pair must still count as one break.
    ExpectSameLinesAsLineList(bytes, IndexedLineFile::kIndexBlockBytes);
}

// Both errors carry the absolute path and the system's message, as LineList's loading does.
TEST(IndexedLineFile, OpeningFailsAsLoadingALineListDoes) {
    WorkingFolder folder;
    std::filesystem::create_directory("folder");
    const std::string cwd = std::filesystem::current_path().string();
    for (const auto& [path, text] : std::vector<std::pair<std::string, std::string>>{
             {"missing.txt",
              "Cannot open file \"" + cwd + "/missing.txt\". No such file or directory"},
             {"folder", "Cannot open file \"" + cwd + "/folder\". Is a directory"}}) {
        try {
            IndexedLineFile::Open(path);
            ADD_FAILURE() << path;
        } catch (const FileOpenError& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    }
}

// A default-constructed IndexedLineFile has no lines: Count() is 0 and Read(0) throws.
TEST(IndexedLineFile, WithoutAFileHasNoLinesAndNeverChanges) {
    IndexedLineFile none;
    EXPECT_EQ(none.Count(), 0);
    EXPECT_FALSE(none.Changed());
    EXPECT_THROW(none.Read(0), ListIndexError);
}

// The file changed on the disk after it was opened, before and after its index was made: a
// read never gives another line's bytes. A file changed in place gives nothing; a file replaced
// by a rename leaves the open one whole, which still gives its own lines.
TEST(IndexedLineFile, AFileChangedOnTheDiskNeverGivesAnotherLine) {
    const std::string tail(IndexedLineFile::kIndexBlockBytes * 2, 't');
    const std::string text = "one\r\ntwo\r\n" + tail + "\r\nfour\r\n";
    const auto writeInPlace = [](std::ios::openmode mode, const std::string& bytes) {
        std::ofstream("lines.txt", std::ios::binary | mode) << bytes;
    };
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool openFileKept;
    };
    const std::vector<Change> changes = {
        {"truncated to 0", [] { std::filesystem::resize_file("lines.txt", 0); }, false},
        {"truncated to half", [&] { std::filesystem::resize_file("lines.txt", text.size() / 2); },
         false},
        {"copied over", [&] { writeInPlace(std::ios::trunc, "two\r\none\r\n"); }, false},
        {"appended to", [&] { writeInPlace(std::ios::app, "five\r\n"); }, false},
        {"replaced by a rename",
         [] {
             std::ofstream("lines.new", std::ios::binary) << "two\r\none\r\n";
             std::filesystem::rename("lines.new", "lines.txt");
         },
         true},
    };
    for (const bool indexedFirst : {false, true}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + (indexedFirst ? ", indexed first" : ""));
            WorkingFolder folder;
            folder.Write("lines.txt", text);
            IndexedLineFile file = IndexedLineFile::Open("lines.txt");
            ASSERT_EQ(file.Read(0), "one");
            if (indexedFirst) {
                ASSERT_EQ(file.Count(), 4);
            }
            change.apply();
            EXPECT_TRUE(file.Changed());
            for (int index = 0; index < 4; ++index) {
                const std::optional<std::string> line = file.Read(index);
                if (change.openFileKept) {
                    EXPECT_EQ(line, std::string(LineList::FromText(text).At(index)));
                } else {
                    EXPECT_EQ(line, std::nullopt) << "line " << index;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vombra
