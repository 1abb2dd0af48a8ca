/*
 * Finds headwords by prefix, trims text for lookup and opens the dictionary's two files.
 */
#include "dictionary/headwords.h"

#include <string>

#include "dictionary/codepage.h"

namespace vombra {

int FindHeadword(const LineList& headwords, std::string_view text) {
    std::string prefix(TrimText(text));
    if (prefix.empty()) {
        return -1;
    }
    // The probe is upper-cased but the headwords are not, so only headwords stored in upper case
    // can match.
    AnsiUpperCase(prefix);
    const int count = headwords.Count();
    for (int row = 0; row < count; ++row) {
        if (headwords.At(row).starts_with(prefix)) {
            return row;
        }
    }
    return -1;
}

std::optional<std::string_view> LookupText(std::string_view text) {
    const std::string_view trimmed = TrimText(text);
    if (trimmed.empty() || trimmed.size() > kLongestLookup) {
        return std::nullopt;
    }
    return trimmed;
}

void LoadDictionaryFiles(LineList& headwords, IndexedLineFile& entries) {
    headwords.LoadFromFile(kHeadwordFilePath);
    // Headwords load first. If that throws, entries keeps its previous file.
    entries = IndexedLineFile::Open(kEntryFilePath);
}

}  // namespace vombra
