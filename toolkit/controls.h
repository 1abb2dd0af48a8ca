#pragma once

#include <QPoint>

class QAction;
class QMenu;
class QWheelEvent;
class QWidget;

namespace vombra {

// Controls are the widgets that form descriptions create: they carry a component name, a
// non-empty object name ("StringGrid1"). Qt's own inner widgets (a scroll area's viewport, a
// combo box's line edit, named "qt_..." or not at all) and the widgets inside a TWebBrowser
// belong to the control around them.

// Whether the widget has a component name.
bool HasComponentName(const QWidget* widget);

// The control that the widget is or belongs to: the widget itself, or the nearest ancestor
// that is a TWebBrowser or has a component name; nullptr when there is none. A web view's
// inner widgets map to the view even when it has no name.
QWidget* ControlOf(QWidget* widget);

// The control under a point of the screen (QApplication::widgetAt, then ControlOf); nullptr
// over no window of this program. Over a page this is the TWebBrowser that shows it.
QWidget* ControlAt(const QPoint& globalPosition);

// The window's active control: the control that has, or last had, the keyboard focus within
// the window (its focus widget, mapped by ControlOf); nullptr before any control of the window
// has had the focus, or for a null window.
QWidget* ActiveControl(const QWidget* window);

// The same for the application's active window; nullptr while no window of the program is
// active.
QWidget* ActiveControl();

// Gives the control the keyboard focus so that it takes the keyboard input: the focus goes
// to the widget that the control delegates it to (a web view's page widget, once it exists),
// and the control becomes its window's active control.
void GiveFocus(QWidget* control);

// Shows the menu with its top-left corner at the screen point (the system keeps it on the
// screen) and returns when it has closed: the chosen action, or nullptr. The chosen action's
// handlers have run by then. A menu that is open already is left as it is, and the answer is
// nullptr.
QAction* PopupMenuAt(QMenu* menu, const QPoint& globalPosition);

// A control that wants the wheel turns of its window while it has the focus implements this
// interface (besides deriving from QWidget):
//
//     class TComboBox : public QComboBox, public WheelNotificationTarget {
//         bool WheelNotification(const QWheelEvent& event) override { ...; return true; }
//     };
//
// With wheel routing installed on its window (InstallWheelRouting), every wheel turn that the
// system delivers to a control of that window, other than a TWebBrowser and its inner widgets,
// is first offered to the control that has the focus within the window, if it implements the
// interface. event.globalPosition() is the pointer on the screen, event.position() is relative
// to the widget that received the turn; angleDelta(), buttons() and modifiers() are the turn's.
// An answer of true means handled: no widget sees the turn, not the receiving control, not its
// parents (the mouse hooks still do). An answer of false lets the turn go on as usual, and so
// does a focused control that does not implement the interface.
//
// Only turns that come as the system delivers them, spontaneous and through the application,
// are routed; a QWheelEvent sent with QApplication::sendEvent is not.
class WheelNotificationTarget {
public:
    virtual bool WheelNotification(const QWheelEvent& event) = 0;

protected:
    ~WheelNotificationTarget() = default;
};

// Routes the wheel turns of this top-level window as WheelNotificationTarget describes, for as
// long as the window exists. Installing it twice on one window has no further effect. A turn
// never moves the focus then: the window's widgets of the wheel-focus policy are given the
// strong-focus policy (click and tab), so it is installed after the window's widgets exist.
void InstallWheelRouting(QWidget* window);

}  // namespace vombra
