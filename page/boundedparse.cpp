#include "page/boundedparse_p.h"

#include <csetjmp>
#include <cstddef>
#include <memory_resource>

namespace vombra {

// Everything the parser allocates comes from here and is freed at once with it: a parse that
// is abandoned half way leaves nothing behind.
struct ParserArena {
    std::pmr::monotonic_buffer_resource memory;
    int allocations = 0;
    int maxAllocations = 0;
    std::jmp_buf exceeded;
};

namespace {

void* Allocate(void* userdata, std::size_t size) {
    auto& arena = *static_cast<ParserArena*>(userdata);
    if (++arena.allocations > arena.maxAllocations) {
        // Only the parser's C frames lie between here and the setjmp: nothing to unwind.
        std::longjmp(arena.exceeded, 1);
    }
    return arena.memory.allocate(size == 0 ? 1 : size, alignof(std::max_align_t));
}

void Deallocate(void* /*userdata*/, void* /*pointer*/) {}

// Kept free of objects with destructors, as a function that a longjmp returns to must be.
GumboOutput* Parse(const GumboOptions& options, std::string_view html, ParserArena& arena) {
    if (setjmp(arena.exceeded) != 0) {
        return nullptr;
    }
    return gumbo_parse_with_options(&options, html.data(), html.size());
}

}  // namespace

BoundedParse::BoundedParse(std::string_view html, int maxAllocations)
    : arena_(new ParserArena) {
    arena_->maxAllocations = maxAllocations;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = Allocate;
    options.deallocator = Deallocate;
    options.userdata = arena_.get();
    // Parse errors are not wanted, and recording them costs allocations.
    options.max_errors = 0;
    const GumboOutput* output = Parse(options, html, *arena_);
    tree_ = output != nullptr ? output->root : nullptr;
}

BoundedParse::~BoundedParse() = default;

const GumboNode* BoundedParse::Tree() const {
    return tree_;
}

}  // namespace vombra
