// Reads any bytes as a request line from the window's socket; a request that is taken must
// survive being written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lookup/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<vombra::WindowRequest> request = vombra::DecodeRequest(bytes);
    if (!request) {
        return 0;
    }
    // Only a lookup carries a text, and never an empty one.
    if ((request->kind == vombra::WindowRequest::Kind::LookUp) == request->text.empty()) {
        std::abort();
    }
    const std::string line = vombra::EncodeRequest(*request);
    if (line.size() > vombra::kLongestRequest || vombra::DecodeRequest(line) != request) {
        std::abort();
    }
    return 0;
}
