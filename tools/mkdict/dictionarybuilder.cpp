/*
 * Turns thesaurus entries into a sorted, merged dictionary in two passes. First, EntryMerger takes
 * each entry, fits its headword to the code page, upper-cases it and joins it to any earlier entry
 * stored alike. Then DictionaryOrder sorts the merged entries with ICU collation, and
 * EntryComposer turns each one into its entry line. All merging must finish before sorting starts.
 * One CodePageFitter is shared by the merger and the composer, and both add to the same
 * DictionaryStatistics.
 */
#include "tools/mkdict/dictionarybuilder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>

#include "dictionary/codepage.h"
#include "dictionary/errors.h"
#include "tools/mkdict/codepagefitter.h"
#include "tools/mkdict/entryhtml.h"

namespace vombra {

namespace {

struct MergedEntry {
    std::string headword;
    std::vector<MeaningGroup> meanings;
};

class EntryMerger {
public:
    // Keeps references only, so the fitter and the statistics must outlive the merger.
    EntryMerger(CodePageFitter& fitter, DictionaryStatistics& statistics)
        : fitter_(fitter)
        , statistics_(statistics) {}

    void Add(ThesaurusEntry&& entry) {
        std::u16string headword = entry.headword;
        // Transliterates a copy, and counts the change only once the headword is known to be kept,
        // so a dropped headword is counted only as dropped.
        const bool transliterated = fitter_.Transliterate(headword);
        if (!IsWritableHeadword(headword)) {
            ++statistics_.droppedHeadwords;
            return;
        }
        if (transliterated) {
            ++statistics_.transliteratedWords;
        }
        std::string stored = Utf16ToAnsi(headword);
        // Upper-casing after conversion makes spellings meet: "Café" and "cafe" both become "CAFE"
        // and merge into one entry.
        AnsiUpperCase(stored);
        // Maps the stored headword to the index it gets if it is new; isNew is true only the first
        // time that headword appears.
        const auto [found, isNew] = indexOf_.try_emplace(stored, entries_.size());
        if (isNew) {
            entries_.push_back(MergedEntry{std::move(stored), std::move(entry.meanings)});
            return;
        }
        ++statistics_.mergedEntries;
        std::vector<MeaningGroup>& meanings = entries_[found->second].meanings;
        for (MeaningGroup& meaning : entry.meanings) {
            // A linear search with MeaningGroup's equality keeps the first occurrence of each
            // meaning, in thesaurus order.
            if (std::find(meanings.begin(), meanings.end(), meaning) == meanings.end()) {
                meanings.push_back(std::move(meaning));
            }
        }
    }

    std::vector<MergedEntry>& Entries() { return entries_; }

private:
    bool IsWritableHeadword(std::u16string_view headword) const {
        return !headword.empty() && fitter_.Holds(headword) &&
               headword.find_first_of(u"<&") == std::u16string_view::npos;
    }

    CodePageFitter& fitter_;
    DictionaryStatistics& statistics_;
    std::vector<MergedEntry> entries_;
    std::unordered_map<std::string, std::size_t> indexOf_;
};

// Throws CollationMissingError instead of returning null when ICU cannot make a collator.
std::unique_ptr<icu::Collator> CollatorFor(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status) || !collator) {
        throw CollationMissingError(locale);
    }
    return collator;
}

std::string SortKey(const icu::Collator& collator, std::string_view headword) {
    const std::u16string text = AnsiToUtf16(headword);
    const icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
    // Starts with 64 bytes. getSortKey returns the full length it needs, NUL included; if that is
    // larger, say 90, the key is grown to 90 and the loop runs again, and the second call fits.
    std::string key(64, '\0');
    for (;;) {
        const int32_t length = collator.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                                   static_cast<int32_t>(key.size()));
        if (static_cast<std::size_t>(length) <= key.size()) {
            key.resize(static_cast<std::size_t>(length));
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

// Indices of the entries in the locale's dictionary order.
std::vector<std::size_t> DictionaryOrder(const std::vector<MergedEntry>& entries,
                                         const std::string& locale) {
    const std::unique_ptr<icu::Collator> collator = CollatorFor(locale);
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const MergedEntry& entry : entries) {
        keys.push_back(SortKey(*collator, entry.headword));
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Ties go to the headword's bytes, so headwords that collate as equal still get a fixed order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Sort keys end with a NUL byte; std::string compares them as unsigned bytes.
        if (const int byKey = keys[a].compare(keys[b]); byKey != 0) {
            return byKey < 0;
        }
        return entries[a].headword < entries[b].headword;
    });
    return order;
}

}  // namespace

bool HasCollation(const std::string& locale) {
    // The empty locale stands for the root collation and needs no lookup.
    if (locale.empty()) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    // When ICU falls back all the way to root, the valid locale's name is empty, so the result is
    // false. CollatorFor can still throw here.
    const icu::Locale known = CollatorFor(locale)->getLocale(ULOC_VALID_LOCALE, status);
    return U_SUCCESS(status) && !std::string_view(known.getName()).empty();
}

BuiltDictionary BuildDictionary(Thesaurus thesaurus, const std::string& locale) {
    BuiltDictionary dictionary;
    DictionaryStatistics& statistics = dictionary.statistics;
    CodePageFitter fitter;
    EntryMerger merger(fitter, statistics);
    for (ThesaurusEntry& entry : thesaurus.entries) {
        merger.Add(std::move(entry));
    }
    // The moved-from entries are released as soon as merging is done.
    thesaurus.entries.clear();
    std::vector<MergedEntry>& entries = merger.Entries();
    EntryComposer composer(fitter);
    // Each composed entry and its headword are appended in the same step, so line i of both lists
    // belongs to one headword.
    for (const std::size_t index : DictionaryOrder(entries, locale)) {
        MergedEntry& entry = entries[index];
        dictionary.entries.Append(composer.Compose(entry.headword, entry.meanings));
        dictionary.headwords.Append(std::move(entry.headword));
        // Frees the meanings of each entry once it is composed, which keeps peak memory lower.
        entry.meanings.clear();
    }
    statistics.headwords = dictionary.headwords.Count();
    statistics.transliteratedWords += composer.TransliteratedWords();
    return dictionary;
}

}  // namespace vombra
