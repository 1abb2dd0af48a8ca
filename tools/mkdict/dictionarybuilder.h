#pragma once

#include <string>

#include "dictionary/linelist.h"
#include "tools/mkdict/thesaurus.h"

namespace vombra {

struct DictionaryStatistics {
    int headwords = 0;
    int mergedEntries = 0;        // thesaurus entries added to an earlier one of the same headword
    int transliteratedWords = 0;  // headwords, labels and words changed to fit the code page
    int droppedHeadwords = 0;     // empty, or not writable in the code page as themselves
};

struct BuiltDictionary {
    LineList headwords;
    LineList entries;
    DictionaryStatistics statistics;
};

// Turns a thesaurus into the two parallel line lists of a dictionary.
// - A headword is stored in the code page and upper-cased with AnsiUpperCase, so FindHeadword
//   finds it by any case of its beginning: "café" is stored as "CAFE".
// - Entries whose headwords are stored alike are merged into one, in the thesaurus' order;
//   a meaning line that the entry already holds is not repeated.
// - Headwords are sorted with ICU's collation for the locale ("ru", "en_US"; "" for the root
//   collation), ties by their bytes.
// - A headword that stays outside the code page after transliteration, or that holds '<' or
//   '&' (an entry starts with the headword's raw bytes, which HTML would not show as they
//   are), is dropped with its entry.
BuiltDictionary BuildDictionary(Thesaurus thesaurus, const std::string& locale);

// Whether ICU knows the locale or a language it falls back to: "ru_RU", "en", "" (the root
// collation) yes; "klingon" no.
bool HasCollation(const std::string& locale);

}  // namespace vombra
