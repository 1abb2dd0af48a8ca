#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "dictionary/indexedlinefile.h"
#include "dictionary/linelist.h"

namespace vombra {

inline constexpr const char* kHeadwordFilePath = "Synonyms/Synonyms.ogl";
inline constexpr const char* kEntryFilePath = "Synonyms/Synonyms.uvs";

// The row of the first headword that begins with the trimmed, upper-cased text, compared
// byte for byte; -1 when the trimmed text is empty or nothing matches.
// FindHeadword(["ABANDON", "ABC", "ABC"], "abc") == 1; FindHeadword(["Abc"], "abc") == -1.
int FindHeadword(const LineList& headwords, std::string_view text);

// The longest text, in bytes after trimming, that a double-click or a hand-over looks up.
inline constexpr std::size_t kLongestLookup = 130;

// The text trimmed, when it is looked up: nothing when that is empty or longer than
// kLongestLookup bytes. LookupText("  cat ") == "cat".
std::optional<std::string_view> LookupText(std::string_view text);

// Loads the headword file, then opens the entry file, whose lines stay on the disk; a failure
// stops at the file that failed.
void LoadDictionaryFiles(LineList& headwords, IndexedLineFile& entries);

}  // namespace vombra
