// The dictionary forms of words handed over, against the dictionaries that the build makes and
// Debian's Hunspell dictionaries.
#include "lookup/wordforms.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "dictionary/language.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

std::string Ansi(const std::string& utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    return Utf16ToAnsi(std::u16string_view(text.getBuffer(), text.length()));
}

// UTF-8 text in another encoding, as ICU names it.
std::string Encoded(const std::string& utf8, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::string bytes(256, '\0');
    const int32_t length = ucnv_convert(encoding, "UTF-8", bytes.data(), 256, utf8.data(),
                                        static_cast<int32_t>(utf8.size()), &status);
    EXPECT_FALSE(U_FAILURE(status)) << encoding;
    bytes.resize(static_cast<std::size_t>(std::max(0, length)));
    return bytes;
}

// A dictionary of the build (build/dictionaries/<code>) with the word forms of the language
// it records; each is loaded once.
struct BuiltDictionary {
    LineList headwords;
    std::string language;
    std::unique_ptr<WordForms> forms;
};

BuiltDictionary& Built(const std::string& code) {
    static std::map<std::string, BuiltDictionary> dictionaries;
    BuiltDictionary& dictionary = dictionaries[code];
    if (dictionary.headwords.Count() == 0) {
        const std::string folder = std::string(VOMBRA_DICTIONARIES_FOLDER) + "/" + code + "/";
        dictionary.headwords.LoadFromFile(folder + "Synonyms.ogl");
        dictionary.language = ReadDictionaryLanguage(folder + "Synonyms.lang");
        dictionary.forms = WordForms::Load(dictionary.language);
    }
    return dictionary;
}

struct Form {
    const char* code;
    const char* text;      // UTF-8, as handed over
    const char* headword;  // UTF-8, the headword it finds; empty: none
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.code << " " << form.text << " -> " << form.headword;
}

std::string Found(const LineList& headwords, const std::string& text) {
    const int row = FindHeadword(headwords, text);
    return row >= 0 ? headwords.Get(row) : std::string();
}

// No headword begins with the form itself: the first of its stems that one begins with is
// looked up, or, when there is none, the form as it is, which finds nothing. The dictionaries
// hold no ЯБЛОКО, ЯБЛУКО or ЯБЪЛКА, and Hunspell gives "children" no other stem.
class InflectedForm : public testing::TestWithParam<Form> {};

TEST_P(InflectedForm, FindsItsHeadwordByItsStem) {
    BuiltDictionary& dictionary = Built(GetParam().code);
    ASSERT_TRUE(dictionary.forms) << "no word forms for \"" << dictionary.language << "\"";
    const std::string text = Ansi(GetParam().text);
    ASSERT_EQ(Found(dictionary.headwords, text), "") << "the form itself is found";
    const std::string lookedUp =
        HandOverText(dictionary.headwords, text, [&] { return dictionary.forms.get(); });
    EXPECT_EQ(Found(dictionary.headwords, lookedUp), Ansi(GetParam().headword));
    if (*GetParam().headword == '\0') {
        EXPECT_EQ(lookedUp, text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, InflectedForm,
    testing::Values(Form{"ru", "бежал", "БЕЖАТЬ"}, Form{"ru", "собаки", "СОБАКА"},
                    Form{"ru", "красивыми", "КРАСИВЫЙ"}, Form{"ru", "машинами", "МАШИНА"},
                    Form{"ru", "Домами", "ДОМ"}, Form{"ru", "ПИСАЛА", "ПИСАТЬ"},
                    Form{"ru", "  бежал ", "БЕЖАТЬ"}, Form{"ru", "яблоками", ""},
                    Form{"en", "stronger", "STRONG"}, Form{"en", "happier", "HAPPY"},
                    Form{"en", "Studies", "STUDY"}, Form{"en", "children", ""},
                    Form{"uk", "собаками", "СОБАКА"}, Form{"uk", "писала", "ПИСАТИ"},
                    Form{"uk", "красивими", "КРАСИВИЙ"}, Form{"uk", "бігла", "БІГТИ"},
                    Form{"uk", "яблуками", ""}, Form{"bg", "кучета", "КУЧЕ"},
                    Form{"bg", "красивите", "КРАСИВ"}, Form{"bg", "книгите", "КНИГА"},
                    Form{"bg", "градове", "ГРАД"}, Form{"bg", "ябълките", ""}));

// A text that a headword begins with is looked up as it is, without asking Hunspell, even
// where its stem would find another headword (CAT for "cats", ХУБАВ for "хубави").
class FormFoundAsItIs : public testing::TestWithParam<Form> {};

TEST_P(FormFoundAsItIs, IsLookedUpWithoutItsStem) {
    BuiltDictionary& dictionary = Built(GetParam().code);
    const std::string text = Ansi(GetParam().text);
    bool asked = false;
    const std::string lookedUp = HandOverText(dictionary.headwords, text, [&] {
        asked = true;
        return dictionary.forms.get();
    });
    EXPECT_EQ(lookedUp, text);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Found(dictionary.headwords, lookedUp), Ansi(GetParam().headword));
}

INSTANTIATE_TEST_SUITE_P(Languages, FormFoundAsItIs,
                         testing::Values(Form{"en", "cats", "CATSKILL MOUNTAINS"},
                                         Form{"en", "ran", "RANA"}, Form{"ru", "собак", "СОБАКА"},
                                         Form{"bg", "хубави", "ХУБАВИЦА"},
                                         Form{"uk", "собака", "СОБАКА"}));

TEST(HandOverText, KeepsTheTextWithoutWordForms) {
    BuiltDictionary& dictionary = Built("ru");
    EXPECT_EQ(HandOverText(dictionary.headwords, Ansi("собаки"), [] { return nullptr; }),
              Ansi("собаки"));
    EXPECT_EQ(HandOverText(dictionary.headwords, Ansi("собаки и кошки"),
                           [&] { return dictionary.forms.get(); }),
              Ansi("собаки и кошки"));
}

// Each bundled dictionary records its language, and Hunspell has a dictionary for it.
TEST(WordForms, AreFoundForEveryBundledDictionary) {
    for (const char* code : {"ru", "uk", "bg", "en"}) {
        EXPECT_TRUE(IsLanguageTag(Built(code).language)) << code;
        EXPECT_TRUE(Built(code).forms) << code;
    }
}

TEST(WordForms, AreNoneWithoutAHunspellDictionaryOrAPlainTag) {
    const ScratchFolder empty;
    EXPECT_FALSE(WordForms::Load("ru_RU", empty.Path()));
    EXPECT_FALSE(WordForms::Load("ru_RU", empty.Path("missing")));
    for (const char* tag : {"", "xx_YY", "ru-RU", "../hunspell/ru_RU", "ru_RU.aff"}) {
        EXPECT_FALSE(WordForms::Load(tag)) << tag;
    }
    // The language alone, or another region of it, finds the language's dictionary.
    for (const char* tag : {"ru", "en", "uk_RU", "bg_BG"}) {
        EXPECT_TRUE(WordForms::Load(tag)) << tag;
    }
}

// Hunspell dictionaries come in their own encodings: the word and the stem are converted
// between it and the code page.
TEST(WordForms, ConvertsBetweenTheCodePageAndTheDictionarysEncoding) {
    // Hunspell's names, and ICU's for the same encodings.
    for (const auto& [encoding, icuName] :
         {std::pair{"UTF-8", "UTF-8"}, std::pair{"KOI8-R", "KOI8-R"},
          std::pair{"microsoft-cp1251", "windows-1251"}}) {
        const ScratchFolder folder;
        const auto encode = [icuName](const char* utf8) { return Encoded(utf8, icuName); };
        folder.Write("xx_XX.aff", "SET " + std::string(encoding) + "\nSFX A Y 1\nSFX A " +
                                      encode("о") + " " + encode("ами") + " " + encode("о") + "\n");
        folder.Write("xx_XX.dic", "1\n" + encode("яблоко") + "/A\n");
        const std::unique_ptr<WordForms> forms = WordForms::Load("xx_XX", folder.Path());
        ASSERT_TRUE(forms) << encoding;
        EXPECT_EQ(forms->Stems(Ansi("яблоками")), std::vector<std::string>{Ansi("яблоко")})
            << encoding;
        EXPECT_EQ(forms->Stems(Ansi("грушами")), std::vector<std::string>{}) << encoding;
    }
}

}  // namespace
}  // namespace vombra
