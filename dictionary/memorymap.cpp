#include "dictionary/memorymap.h"

#include <sys/mman.h>

namespace vombra {

std::shared_ptr<const MappedFile> MappedFile::Map(int descriptor, std::size_t size) {
    // MAP_POPULATE: the lines are cut right after, so every page is wanted at once.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return std::shared_ptr<const MappedFile>(new MappedFile(static_cast<const char*>(data), size));
}

MappedFile::~MappedFile() {
    ::munmap(const_cast<char*>(data_), size_);
}

void MappedFile::ReleasePages() const {
    ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
}

void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
}

}  // namespace vombra
