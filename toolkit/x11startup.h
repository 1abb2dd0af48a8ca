#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QWindow;

namespace vombra {

// The time of the user's action that a startup notification ID carries after "_TIME", if any.
std::optional<std::uint32_t> StartupIdTime(std::string_view startupId);

// The message that ends the launch with this ID, quoted as startup notification values are.
std::string StartupRemoveMessage(std::string_view startupId);

// On X11, tells the window manager that the shown window serves the launch with this ID: the ID
// goes on the window, which is activated with the launch's time where the manager supports
// that, and the launch is ended. Returns whether it asked for the activation; false also off
// X11, where it does nothing.
bool ServeX11Launch(QWindow& window, const std::string& startupId);

}  // namespace vombra
