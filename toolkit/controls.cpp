#include "toolkit/controls.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

#include "toolkit/application.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {

constexpr char kPopupComponentProperty[] = "vombraPopupComponent";
constexpr char kWheelRouterName[] = "qt_vombra_wheel_router";

// Offers the wheel turns of one window's controls to its focused control first.
class WheelRouter final : public QObject {
public:
    explicit WheelRouter(QWidget* window)
        : QObject(window)
        , window_(window) {
        setObjectName(QString::fromLatin1(kWheelRouterName));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !receiver->isWidgetType()) {
            return false;
        }
        bool handled = false;
        Guarded([&] {
            handled = Route(static_cast<QWidget*>(receiver), static_cast<QWheelEvent*>(event));
        });
        return handled;
    }

private:
    // A turn comes from the system to the widget under the pointer as a spontaneous event;
    // what Qt then hands on, to the parents of a receiver that leaves it alone or from a scroll
    // area to its scroll bar, is not spontaneous. Routing only the first keeps the focused
    // control from seeing one turn twice.
    bool Route(QWidget* receiver, QWheelEvent* event) const {
        if (!event->spontaneous() || receiver->window() != window_) {
            return false;
        }
        if (qobject_cast<TWebBrowser*>(ControlOf(receiver)) != nullptr) {
            return false;
        }
        auto* target = dynamic_cast<WheelNotificationTarget*>(ActiveControl(window_));
        if (target == nullptr || !target->WheelNotification(*event)) {
            return false;
        }
        event->accept();
        return true;
    }

    QWidget* window_;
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

QAction* PopupMenuAt(QMenu* menu, QWidget* component, const QPoint& globalPosition) {
    menu->setProperty(kPopupComponentProperty, QVariant::fromValue(QPointer<QWidget>(component)));
    return menu->exec(globalPosition);
}

QWidget* PopupComponent(const QMenu* menu) {
    return menu->property(kPopupComponentProperty).value<QPointer<QWidget>>();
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
