#pragma once

#include <cstdint>
#include <string>

#include "dictionary/errors.h"
#include "dictionary/linelist.h"

namespace vombra {

// "Cannot create folder "%s". %s": the absolute path and the system's message.
class FolderCreateError : public Error {
public:
    FolderCreateError(const std::string& path, int systemError);
    const char* ClassName() const override;
};

// "Cannot restore file "%s" from "%s". %s": the new pair could not be put in place, and the
// old headword file, kept aside under the second name, could not be put back either.
class FileRestoreError : public Error {
public:
    FileRestoreError(const std::string& path, const std::string& keptPath, int systemError);
    const char* ClassName() const override;
};

// Writes the headword file and the entry file (Synonyms.ogl, Synonyms.uvs) into the folder,
// which is made when missing. Both are written whole under temporary names first and renamed
// only when both are complete, so a failure leaves the folder's earlier pair in place.
// Returns the bytes written. FolderCreateError, or the line list's FileCreateError and
// StreamWriteError; FileRestoreError when the old headword file could not be put back.
std::uintmax_t WriteDictionaryPair(const std::string& folder, const LineList& headwords,
                                   const LineList& entries);

// Records the dictionary's language beside the pair (Synonyms.lang: the tag and a line
// break), written whole under a temporary name first; an empty tag removes the record, so
// that no record of an earlier pair stays. FileCreateError, StreamWriteError.
void WriteDictionaryLanguage(const std::string& folder, const std::string& languageTag);

}  // namespace vombra
