/*
 * Connects to a stream socket in the file system by its path and then talks to it without
 * blocking, with each Send or ReceiveLine bounded by its own deadline. The constructor leaves
 * either a connected, non-blocking descriptor or -1. Every method checks Connected() first, so
 * after a failed connection Send returns false and ReceiveLine returns an empty string. Both
 * transfer loops answer EAGAIN or EINTR by polling until the deadline, which RemainingMilliseconds
 * turns into poll's timeout.
 */
#include "lookup/localclient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lookup/peercredentials.h"

namespace vombra {

namespace {

using Clock = std::chrono::steady_clock;

// A passed deadline gives 0 rather than a negative number, because poll treats a negative timeout
// as waiting forever; with 0 it only checks readiness and returns at once.
int RemainingMilliseconds(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Gives true once poll reports the descriptor ready, and an error or hang-up also counts as ready.
// An interrupted poll is retried with the time then left, and a timeout or any other failure gives
// false.
bool WaitFor(int descriptor, short events, Clock::time_point deadline) {
    pollfd wanted{descriptor, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&wanted, 1, RemainingMilliseconds(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

LocalClient::LocalClient(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for a terminating zero in the zeroed sun_path, so a path that fills it
    // leaves the client unconnected without making a socket.
    if (path.size() >= sizeof address.sun_path) {
        return;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    descriptor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0) {
        return;
    }
    // A local connect answers at once: it is taken into the listener's queue or refused.
    if (::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
        return;
    }
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
}

LocalClient::~LocalClient() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::optional<unsigned> LocalClient::PeerUserId() const {
    return Connected() ? vombra::PeerUserId(descriptor_) : std::nullopt;
}

// Example: with the socket's buffer full, send fails with EAGAIN, WaitFor sleeps until the socket
// is writable, and the loop sends the remaining bytes. A send that returns 0 also leads to a wait.
bool LocalClient::Send(std::string_view bytes, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Connected() && !bytes.empty()) {
        const ssize_t written = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!WaitFor(descriptor_, POLLOUT, deadline)) {
            return false;
        }
    }
    return Connected();
}

std::string LocalClient::ReceiveLine(std::size_t longest, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::string line;
    // Reads one byte per recv, so nothing past the line break is taken from the socket. Example:
    // with longest 3 and "abcd\n" waiting, it returns "abc".
    while (Connected() && line.size() < longest && (line.empty() || line.back() != '\n')) {
        char byte = 0;
        const ssize_t got = ::recv(descriptor_, &byte, 1, 0);
        if (got == 1) {
            line += byte;
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        } else if (!WaitFor(descriptor_, POLLIN, deadline)) {
            break;
        }
    }
    return line;
}

}  // namespace vombra
