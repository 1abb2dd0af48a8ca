// Reads any bytes as a line file, then checks that writing the lines and reading them back
// gives the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dictionary/linelist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vombra::LineList list = vombra::LineList::FromText(bytes);
    const vombra::LineList reread = vombra::LineList::FromText(list.ToText());
    if (reread.Count() != list.Count()) {
        std::abort();
    }
    std::size_t total = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string_view line = list.At(i);
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
            line != reread.At(i)) {
            std::abort();
        }
        total += line.size();
    }
    if (total > size) {
        std::abort();
    }
    return 0;
}
