#include "wbpopup/wbpopup.h"

#include <QMenu>
#include <QWidget>

#include "toolkit/controls.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {

MouseHookHandle WbPopupHook;

// While a menu is open it takes every click, also those over a web view, and closes when one
// falls outside it; showing a menu from inside that would leave the open one's loop waiting.
bool ForAPopup(const MouseHookCall& call) {
    return call.Target() != nullptr && call.Target()->window()->windowType() == Qt::Popup;
}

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
    if (!rightButtonPressOrRelease || ForAPopup(call)) {
        return discard;
    }
    const QPoint point = call.GlobalPosition();
    auto* browser = qobject_cast<TWebBrowser*>(ControlAt(point));
    if (browser == nullptr) {
        return discard;
    }
    if (call.Type() == QEvent::MouseButtonRelease && browser->PopupMenu() != nullptr) {
        PopupMenuAt(browser->PopupMenu(), point);
    }
    return true;
}

}  // namespace vombra
