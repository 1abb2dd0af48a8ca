/*
 * Serves the hand-over socket. WindowServer watches the listener with a socket notifier, takes
 * waiting connections, drops those whose peer is another user, and gives each of the rest to a
 * RequestConnection. The connection reads one line, decodes it, answers "OK\n", closes, and passes
 * the request to the handler. Each connection is a child of the server and deletes itself later
 * once finished or dropped; its destroyed signal lowers the count that caps how many are read at
 * once. When the system has no descriptor left, the notifier pauses and a single-shot timer tries
 * again.
 */
#include "lookup/windowchannel.h"

#include <algorithm>
#include <optional>

#include <QSocketNotifier>

#include "lookup/peercredentials.h"

namespace vombra {

namespace {

constexpr int kReadMilliseconds = 5000;
constexpr int kRetryMilliseconds = 500;
constexpr char kAcknowledgement[] = "OK\n";

// One connection to the server, until it has sent its request line or is dropped.
class RequestConnection final : public QObject {
public:
    RequestConnection(int descriptor, const WindowServer::Handler& handler, QObject* parent)
        : QObject(parent)
        , descriptor_(descriptor)
        , notifier_(descriptor, QSocketNotifier::Read, this)
        , handler_(handler) {
        connect(&notifier_, &QSocketNotifier::activated, this, &RequestConnection::Read);
        // The timer is bound to this object, so it dies with it, and a Drop after Finish does
        // nothing.
        QTimer::singleShot(kReadMilliseconds, this, &RequestConnection::Drop);
        // The request line may already be waiting before the notifier first fires.
        Read();
    }
    ~RequestConnection() override { Close(); }

private:
    void Read() {
        if (finished_) {
            return;
        }
        // The limit lets line_ grow to one byte past kLongestRequest at most, just enough to tell
        // an overlong line from one that fits exactly.
        const Received received = ReceiveAvailable(
            descriptor_, line_, kLongestRequest + 1 - std::min(line_.size(), kLongestRequest));
        if (line_.size() > kLongestRequest) {
            Drop();
            return;
        }
        if (line_.find('\n') == std::string::npos) {
            if (received == Received::Ended) {
                Drop();
            }
            return;
        }
        const std::optional<WindowRequest> request = DecodeRequest(line_);
        if (!request) {
            Drop();
            return;
        }
        // Finishing and closing before the handler runs means the sender has its answer and the
        // descriptor is freed even if the handler runs events, and a later notifier or timer call
        // returns at once.
        Finish();
        SendAvailable(descriptor_, kAcknowledgement);
        Close();
        handler_(*request);
    }

    void Drop() {
        if (!finished_) {
            Finish();
            Close();
        }
    }

    void Finish() {
        finished_ = true;
        deleteLater();
    }

    void Close() {
        if (descriptor_ >= 0) {
            notifier_.setEnabled(false);
            CloseConnection(descriptor_);
            descriptor_ = -1;
        }
    }

    int descriptor_;
    QSocketNotifier notifier_;
    // A reference into the server's handler_: it stays valid only because the server's destructor
    // deletes its connections before its members go.
    const WindowServer::Handler& handler_;
    std::string line_;
    bool finished_ = false;
};

}  // namespace

WindowServer::WindowServer(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler)) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMilliseconds);
    connect(&retry_, &QTimer::timeout, this, &WindowServer::TakeConnections);
}

// The connections go before the listener: each closes its own descriptor.
WindowServer::~WindowServer() {
    const QObjectList connections = children();
    for (QObject* connection : connections) {
        if (dynamic_cast<RequestConnection*>(connection) != nullptr) {
            // Disconnected first, so ConnectionEnded is not called on a server that is being
            // destroyed.
            connection->disconnect(this);
            delete connection;
        }
    }
}

bool WindowServer::Listen(const std::string& path) {
    // An old notifier is dropped before listening again.
    notifier_.reset();
    if (!listener_.Listen(path)) {
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener_.Descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WindowServer::TakeConnections);
    return true;
}

void WindowServer::TakeConnections() {
    while (connections_ < kMostConnections) {
        const LocalListener::Taken taken = listener_.TakeConnection();
        if (taken.descriptor < 0) {
            if (taken.starved) {
                // Paused so a pending connection that cannot be taken does not wake the loop again
                // at once; retry_ calls this again later.
                notifier_->setEnabled(false);
                retry_.start();
                return;
            }
            break;
        }
        const std::optional<unsigned> peer = PeerUserId(taken.descriptor);
        if (!peer || *peer != CurrentUserId()) {
            CloseConnection(taken.descriptor);
            continue;
        }
        ++connections_;
        auto* connection = new RequestConnection(taken.descriptor, handler_, this);
        connect(connection, &QObject::destroyed, this, &WindowServer::ConnectionEnded);
    }
    // Further connections wait in the system's queue until one of these has ended.
    notifier_->setEnabled(connections_ < kMostConnections);
}

void WindowServer::ConnectionEnded() {
    --connections_;
    // While the retry is pending, the timer re-enables the notifier once it has taken connections.
    if (notifier_ && !retry_.isActive()) {
        notifier_->setEnabled(true);
    }
}

}  // namespace vombra
