#include "tools/mkdict/mkdict.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>

#include <unicode/locid.h>

#include "dictionary/language.h"

#include "tools/mkdict/dictionarywriter.h"

namespace vombra {

namespace {

std::string Counted(std::uintmax_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace

LocaleError::LocaleError(const std::string& locale)
    : Error("Unknown locale \"" + locale + "\"") {}

const char* LocaleError::ClassName() const {
    return "LocaleError";
}

ConversionSummary ConvertThesaurus(const ConversionOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    if (!HasCollation(options.locale)) {
        throw LocaleError(options.locale);
    }
    const std::string locale =
        options.locale.empty() ? LocaleOfThesaurusFile(options.thesaurusPath) : options.locale;
    ConversionSummary summary;
    const BuiltDictionary dictionary =
        BuildDictionary(ReadThesaurus(options.thesaurusPath), locale);
    summary.statistics = dictionary.statistics;
    summary.bytesWritten =
        WriteDictionaryPair(options.outputFolder, dictionary.headwords, dictionary.entries);
    WriteDictionaryLanguage(options.outputFolder, LanguageTagOf(locale));
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

std::string LocaleOfThesaurusFile(std::string_view path) {
    static const std::regex kMythesName("th_([a-z]{2,3}(_[A-Z]{2})?)([_.].*)?");
    const std::string name = std::filesystem::path(path).filename().string();
    std::smatch match;
    return std::regex_match(name, match, kMythesName) ? match[1].str() : std::string();
}

std::string LanguageTagOf(const std::string& locale) {
    const icu::Locale parsed(locale.c_str());
    std::string tag = parsed.getLanguage();
    if (!tag.empty() && *parsed.getCountry() != '\0') {
        tag = tag + '_' + parsed.getCountry();
    }
    return IsLanguageTag(tag) ? tag : std::string();
}

std::string SummaryLine(const ConversionSummary& summary) {
    const DictionaryStatistics& statistics = summary.statistics;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", summary.seconds);
    return Counted(statistics.headwords, "headword", "headwords") + ", " +
           Counted(statistics.mergedEntries, "entry merged", "entries merged") + ", " +
           Counted(statistics.transliteratedWords, "word transliterated", "words transliterated") +
           ", " + Counted(statistics.droppedHeadwords, "headword dropped", "headwords dropped") +
           ", " + Counted(summary.bytesWritten, "byte", "bytes") + " written in " + seconds;
}

}  // namespace vombra
