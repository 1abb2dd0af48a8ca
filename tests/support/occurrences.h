#pragma once

#include <cstddef>
#include <string_view>

namespace vombra {

// How often the part stands in the text, overlapping ones counted: Occurrences("aaa", "aa") == 2.
inline int Occurrences(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace vombra
