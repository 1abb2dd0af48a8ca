#pragma once

#include <functional>

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "lookup/request.h"

namespace vombra {

// The local socket through which later starts of the program reach the window that runs: one
// per user and working folder, always in a folder that only this user can write, and never
// longer than a socket's path may be (kLongestSocketPath):
//   - in $XDG_RUNTIME_DIR when it is set, named for the user id and a hash of the canonical
//     working folder: "/run/user/1000/vombra-1000-3f2a9c0d51e47b68.socket";
//   - else in the working folder itself when it is this user's alone (IsPrivateFolder):
//     "/home/ann/.local/share/vombra/.vombra.socket";
//   - else (a working folder that others may write into, or a path too long) in a folder of
//     this user's alone in the temporary folder, made when missing (MakePrivateFolder):
//     "/tmp/vombra-1000/3f2a9c0d51e47b68.socket".
// HandOverFolderError when that last folder cannot be made or is not this user's alone.
QString WindowServerPath();

// The longest path that a local socket can be bound at: sockaddr_un's sun_path less its NUL.
inline constexpr int kLongestSocketPath = 107;

// Listens at a path, accessible to this user alone, and takes requests: a connection of
// another user is dropped at once; one that sends no well-formed request line within a
// bounded time, or more than kLongestRequest bytes, is dropped without effect. A well-formed
// request is answered with "OK\n" and then given to the handler.
class WindowServer final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const WindowRequest&)>;

    explicit WindowServer(Handler handler, QObject* parent = nullptr);

    // Replaces whatever socket file is at the path (call it only when nothing of this user's
    // answers there, as after a crash); false when the path cannot be listened at, and
    // ErrorString() says why.
    bool Listen(const QString& path);
    QString ErrorString() const;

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
