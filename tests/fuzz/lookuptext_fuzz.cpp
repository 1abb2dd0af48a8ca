// Reads any bytes as the text of a later start (its words, the selection, the clipboard): a
// text that cannot be looked up is refused with its reason, and one that can becomes a lookup
// request that the window reads back with the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lookup/lookuptext.h"
#include "lookup/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = vombra::DecodeUtf8(bytes);
    // What the decoding makes is well-formed: it survives the way back and forth.
    if (vombra::DecodeUtf8(vombra::EncodeUtf8(text)) != text) {
        std::abort();
    }
    std::string requestText;
    try {
        requestText = vombra::RequestText(text, vombra::TextSource::Words);
    } catch (const vombra::LookupTextError&) {
        return 0;
    }
    const vombra::WindowRequest request{vombra::WindowRequest::Kind::LookUp, {}, requestText};
    if (vombra::DecodeRequest(vombra::EncodeRequest(request)) != request) {
        std::abort();
    }
    return 0;
}
