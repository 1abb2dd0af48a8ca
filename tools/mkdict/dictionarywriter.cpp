/*
 * Puts a dictionary's headword and entry files in a folder as a matched pair. Both line lists are
 * saved under dot-prefixed ".part" names first; only then does ReplacePair rename them into place.
 * The old headword file is kept aside under a fixed name until both renames succeed. Any failure
 * removes the temporaries and passes the error on. The language record is written separately,
 * through a temporary file and a rename of its own.
 */
#include "tools/mkdict/dictionarywriter.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "dictionary/headwords.h"
#include "dictionary/language.h"
#include "dictionary/translation.h"

namespace vombra {

namespace {

namespace fs = std::filesystem;

struct PendingFile {
    fs::path target;
    fs::path temporary;
    // A reference to the caller's list, so a PendingFile must not outlive the lists given to
    // WriteDictionaryPair.
    const LineList& lines;
};

// The dictionary's own file names, as the program looks for them.
fs::path FileNameOf(const char* dictionaryPath) {
    return fs::path(dictionaryPath).filename();
}

// Each line is written with CR LF after it.
std::uintmax_t FileSizeOf(const LineList& lines) {
    // Counts each line plus two bytes for CR LF: lines "A" and "BC" give 3 + 4 = 7.
    std::uintmax_t size = 0;
    for (int index = 0; index < lines.Count(); ++index) {
        size += lines.At(index).size() + 2;
    }
    return size;
}

void RemoveQuietly(const fs::path& path) {
    // Errors, a missing file among them, are ignored; this runs only on cleanup paths.
    std::error_code ignored;
    fs::remove(path, ignored);
}

void Rename(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    // Reports a failed rename under the destination's name.
    if (error) {
        throw FileCreateError(to.string(), error.value());
    }
}

// Puts the new headword file and entry file in place as a pair: the old headword file is kept
// aside until the entry file has been renamed too, so that a failure between the two renames
// restores it instead of leaving headwords that do not match the entries.
void ReplacePair(const PendingFile& headwords, const PendingFile& entries) {
    // A fixed, dot-prefixed name in the target folder.
    const fs::path kept = headwords.target.parent_path() / ".Synonyms.ogl.old";
    std::error_code error;
    // An error from exists is ignored, so a headword file that cannot be checked is treated as
    // absent.
    const bool hadHeadwords = fs::exists(headwords.target, error);
    if (hadHeadwords) {
        Rename(headwords.target, kept);
    }
    try {
        Rename(headwords.temporary, headwords.target);
        Rename(entries.temporary, entries.target);
    } catch (...) {
        if (hadHeadwords) {
            fs::rename(kept, headwords.target, error);
            if (error) {
                // This exception takes the place of the one being handled, so the caller learns
                // that the old file is still under the kept name.
                throw FileRestoreError(headwords.target.string(), kept.string(), error.value());
            }
        } else {
            // With no earlier headword file, a new one that got in place without its entries is
            // removed.
            RemoveQuietly(headwords.target);
        }
        throw;
    }
    // Reached only after both renames succeed.
    RemoveQuietly(kept);
}

}  // namespace

FolderCreateError::FolderCreateError(const std::string& path, int systemError)
    : Error(FormatText(Translate("Cannot create folder \"%s\". %s"),
                       FullPathForMessage(path).c_str(), SystemErrorText(systemError).c_str())) {}

const char* FolderCreateError::ClassName() const {
    return "FolderCreateError";
}

FileRestoreError::FileRestoreError(const std::string& path, const std::string& keptPath,
                                   int systemError)
    : Error(FormatText(Translate("Cannot restore file \"%s\" from \"%s\". %s"),
                       FullPathForMessage(path).c_str(), FullPathForMessage(keptPath).c_str(),
                       SystemErrorText(systemError).c_str())) {}

const char* FileRestoreError::ClassName() const {
    return "FileRestoreError";
}

std::uintmax_t WriteDictionaryPair(const std::string& folder, const LineList& headwords,
                                   const LineList& entries) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw FolderCreateError(folder, error.value());
    }
    const fs::path base(folder);
    const std::array<PendingFile, 2> files{{
        {base / FileNameOf(kHeadwordFilePath), base / ".Synonyms.ogl.part", headwords},
        {base / FileNameOf(kEntryFilePath), base / ".Synonyms.uvs.part", entries},
    }};
    for (const PendingFile& file : files) {
        // Checked before anything is written, so a directory in a file's place fails early with
        // EISDIR.
        if (fs::is_directory(file.target, error)) {
            throw FileCreateError(file.target.string(), EISDIR);
        }
    }
    std::uintmax_t bytesWritten = 0;
    try {
        for (const PendingFile& file : files) {
            file.lines.SaveToFile(file.temporary.string());
            // The total is computed from the lines, not measured on disk.
            bytesWritten += FileSizeOf(file.lines);
        }
        // The headword file goes first, because ReplacePair keeps only that one aside.
        ReplacePair(files[0], files[1]);
    } catch (...) {
        for (const PendingFile& file : files) {
            RemoveQuietly(file.temporary);
        }
        throw;
    }
    return bytesWritten;
}

void WriteDictionaryLanguage(const std::string& folder, const std::string& languageTag) {
    const fs::path target = fs::path(folder) / FileNameOf(kLanguageFilePath);
    // Removing a file that does not exist sets no error here, so an empty tag is fine with or
    // without an earlier record.
    if (languageTag.empty()) {
        std::error_code error;
        fs::remove(target, error);
        if (error) {
            throw FileCreateError(target.string(), error.value());
        }
        return;
    }
    const fs::path temporary = fs::path(folder) / ".Synonyms.lang.part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            throw FileCreateError(temporary.string(), errno);
        }
        file << languageTag << '\n';
        file.flush();
        if (!file) {
            // errno is saved before RemoveQuietly, which could change it.
            const int error = errno;
            RemoveQuietly(temporary);
            throw StreamWriteError(temporary.string(), error);
        }
    }
    try {
        // On the platforms std::filesystem serves, rename replaces an existing target file.
        Rename(temporary, target);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
}

}  // namespace vombra
