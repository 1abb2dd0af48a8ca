/*
 * Reads a startup notification ID: the user's action time after its last "_TIME", and the remove
 * message, quoted when needed.
 */
#include "toolkit/startupid.h"

#include <charconv>

namespace vombra {

std::optional<std::uint32_t> StartupIdTime(std::string_view startupId) {
    constexpr std::string_view kTimeMark = "_TIME";
    // The last mark counts: "a_TIME5_TIME7" gives 7.
    const std::size_t mark = startupId.rfind(kTimeMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = startupId.substr(mark + kTimeMark.size());
    std::uint32_t time = 0;
    // Empty digits or a number beyond 32 bits fails from_chars, and trailing text such as "12x"
    // fails the end check.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    // X's time 0 means "now", which would claim a user action that never happened.
    if (error != std::errc() || end != digits.data() + digits.size() || time == 0) {
        return std::nullopt;
    }
    return time;
}

std::string StartupRemoveMessage(std::string_view startupId) {
    std::string value;
    // An empty ID is quoted, giving remove: ID="".
    bool quote = startupId.empty();
    for (const char character : startupId) {
        if (character == '"' || character == '\\') {
            value += '\\';
        }
        // A space, quote or backslash anywhere quotes the whole value: a b gives ID="a b".
        quote = quote || character == ' ' || character == '"' || character == '\\';
        value += character;
    }
    return "remove: ID=" + (quote ? '"' + value + '"' : value);
}

}  // namespace vombra
