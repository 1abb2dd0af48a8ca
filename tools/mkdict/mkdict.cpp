/*
 * Converts a MyThes thesaurus into the program's dictionary files and reports on the run.
 * ConvertThesaurus checks the requested locale and takes one from the file name when none is
 * given. It then reads and builds the dictionary, writes the file pair and then the language
 * record, and times the whole run. SummaryLine formats the resulting statistics, picking the
 * plural form for each number.
 */
#include "tools/mkdict/mkdict.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>

#include <unicode/locid.h>

#include "dictionary/language.h"
#include "dictionary/translation.h"

#include "tools/mkdict/dictionarywriter.h"

namespace vombra {

namespace {

// A count with its noun, in the form that the language gives that number: "1 headword".
std::string Counted(std::uintmax_t count, const char* (*form)(unsigned long)) {
    // The form is chosen from the count cast to unsigned long, while %ju prints the full uintmax_t
    // value.
    return FormatText(form(static_cast<unsigned long>(count)), count);
}

}  // namespace

LocaleError::LocaleError(const std::string& locale)
    : Error(FormatText(Translate("Unknown locale \"%s\""), locale.c_str())) {}

const char* LocaleError::ClassName() const {
    return "LocaleError";
}

ConversionSummary ConvertThesaurus(const ConversionOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    // Only the locale the caller named is checked here; one taken from the file name below is
    // passed on without this check.
    if (!HasCollation(options.locale)) {
        throw LocaleError(options.locale);
    }
    const std::string locale =
        options.locale.empty() ? LocaleOfThesaurusFile(options.thesaurusPath) : options.locale;
    ConversionSummary summary;
    // Reading and building finish before anything is written, so a failure in either leaves the
    // output folder untouched.
    const BuiltDictionary dictionary =
        BuildDictionary(ReadThesaurus(options.thesaurusPath), locale);
    summary.statistics = dictionary.statistics;
    summary.bytesWritten =
        WriteDictionaryPair(options.outputFolder, dictionary.headwords, dictionary.entries);
    // This is written after the pair. LanguageTagOf gives an empty tag for the root locale or for
    // a tag that IsLanguageTag rejects.
    WriteDictionaryLanguage(options.outputFolder, LanguageTagOf(locale));
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

std::string LocaleOfThesaurusFile(std::string_view path) {
    // The whole file name must match: "th_ru_ru.dat" gives "ru", because the lowercase "_ru" fails
    // the region group and falls into the trailing one.
    static const std::regex kMythesName("th_([a-z]{2,3}(_[A-Z]{2})?)([_.].*)?");
    const std::string name = std::filesystem::path(path).filename().string();
    std::smatch match;
    return std::regex_match(name, match, kMythesName) ? match[1].str() : std::string();
}

std::string LanguageTagOf(const std::string& locale) {
    const icu::Locale parsed(locale.c_str());
    std::string tag = parsed.getLanguage();
    // The script is skipped, and a region is joined only to a known language, so "sr_Latn_RS"
    // becomes "sr_RS".
    if (!tag.empty() && *parsed.getCountry() != '\0') {
        tag = tag + '_' + parsed.getCountry();
    }
    return IsLanguageTag(tag) ? tag : std::string();
}

std::string SummaryLine(const ConversionSummary& summary) {
    const DictionaryStatistics& statistics = summary.statistics;
    // Each form is its own call, so that the catalogue's tools find the texts.
    return FormatText(
        Translate("%s, %s, %s, %s, %s written in %.2f s"),
        Counted(statistics.headwords,
                [](unsigned long n) { return TranslatePlural("%ju headword", "%ju headwords", n); })
            .c_str(),
        Counted(statistics.mergedEntries,
                [](unsigned long n) {
                    return TranslatePlural("%ju entry merged", "%ju entries merged", n);
                })
            .c_str(),
        Counted(statistics.transliteratedWords,
                [](unsigned long n) {
                    return TranslatePlural("%ju word transliterated", "%ju words transliterated",
                                           n);
                })
            .c_str(),
        Counted(statistics.droppedHeadwords,
                [](unsigned long n) {
                    return TranslatePlural("%ju headword dropped", "%ju headwords dropped", n);
                })
            .c_str(),
        Counted(summary.bytesWritten,
                [](unsigned long n) { return TranslatePlural("%ju byte", "%ju bytes", n); })
            .c_str(),
        summary.seconds);
}

}  // namespace vombra
