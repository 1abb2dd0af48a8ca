#include "toolkit/accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include "toolkit/stringgridaccessible.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {
namespace {

// Qt gives a plain widget the role of a client area even when it is a window of its own; a
// screen reader then finds no frame to name the window by. Dialogs, menus and pop-ups have
// classes of their own and keep Qt's roles. The name stays Qt's: the caption.
QAccessibleInterface* MainWindowAccessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1String(QWidget::staticMetaObject.className())) {
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || widget->windowType() != Qt::Window) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void InstallAccessibility() {
    InstallWebBrowserAccessibility();
    InstallStringGridAccessibility();
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(MainWindowAccessibleFor);
}

}  // namespace vombra
