#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vombra {

// What a later start of the program asks of the window that already runs.
struct WindowRequest {
    // Reload: read the dictionary's files again, as the launcher asks after replacing them.
    enum class Kind { Activate, LookUp, Reload };

    Kind kind = Kind::Activate;
    // The desktop's token for bringing the window to the front; empty when none was given.
    std::string activationToken;
    // UTF-8; only for LookUp.
    std::string text;

    bool operator==(const WindowRequest&) const = default;
};

// The longest request, in bytes, its line break included, and the longest token carried.
inline constexpr std::size_t kLongestRequest = 4096;
inline constexpr std::size_t kLongestActivationToken = 512;

// One line: a version word, the kind, the token ("-" when there is none) and, for a lookup,
// the text, in which '%' and the control characters are written as %XX:
//     {LookUp, "", "a b\n"} -> "VOMBRA/1 LOOKUP - a b%0A\n"
//     {Activate, "t:1", ""} -> "VOMBRA/1 ACTIVATE t:1\n"
//     {Reload, "", ""}      -> "VOMBRA/1 RELOAD -\n"
// A token that could not be carried (a space or control character in it, or too long) is
// left out.
std::string EncodeRequest(const WindowRequest& request);

// The request that a line written by EncodeRequest holds; nothing for anything else: another
// version, an unknown kind, a missing or extra field, a bad escape, a control character, text
// that is not UTF-8 or is empty, a missing or early line break, more than kLongestRequest
// bytes.
std::optional<WindowRequest> DecodeRequest(std::string_view line);

}  // namespace vombra
