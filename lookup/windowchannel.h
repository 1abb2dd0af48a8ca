#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QTimer>

#include "lookup/localserver.h"
#include "lookup/request.h"

class QSocketNotifier;

namespace vombra {

// Listens at a path, accessible to this user alone, and takes requests in the order they
// arrive: a connection of another user is dropped at once; one that sends no well-formed
// request line within a bounded time, or more than kLongestRequest bytes, is dropped without
// effect. A well-formed request is answered with "OK\n" and then given to the handler. At
// most kMostConnections are read at a time; later ones wait to be taken.
class WindowServer final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const WindowRequest&)>;

    static constexpr int kMostConnections = 30;

    explicit WindowServer(Handler handler, QObject* parent = nullptr);
    ~WindowServer() override;

    // Replaces whatever socket file is at the path (call it only when nothing of this user's
    // answers there, as after a crash); false when the path cannot be listened at, and
    // Problem() says why.
    bool Listen(const std::string& path);
    const std::string& Problem() const { return listener_.Problem(); }

private:
    void TakeConnections();
    void ConnectionEnded();

    LocalListener listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Tries again after the system had no descriptor or memory left for a connection.
    QTimer retry_;
    int connections_ = 0;
    Handler handler_;
};

}  // namespace vombra
