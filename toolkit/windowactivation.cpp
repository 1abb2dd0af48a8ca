#include "toolkit/windowactivation.h"

#include <QWidget>
#include <QWindow>

#include "toolkit/application.h"
#include "toolkit/x11startup.h"

namespace vombra {

void ActivateWindowFor(QWidget& window, const std::string& activationToken) {
    // Qt's Wayland platform hands this variable to the compositor when the window asks to be
    // activated.
    if (!activationToken.empty() && OnWayland()) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    // Qt asks with the time of the last event it saw, which a focus-stealing prevention refuses
    // when the user has since worked in another window; a launch's ID carries the time of the
    // user's action that made the request.
    if (!ServeX11Launch(*window.windowHandle(), activationToken)) {
        window.activateWindow();
    }
}

}  // namespace vombra
