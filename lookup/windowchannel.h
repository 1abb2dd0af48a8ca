#pragma once

#include <functional>

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include "lookup/request.h"

class QLocalSocket;
class QTimer;

namespace vombra {

// The local socket through which later starts of the program reach the window that runs:
// one per user and working folder, in $XDG_RUNTIME_DIR (the temporary folder when it is
// unset), named for the user id and a hash of the canonical working folder:
// "/run/user/1000/vombra-1000-3f2a9c0d51e47b68.socket".
QString WindowServerPath();

// Listens at a path, accessible to this user alone, and takes requests: a connection of
// another user is dropped at once; one that sends no well-formed request line within a
// bounded time, or more than kLongestRequest bytes, is dropped without effect. A well-formed
// request is answered with "OK\n" and then given to the handler.
class WindowServer final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const WindowRequest&)>;

    explicit WindowServer(Handler handler, QObject* parent = nullptr);

    // Replaces whatever socket file is at the path (call it only when nothing answers there,
    // as after a crash); false when the path cannot be listened at.
    bool Listen(const QString& path);

private:
    void TakeConnections();

    QLocalServer server_;
    Handler handler_;
};

// What became of a connection to the path.
enum class WindowAnswer {
    None,              // nothing listens there
    HandedOver,        // a window of this user took the request (or, without one, runs)
    OtherUser,         // the socket belongs to another user: nothing was sent
    NoAcknowledgement  // connected, but the window did not take the request in time
};

// Connects to the window at the path and, when it is this user's, sends the request and
// waits for its answer. Without a request it only tells whether this user's window runs.
// Needs no application object.
WindowAnswer HandOverToWindow(const QString& path, const WindowRequest* request);

}  // namespace vombra
