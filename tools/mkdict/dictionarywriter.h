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

// Writes the headword file and the entry file (Synonyms.ogl, Synonyms.uvs) into the folder,
// which is made when missing. Both are written whole under temporary names first and renamed
// only when both are complete, so a failure leaves the folder's earlier pair in place.
// Returns the bytes written. FolderCreateError, or the line list's FileCreateError and
// StreamWriteError.
std::uintmax_t WriteDictionaryPair(const std::string& folder, const LineList& headwords,
                                   const LineList& entries);

}  // namespace vombra
