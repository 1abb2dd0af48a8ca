/*
 * Asks the kernel which user is at the far end of a connected local socket, with SO_PEERCRED where
 * the headers define it and getpeereid otherwise. It also gives this process's real user id to
 * compare that answer against.
 */
#include "lookup/peercredentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace vombra {

std::optional<unsigned> PeerUserId(long long descriptor) {
#if defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A reply whose size differs from ucred is treated as no answer.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) !=
            0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    return static_cast<unsigned>(credentials.uid);
#else
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(static_cast<int>(descriptor), &user, &group) != 0) {
        return std::nullopt;
    }
    return static_cast<unsigned>(user);
#endif
}

unsigned CurrentUserId() {
    return static_cast<unsigned>(::getuid());
}

}  // namespace vombra
