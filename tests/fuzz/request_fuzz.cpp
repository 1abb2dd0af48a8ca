// Reads any bytes as a request line from the window's socket; a request that is taken must
// survive being written and read back unchanged. Its activation token, read as a startup
// notification ID, gives a time that is not 0 and a message that quotes it back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lookup/request.h"
#include "toolkit/startupid.h"

namespace {

// The value of a startup notification message "remove: ID=VALUE", a quoted one unescaped.
std::string Unquoted(std::string_view message) {
    std::string_view value = message.substr(std::string_view("remove: ID=").size());
    if (value.empty() || value.front() != '"') {
        return std::string(value);
    }
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t index = 0; index < value.size(); ++index) {
        if (value[index] == '\\' && index + 1 < value.size()) {
            ++index;
        }
        text += value[index];
    }
    return text;
}

}  // namespace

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
    if (vombra::StartupIdTime(request->activationToken) == std::uint32_t{0} ||
        Unquoted(vombra::StartupRemoveMessage(request->activationToken)) !=
            request->activationToken) {
        std::abort();
    }
    return 0;
}
