#pragma once

#include <QApplication>
#include <QEvent>
#include <QSpontaneKeyEvent>
#include <QWidget>

namespace vombra {

// Delivers the event to the receiver as the system delivers input: marked spontaneous and
// passed through the application, so that the application-wide filters (the mouse hooks, the
// wheel routing) see it. Answers whether the event was accepted.
inline bool DeliverAsTheSystem(QWidget* receiver, QEvent& event) {
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(receiver, &event);
    return event.isAccepted();
}

}  // namespace vombra
