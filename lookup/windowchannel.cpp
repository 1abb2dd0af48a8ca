#include "lookup/windowchannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include "lookup/localclient.h"
#include "lookup/peercredentials.h"
#include "lookup/privatefolder.h"

namespace vombra {

namespace {

// Covers the running window's start-up, during which it takes requests only between steps.
constexpr int kAcknowledgeMilliseconds = 20000;
constexpr int kReadMilliseconds = 5000;
constexpr char kAcknowledgement[] = "OK\n";

bool PeerIsThisUser(const QLocalSocket& socket) {
    const std::optional<unsigned> peer = PeerUserId(socket.socketDescriptor());
    return peer && *peer == CurrentUserId();
}

// One connection to the server, until it has sent its request line or is dropped.
class RequestConnection final : public QObject {
public:
    RequestConnection(QLocalSocket* socket, const WindowServer::Handler& handler, QObject* parent)
        : QObject(parent)
        , socket_(socket)
        , handler_(handler) {
        socket_->setParent(this);
        connect(socket_, &QLocalSocket::readyRead, this, &RequestConnection::Read);
        connect(socket_, &QLocalSocket::disconnected, this, [this] {
            Read();
            Drop();
        });
        QTimer::singleShot(kReadMilliseconds, this, &RequestConnection::Drop);
        Read();
    }

private:
    void Read() {
        if (finished_) {
            return;
        }
        line_ += socket_->read(static_cast<qint64>(kLongestRequest) + 1 - line_.size());
        if (line_.size() > static_cast<qsizetype>(kLongestRequest)) {
            Drop();
            return;
        }
        if (!line_.contains('\n')) {
            return;
        }
        const std::optional<WindowRequest> request =
            DecodeRequest(std::string_view(line_.constData(), line_.size()));
        if (!request) {
            Drop();
            return;
        }
        Finish();
        socket_->write(kAcknowledgement);
        socket_->flush();
        socket_->disconnectFromServer();
        handler_(*request);
    }

    void Drop() {
        if (!finished_) {
            Finish();
            socket_->abort();
        }
    }

    void Finish() {
        finished_ = true;
        deleteLater();
    }

    QLocalSocket* socket_;
    const WindowServer::Handler& handler_;
    QByteArray line_;
    bool finished_ = false;
};

}  // namespace

QString WindowServerPath() {
    const QString workingFolder = QDir::current().canonicalPath();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(workingFolder.toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
    const auto fits = [](const QString& path) {
        return QFile::encodeName(path).size() <= kLongestSocketPath;
    };
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty()) {
        const QString path =
            QDir(runtimeFolder)
                .filePath(QStringLiteral("vombra-%1-%2.socket").arg(CurrentUserId()).arg(hash));
        if (fits(path)) {
            return path;
        }
    }
    const QString inWorkingFolder = QDir(workingFolder).filePath(QStringLiteral(".vombra.socket"));
    if (fits(inWorkingFolder) && IsPrivateFolder(QFile::encodeName(workingFolder))) {
        return inWorkingFolder;
    }
    const QString name = QStringLiteral("vombra-%1").arg(CurrentUserId());
    QString folder = QDir(QDir::tempPath()).filePath(name);
    if (!fits(QDir(folder).filePath(hash + QStringLiteral(".socket")))) {
        folder = QStringLiteral("/tmp/") + name;
    }
    MakePrivateFolder(QFile::encodeName(folder));
    return QDir(folder).filePath(hash + QStringLiteral(".socket"));
}

WindowServer::WindowServer(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &WindowServer::TakeConnections);
}

bool WindowServer::Listen(const QString& path) {
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

QString WindowServer::ErrorString() const {
    return server_.errorString();
}

void WindowServer::TakeConnections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new RequestConnection(socket, handler_, this);
    }
}

WindowAnswer HandOverToWindow(const QString& path, const WindowRequest* request) {
    LocalClient window(QFile::encodeName(path).toStdString());
    if (!window.Connected()) {
        return WindowAnswer::None;
    }
    if (window.PeerUserId() != CurrentUserId()) {
        return WindowAnswer::OtherUser;
    }
    if (request == nullptr) {
        return WindowAnswer::HandedOver;
    }
    const std::chrono::milliseconds limit(kAcknowledgeMilliseconds);
    const bool sent = window.Send(EncodeRequest(*request), limit);
    return sent && window.ReceiveLine(sizeof kAcknowledgement, limit) == kAcknowledgement
               ? WindowAnswer::HandedOver
               : WindowAnswer::NoAcknowledgement;
}

}  // namespace vombra
