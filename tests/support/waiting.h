#pragma once

#include <functional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

namespace vombra {

// Waiting in tests: for a condition, never for a fixed time. A Qt Test waits for a condition
// with QTRY_VERIFY2 or QTRY_COMPARE (with this limit where it waits for another thread); the
// helpers here wait for a window that runs a loop of its own, which the action opening it
// enters before a QTRY could begin. Each wait is bounded, and answers whether the window came,
// so that the caller fails with its own message.

inline constexpr int kWaitLimitMilliseconds = 10000;

// Runs an action that opens a window with a loop of its own (a modal dialog or a popup menu)
// and returns only once it has closed. As soon as `find` answers the window, it goes to
// `handle`, which must close it. True when the window came within the limit; one that comes
// later is closed all the same, so that a late window fails the test instead of hanging it.
inline bool HandleNextWindow(const std::function<void()>& action,
                             const std::function<QWidget*()>& find,
                             const std::function<void(QWidget*)>& handle,
                             int limitMilliseconds = kWaitLimitMilliseconds) {
    const QDeadlineTimer deadline(limitMilliseconds);
    bool inTime = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = find();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        poll.stop();
        inTime = !deadline.hasExpired();
        if (inTime) {
            handle(window);
        } else {
            window->close();
        }
    });
    poll.start();
    action();
    return inTime;
}

inline bool HandleNextModalDialog(const std::function<void()>& action,
                                  const std::function<void(QWidget*)>& handle) {
    return HandleNextWindow(
        action, [] { return QApplication::activeModalWidget(); }, handle);
}

inline bool HandleNextPopup(const std::function<void()>& action,
                            const std::function<void(QWidget*)>& handle) {
    return HandleNextWindow(
        action, [] { return QApplication::activePopupWidget(); }, handle);
}

}  // namespace vombra
