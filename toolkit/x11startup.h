#pragma once

#include <string>

class QWindow;

namespace vombra {

// On X11, tells the window manager that the shown window serves the launch with this ID: the ID
// goes on the window, which is activated with the launch's time where the manager supports
// that, and the launch is ended. Returns whether it asked for the activation; false also off
// X11, where it does nothing.
bool ServeX11Launch(QWindow& window, const std::string& startupId);

}  // namespace vombra
