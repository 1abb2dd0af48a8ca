#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vombra {

// A connection to a local socket by its path, made with the system's calls alone: it works
// before the application object exists, which a later start never needs to build. The one
// place of these calls, so that a port changes this file alone.
class LocalClient {
public:
    // Connects at once; Connected() tells whether something listens there.
    explicit LocalClient(const std::string& path);
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;
    ~LocalClient();

    bool Connected() const { return descriptor_ >= 0; }
    // The user id of the process that listens; nothing when the system cannot tell.
    std::optional<unsigned> PeerUserId() const;

    // False when not all bytes could be written within the time.
    bool Send(std::string_view bytes, std::chrono::milliseconds limit);
    // The bytes received up to and with the first line break, the end of the connection, the
    // limit of bytes or the end of the time, whichever comes first.
    std::string ReceiveLine(std::size_t longest, std::chrono::milliseconds limit);

private:
    int descriptor_ = -1;
};

}  // namespace vombra
