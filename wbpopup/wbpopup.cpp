#include "wbpopup/wbpopup.h"

#include <QMenu>

#include "toolkit/controls.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {
MouseHookHandle WbPopupHook;
}  // namespace

void InitializeWbPopup() {
    WbPopupHook = InstallMouseHook(&WbPopupMouseProc);
}

void FinalizeWbPopup() {
    RemoveMouseHook(WbPopupHook);
    WbPopupHook = MouseHookHandle();
}

bool WbPopupMouseProc(MouseHookCall& call) {
    const bool discard = call.CallNext();
    const bool rightButtonPressOrRelease =
        (call.Type() == QEvent::MouseButtonPress || call.Type() == QEvent::MouseButtonRelease) &&
        call.Button() == Qt::RightButton;
    if (!rightButtonPressOrRelease) {
        return discard;
    }
    const QPoint point = call.GlobalPosition();
    auto* browser = qobject_cast<TWebBrowser*>(ControlAt(point));
    if (browser == nullptr) {
        return discard;
    }
    if (call.Type() == QEvent::MouseButtonRelease && browser->PopupMenu() != nullptr) {
        PopupMenuAt(browser->PopupMenu(), browser, point);
    }
    return true;
}

}  // namespace vombra
