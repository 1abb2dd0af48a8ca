#pragma once

#include <optional>

namespace vombra {

// The operating system's word on who is at the other end of a local socket: the one place
// that asks it, so that a port changes this file alone.

// The user id of the process at the other end of the connected local socket; nothing when
// the system cannot tell.
std::optional<unsigned> PeerUserId(long long descriptor);

// The user id this process runs as.
unsigned CurrentUserId();

}  // namespace vombra
