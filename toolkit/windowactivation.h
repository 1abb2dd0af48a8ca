#pragma once

#include <string>

class QWidget;

namespace vombra {

// Brings a shown top-level window forward for a request that came from outside the program.
// The token is the one the desktop gave the request's sender, empty when it gave none: an
// xdg-activation token on Wayland, a startup notification ID on X11. With it the window comes
// forward as the desktop intends, and the desktop's launch feedback ends.
void ActivateWindowFor(QWidget& window, const std::string& activationToken);

}  // namespace vombra
