/*
 * Checks that ReadDictionaryLanguage returns a record's text only when it is a single plain tag
 * such as ru_RU, with an optional LF or CRLF after it. Any other content reads as an empty string,
 * and so does a missing path or a directory. Each record is written into a fresh scratch folder
 * and read back by its full path.
 */
#include "dictionary/language.h"

#include <gtest/gtest.h>

#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

struct Record {
    const char* name;
    std::string bytes;
    std::string tag;  // what is read; empty: no language
};

class LanguageRecord : public testing::TestWithParam<Record> {};

TEST_P(LanguageRecord, IsReadOnlyWhenItIsAPlainTag) {
    const ScratchFolder folder;
    folder.Write("Synonyms.lang", GetParam().bytes);
    EXPECT_EQ(ReadDictionaryLanguage(folder.Path("Synonyms.lang")), GetParam().tag);
}

// Sixteen characters is the longest tag accepted, so the 17-character record reads as empty.
// Anything after the one line break makes the whole record read as empty rather than being cut
// off, even a second empty line.
INSTANTIATE_TEST_SUITE_P(
    Records, LanguageRecord,
    testing::Values(
        Record{"language_and_region", "ru_RU\n", "ru_RU"}, Record{"language_alone", "bg\n", "bg"},
        Record{"without_line_break", "en_US", "en_US"}, Record{"crlf", "uk_UA\r\n", "uk_UA"},
        Record{"longest", std::string(16, 'a') + "\n", std::string(16, 'a')},
        Record{"too_long", std::string(17, 'a') + "\n", ""}, Record{"empty", "", ""},
        Record{"line_break_alone", "\n", ""}, Record{"two_line_breaks", "ru\n\n", ""},
        Record{"two_lines", "ru\nen\n", ""}, Record{"hyphen", "ru-RU\n", ""},
        Record{"path", "../ru\n", ""}, Record{"leading_underscore", "_ru\n", ""},
        Record{"space", " ru\n", ""}, Record{"digit", "ru1\n", ""},
        Record{"nul", std::string("ru\0\n", 4), ""}, Record{"not_ascii", "\xD1\x80\xD1\x83\n", ""}),
    [](const testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

// The first call sees no file at all. The same name is then made a directory, which must also read
// as empty and not throw.
TEST(LanguageRecord, IsNothingWhenMissingOrNotAFile) {
    const ScratchFolder folder;
    EXPECT_EQ(ReadDictionaryLanguage(folder.Path("Synonyms.lang")), "");
    std::filesystem::create_directory(folder.Path("Synonyms.lang"));
    EXPECT_EQ(ReadDictionaryLanguage(folder.Path("Synonyms.lang")), "");
}

}  // namespace
}  // namespace vombra
