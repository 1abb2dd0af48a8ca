/*
 * Blocks from 2 MiB up get huge-page alignment and the huge-page hint, and smaller ones come from
 * malloc. Both kinds are released by free.
 */
#include "dictionary/largebuffer.h"

#include <cstdlib>
#include <new>

#include "dictionary/memorymap.h"

namespace vombra {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateLargeBuffer(std::size_t bytes) {
    void* block = nullptr;
    if (bytes >= kHugePage) {
        // aligned_alloc needs a size that is a multiple of the alignment, so 3 MiB rounds up to 4
        // MiB.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        block = std::aligned_alloc(kHugePage, rounded);
        if (block) {
            AdviseHugePages(block, rounded);
        }
    } else {
        block = std::malloc(bytes);
    }
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

void FreeLargeBuffer(void* block) noexcept {
    std::free(block);
}

}  // namespace vombra
