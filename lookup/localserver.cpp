/*
 * Listens on a local stream socket at a path and serves its connections through free functions on
 * raw descriptors, none of which waits. Listen makes the socket under a temporary name in a fresh
 * folder next to the target, limits it to the owner, renames it into place and then removes the
 * temporary folder. The listener owns the listening descriptor and the path, and Close unlinks the
 * path. Each connection that TakeConnection returns belongs to the caller, who reads it with
 * ReceiveAvailable, writes it with SendAvailable and releases it with CloseConnection.
 */
#include "lookup/localserver.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dictionary/errors.h"

namespace vombra {

namespace {

// Connections that wait to be taken, as Qt's local server allowed.
constexpr int kBacklog = 50;

// The address is zeroed first, so the copied path is always followed by a terminator. A path that
// fills sun_path sets errno to ENAMETOOLONG, which Listen reports as the reason.
bool ToAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Examples: "/run/x/s" gives "/run/x", "/s" gives "/", and "s" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

LocalListener::~LocalListener() {
    Close();
}

// The path is unlinked only while a socket is open, so a listener that never listened leaves any
// file at the path untouched.
void LocalListener::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
        ::unlink(path_.c_str());
    }
}

bool LocalListener::Listen(const std::string& path) {
    Close();
    // A socket file that a crash left, or another user's in a folder of this user's, goes.
    ::unlink(path.c_str());
    // Not longer than the shortest name at the path, so that it fits wherever the path does.
    std::string folder = FolderOf(path) + "/.XXXXXX";
    sockaddr_un address{};
    // mkdtemp replaces the trailing XXXXXX in place and makes the folder with mode 0700, so other
    // users cannot reach the socket inside while its own mode is still open.
    const bool made = ::mkdtemp(folder.data()) != nullptr;
    const std::string inFolder = folder + "/s";
    const int descriptor =
        made ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    // Each step runs only if every step before it succeeded. The rename comes last, so the path
    // holds a socket only once that socket listens and has mode 0700.
    const bool listening =
        descriptor >= 0 && ToAddress(inFolder, address) &&
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(descriptor, kBacklog) == 0 && ::chmod(inFolder.c_str(), S_IRWXU) == 0 &&
        ::rename(inFolder.c_str(), path.c_str()) == 0;
    // errno is saved before the cleanup calls below, which may overwrite it, so Problem() reports
    // the step that failed.
    const int failure = errno;
    // After a successful rename the inner name no longer exists, so the unlink just fails and
    // rmdir removes the now empty folder; after a failure both are removed.
    if (made) {
        ::unlink(inFolder.c_str());
        ::rmdir(folder.c_str());
    }
    if (!listening) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        problem_ = SystemErrorText(failure);
        return false;
    }
    descriptor_ = descriptor;
    path_ = path;
    problem_.clear();
    return true;
}

// Returns at the first accepted connection, and EINTR or ECONNABORTED tries again. Any other error
// returns -1, including EAGAIN when no connection waits, since the socket is non-blocking; starved
// is set only for a lack of descriptors or memory. A closed listener gives the default {-1,
// false}.
LocalListener::Taken LocalListener::TakeConnection() {
    while (descriptor_ >= 0) {
        const int connection =
            ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection >= 0) {
            return {connection, false};
        }
        // A connection that its client gave up before it was taken is skipped.
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        }
        return {-1, errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM};
    }
    return {};
}

// Example: with most 5000 and 6000 bytes waiting, it reads 4096 and then 904, and returns Some
// with 1000 bytes left in the socket. A recv of 0 or a hard error gives Ended and keeps what was
// appended before it; a most of 0 gives Some at once.
Received ReceiveAvailable(int descriptor, std::string& bytes, std::size_t most) {
    char buffer[4096];
    while (most > 0) {
        const ssize_t got = ::recv(descriptor, buffer, std::min(most, sizeof buffer), 0);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            most -= static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Received::Some;
        } else {
            return Received::Ended;
        }
    }
    return Received::Some;
}

// Stops at the first send that takes nothing, such as one into a full socket, and the rest of the
// bytes is not sent. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
void SendAvailable(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void CloseConnection(int descriptor) {
    ::close(descriptor);
}

}  // namespace vombra
