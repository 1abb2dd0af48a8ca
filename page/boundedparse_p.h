#pragma once

// The page library's own: included by the library alone (and its tests).

#include <memory>
#include <string_view>

#include <gumbo.h>

namespace vombra {

struct ParserArena;

// A tree that gumbo, the HTML parser litehtml uses, built of a text within a bound on the
// nodes it made. The parser follows the HTML standard, which rebuilds misnested formatting
// elements wherever text follows them: a few kilobytes can make it build millions of nodes. So
// its allocations are counted as it makes them, and the parse is abandoned at the bound.
class BoundedParse final {
public:
    // Parses `html` (UTF-8); Tree() is null when the parser would make more than
    // `maxAllocations` allocations (about two per node).
    BoundedParse(std::string_view html, int maxAllocations);
    ~BoundedParse();
    BoundedParse(const BoundedParse&) = delete;
    BoundedParse& operator=(const BoundedParse&) = delete;

    // The <html> element, or null when the bound was reached. Valid while this object lives.
    const GumboNode* Tree() const;

private:
    std::unique_ptr<ParserArena> arena_;
    const GumboNode* tree_ = nullptr;
};

}  // namespace vombra
