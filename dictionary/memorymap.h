#pragma once

#include <cstddef>
#include <memory>

namespace vombra {

// The operating system's memory mapping and memory advice, in one place: a port changes this
// file only.

// A whole file mapped read-only. Its pages are the file's own clean pages: the kernel can drop
// them whenever it needs the memory and reads them again from the file when they are touched.
// Nothing is ever written through the mapping.
class MappedFile {
public:
    // Maps `size` bytes (at least 1) of the open file; nullptr when the system refuses (a file
    // system that cannot map, for instance), and then the caller reads the file instead.
    static std::shared_ptr<const MappedFile> Map(int descriptor, std::size_t size);

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // Takes the pages out of the process: they stay in the system's file cache, out of the
    // process's memory, until a line is read again.
    void ReleasePages() const;

private:
    MappedFile(const char* data, std::size_t size)
        : data_(data)
        , size_(size) {}

    const char* data_;
    std::size_t size_;
};

// Asks for huge pages for a block of fresh memory (2 MiB aligned), where the system has them.
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace vombra
