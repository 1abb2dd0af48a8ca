#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

namespace vombra {

// A factory for QAccessible::installFactory that gives the controls of class Control the
// accessible interface Interface, constructed from the control:
//     QAccessible::installFactory(AccessibleFactory<TWebBrowser, WebBrowserAccessible>);
template <typename Control, typename Interface>
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Control::staticMetaObject.className())) {
        if (auto* control = qobject_cast<Control*>(object)) {
            return new Interface(control);
        }
    }
    return nullptr;
}

}  // namespace vombra
