#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vombra {

// The operating system's side of a file kept open for reading parts of it: the one place that
// opens, inspects and reads such files, so that a port changes this file alone.

// What tells one state of a file from another: which file it is (device and inode), its size
// and the time it was last written. A file written over, cut, grown or replaced has another
// identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

class OpenFile {
public:
    OpenFile() = default;  // no file: Identity() fails, reads give nothing
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    // Opens the file for reading. FileOpenError naming the path when it cannot be read; a
    // folder counts as a file that cannot be opened. '\' and '/' both separate folders.
    static OpenFile Open(const std::string& path);

    // The identity of the open file now; false when it cannot be known.
    bool Identity(FileIdentity& identity) const;
    // The identity of the file that the path names now; false when it names none.
    bool IdentityAtPath(FileIdentity& identity) const;

    // Reads up to length bytes from the offset into the buffer; the count read, less than asked
    // for at the end of the file, on an error, or without a file.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length) const;

private:
    int descriptor_ = -1;
    std::string nativePath_;
};

}  // namespace vombra
