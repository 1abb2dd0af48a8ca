#pragma once

#include <string_view>

#include "dictionary/linelist.h"

namespace vombra {

inline constexpr const char* kHeadwordFilePath = "Synonyms/Synonyms.ogl";
inline constexpr const char* kEntryFilePath = "Synonyms/Synonyms.uvs";

// The row of the first headword that begins with the trimmed, upper-cased text, compared
// byte for byte; -1 when the trimmed text is empty or nothing matches.
// FindHeadword(["ABANDON", "ABC", "ABC"], "abc") == 1; FindHeadword(["Abc"], "abc") == -1.
int FindHeadword(const LineList& headwords, std::string_view text);

// Loads the headword file, then the entry file; a failure stops at the file that failed.
void LoadDictionaryFiles(LineList& headwords, LineList& entries);

}  // namespace vombra
