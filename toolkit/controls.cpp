#include "toolkit/controls.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

#include "toolkit/mousehooks.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {

constexpr char kWheelRouterName[] = "qt_vombra_wheel_router";

// Offers the wheel turns of one window's controls to its focused control first. It is a hook
// procedure, so the turns it takes are still seen by every hook, as a mouse hook sees every
// event.
class WheelRouter final : public QObject {
public:
    explicit WheelRouter(QWidget* window)
        : QObject(window)
        , window_(window)
        , hook_(InstallMouseHook([this](MouseHookCall& call) { return Route(call); })) {
        setObjectName(QString::fromLatin1(kWheelRouterName));
    }

    ~WheelRouter() override { RemoveMouseHook(hook_); }

private:
    bool Route(MouseHookCall& call) const {
        const bool discard = call.CallNext();
        if (discard || call.Type() != QEvent::Wheel || call.Target() == nullptr ||
            call.Target()->window() != window_) {
            return discard;
        }
        if (qobject_cast<TWebBrowser*>(ControlOf(call.Target())) != nullptr) {
            return false;
        }
        auto* target = dynamic_cast<WheelNotificationTarget*>(ActiveControl(window_));
        return target != nullptr &&
               target->WheelNotification(static_cast<const QWheelEvent&>(call.Event()));
    }

    QWidget* window_;
    MouseHookHandle hook_;
};

}  // namespace

bool HasComponentName(const QWidget* widget) {
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

QWidget* ControlOf(QWidget* widget) {
    for (QWidget* ancestor = widget; ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<TWebBrowser*>(ancestor) != nullptr) {
            return ancestor;
        }
    }
    for (QWidget* ancestor = widget; ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (HasComponentName(ancestor)) {
            return ancestor;
        }
    }
    return nullptr;
}

QWidget* ControlAt(const QPoint& globalPosition) {
    return ControlOf(QApplication::widgetAt(globalPosition));
}

QWidget* ActiveControl(const QWidget* window) {
    return window != nullptr ? ControlOf(window->focusWidget()) : nullptr;
}

QWidget* ActiveControl() {
    return ActiveControl(QApplication::activeWindow());
}

void GiveFocus(QWidget* control) {
    // setFocus follows the chain of focus proxies.
    control->setFocus(Qt::OtherFocusReason);
}

QAction* PopupMenuAt(QMenu* menu, const QPoint& globalPosition) {
    // A second exec of an open menu would leave the first one's loop waiting for good.
    if (menu->isVisible()) {
        return nullptr;
    }
    return menu->exec(globalPosition);
}

void InstallWheelRouting(QWidget* window) {
    if (window->findChild<QObject*>(QString::fromLatin1(kWheelRouterName),
                                    Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new WheelRouter(window);
    // Qt gives the focus to a widget of the wheel-focus policy (a combo box, by default) as soon
    // as the wheel turns over it, before any filter sees the turn; the focused control would
    // never get the turn then.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::WheelFocus) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
    }
}

}  // namespace vombra
