#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vombra {

// The listening end of a local socket by its path, made with the system's calls alone: the
// window's counterpart of LocalClient and, like it, the one place of these calls, so that a
// port changes this file alone. Every descriptor is non-blocking and closed on exec.
class LocalListener {
public:
    LocalListener() = default;
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;
    // Stops listening and removes the socket file.
    ~LocalListener();

    // Replaces whatever file is at the path and listens there. The socket is made in a new
    // folder of this user's alone beside the path, closed to others, and only then renamed to
    // the path, so that no one else can ever reach it. False when that fails; Problem() then
    // gives the system's reason: "Permission denied".
    bool Listen(const std::string& path);
    const std::string& Problem() const { return problem_; }
    int Descriptor() const { return descriptor_; }

    // What taking the next waiting connection gave.
    struct Taken {
        int descriptor = -1;   // the connection, or -1 when none was taken
        bool starved = false;  // none could be taken for want of descriptors or memory
    };
    Taken TakeConnection();

private:
    void Close();

    int descriptor_ = -1;
    std::string path_;
    std::string problem_;
};

// What reading a connection gave.
enum class Received {
    Some,  // bytes, or nothing yet: the connection is open
    Ended  // the other end has closed (or the connection failed)
};

// Appends to `bytes` what has arrived on the connection, at most `most` bytes, without
// waiting.
Received ReceiveAvailable(int descriptor, std::string& bytes, std::size_t most);

// Writes the bytes without waiting, as far as the connection takes them.
void SendAvailable(int descriptor, std::string_view bytes);

void CloseConnection(int descriptor);

}  // namespace vombra
