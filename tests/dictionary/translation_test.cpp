/*
 * Checks how the translation helpers pick catalogue languages, fall back to the source text,
 * format strings and find the catalogue folder. MessageLanguages takes the message locale and the
 * LANGUAGE value as arguments, so each case runs without changing the process environment.
 */
#include "dictionary/translation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vombra {
namespace {

struct Choice {
    const char* name;
    const char* messagesLocale;
    const char* languageVariable;
    std::vector<std::string> languages;
};

class MessageLanguagesOf : public testing::TestWithParam<Choice> {};

// As gettext chooses its catalogue: LANGUAGE before the locale, except under C.
TEST_P(MessageLanguagesOf, Locale) {
    EXPECT_EQ(MessageLanguages(GetParam().messagesLocale, GetParam().languageVariable),
              GetParam().languages);
}

// A codeset or @modifier is dropped and the bare language follows, so "ru_RU.UTF-8" gives
// {"ru_RU", "ru"}. LANGUAGE entries expand the same way and empty ones are skipped, and the locale
// itself is not added: "de:bg_BG:ru" gives de, bg_BG, bg, ru. C.UTF-8 counts as C only when
// LANGUAGE is empty, giving {"C"}. An empty locale gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Choices, MessageLanguagesOf,
    testing::Values(Choice{"locale", "ru_RU.UTF-8", "", {"ru_RU", "ru"}},
                    Choice{"modifier", "uk_UA.UTF-8@euro", "", {"uk_UA", "uk"}},
                    Choice{"language_alone", "bg", "", {"bg"}},
                    Choice{
                        "language_list", "de_DE.UTF-8", "de:bg_BG:ru", {"de", "bg_BG", "bg", "ru"}},
                    Choice{"empty_list_entries", "de_DE.UTF-8", "::ru:", {"ru"}},
                    Choice{"c_ignores_language", "C", "ru", {}},
                    Choice{"posix_ignores_language", "POSIX", "ru", {}},
                    Choice{"c_utf8_is_not_c", "C.UTF-8", "ru", {"ru"}},
                    Choice{"c_utf8_alone", "C.UTF-8", "", {"C"}},
                    Choice{"no_locale", "", "ru", {}}),
    [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

TEST(Translate, KeepsTheTextWhenNoCatalogueIsInUse) {
    const char* text = "List index out of bounds (%d)";
    EXPECT_EQ(Translate(text), text);
    // With no catalogue, the count chooses the form: 1 gives the singular and 2 the plural.
    EXPECT_STREQ(TranslatePlural("%d headword", "%d headwords", 1), "%d headword");
    EXPECT_STREQ(TranslatePlural("%d headword", "%d headwords", 2), "%d headwords");
}

// A 5000-character result checks that formatting is not cut to a fixed buffer. The empty case must
// give an empty string, not fail.
TEST(FormatText, FillsTheFormatWhateverItsLength) {
    EXPECT_EQ(FormatText("List index out of bounds (%d)", -1), "List index out of bounds (-1)");
    EXPECT_EQ(FormatText("%s", std::string(5000, 'a').c_str()), std::string(5000, 'a'));
    EXPECT_EQ(FormatText("%s", ""), "");
}

// The relative part is joined to the program's folder without normalising, so the ".." segments
// stay in the result.
TEST(CatalogueFolderBeside, TakesTheProgramsFolder) {
    EXPECT_EQ(CatalogueFolderBeside("/usr/libexec/vombra/Vombra", "../../share/locale"),
              "/usr/libexec/vombra/../../share/locale");
    EXPECT_EQ(CatalogueFolderBeside("bin/vombra-mkdict", "../share/locale"), "bin/../share/locale");
    // Found on PATH: the running program's own folder.
    const std::string own = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(CatalogueFolderBeside("vombra-mkdict", "../share/locale"), own + "/../share/locale");
}

}  // namespace
}  // namespace vombra
