#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/openfile.h"

namespace vombra {

// A line file (the form LineList reads) whose lines stay on the disk: the file is kept open,
// only where each line starts is kept in memory, and a line is read from the file when it is
// asked for. The index is made in one pass over the file, a block at a time, as far as the
// lines asked for need it, or ahead of them through IndexMore.
//
// Every read checks that the open file is still the one that was indexed (its identity, size
// and time of writing, before and after the read; a short read counts as a change), so that a
// file changed on the disk never yields another line's bytes: the read then gives nothing.
class IndexedLineFile {
public:
    // The most that one step of the index reads.
    static constexpr std::size_t kIndexBlockBytes = std::size_t{1} << 20;

    IndexedLineFile() = default;  // no file: no lines, never changed
    IndexedLineFile(IndexedLineFile&&) noexcept = default;
    IndexedLineFile& operator=(IndexedLineFile&&) noexcept = default;

    // Opens the file; nothing of it is read yet. FileOpenError naming the path when it cannot
    // be read (a folder counts as a file that cannot be opened), as LineList::LoadFromFile.
    static IndexedLineFile Open(const std::string& path);

    // Indexes up to `bytes` (at most kIndexBlockBytes) more of the file. False once there is
    // nothing more to index: the whole text is indexed, or the open file changed.
    bool IndexMore(std::size_t bytes = kIndexBlockBytes);

    // The number of lines, once the rest of the file is indexed (of the part indexed before the
    // open file changed, if it did).
    int Count();

    // The first maxBytes bytes of the line, equal to LineList's At(index) of the text that the
    // file held when it was opened. Nothing when the open file has changed since. ListIndexError
    // when that text has no such line.
    // Of "a\r\nbc\rd\0e": Read(1) == "bc", Read(1, 1) == "b", Read(3) raises ListIndexError(3).
    std::optional<std::string> Read(int index, std::size_t maxBytes = std::string::npos);

    // Whether the path no longer names the file as it was opened: it names another file, or
    // none, or the open file itself has changed.
    bool Changed() const;

private:
    bool OpenFileUnchanged() const;
    void Scan(const char* block, std::size_t length);
    void Complete(std::uint64_t textEnd);

    bool opened_ = false;
    OpenFile file_;
    FileIdentity identity_;              // of the file as it was opened
    std::vector<std::uint64_t> starts_;  // where each line found so far starts
    std::unique_ptr<char[]> block_;      // the index's read buffer, until it is complete
    std::uint64_t scanned_ = 0;          // bytes of the file indexed
    std::uint64_t textEnd_ = 0;          // once complete: a NUL byte or the file's end
    bool complete_ = true;
    bool changed_ = false;              // the open file changed while it was indexed
    bool atLineStart_ = true;           // the next byte begins a line
    bool afterCarriageReturn_ = false;  // a line feed next belongs to the break before it
};

}  // namespace vombra
