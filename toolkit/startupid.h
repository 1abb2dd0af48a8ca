#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vombra {

// The parts of a startup notification ID that the window reads: plain text, without X.

// The time of the user's action that a startup notification ID carries after "_TIME", if any.
std::optional<std::uint32_t> StartupIdTime(std::string_view startupId);

// The message that ends the launch with this ID, quoted as startup notification values are.
std::string StartupRemoveMessage(std::string_view startupId);

}  // namespace vombra
