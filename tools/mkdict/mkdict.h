#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/mkdict/dictionarybuilder.h"

namespace vombra {

// "Unknown locale "%s"": a locale that was asked for and that ICU does not know.
class LocaleError : public Error {
public:
    explicit LocaleError(const std::string& locale);
    const char* ClassName() const override;
};

struct ConversionOptions {
    std::string thesaurusPath;
    std::string outputFolder;
    std::string locale;  // empty: taken from the thesaurus' file name
};

struct ConversionSummary {
    DictionaryStatistics statistics;
    std::uintmax_t bytesWritten = 0;
    double seconds = 0;
};

// Reads the thesaurus, builds the dictionary and writes its pair of files into the output
// folder, with the record of its language beside them (none for the root collation). Any failure
// raises its Error before a file of the pair is replaced; a locale that only the file name declares
// falls back to the root collation when ICU does not know it.
ConversionSummary ConvertThesaurus(const ConversionOptions& options);

// The locale that a MyThes file name declares: "th_ru_RU_v2.dat" -> "ru_RU",
// "/x/th_en_US_v2.dat" -> "en_US"; "" (the root collation) when it declares none.
std::string LocaleOfThesaurusFile(std::string_view path);

// The language tag recorded beside the dictionary for a locale: its language and region as
// ICU reads them, "ru" -> "ru", "en-US" -> "en_US", "sr_Latn_RS" -> "sr_RS"; "" for the root.
std::string LanguageTagOf(const std::string& locale);

// "11023 headwords, 1 entry merged, 0 words transliterated, 0 headwords dropped,
// 6032717 bytes written in 0.41 s"
std::string SummaryLine(const ConversionSummary& summary);

}  // namespace vombra
