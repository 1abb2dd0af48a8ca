/*
 * Asks madvise for huge pages; compiles to nothing where MADV_HUGEPAGE is undefined.
 */
#include "dictionary/memorymap.h"

#include <sys/mman.h>

namespace vombra {

void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
}

}  // namespace vombra
