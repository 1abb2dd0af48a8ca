#pragma once

#include <chrono>
#include <string>

#include <QString>

namespace vombra {

// The lock that one start holds from its look for a window that runs until it listens, so
// that of two starts at the same moment one listens and the other finds it. It is a lock of
// the system on the file (flock), which ends with its holder's process however that ends; the
// file names the holder's process for the message of a start that finds it held.
class StartLock {
public:
    explicit StartLock(const QString& path);
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    // Releases the lock, if taken, and removes its file.
    ~StartLock();

    // Takes the lock. A file that no running process holds (one left by a crash, empty, or
    // unreadable) is taken over at once; one whose holder runs is waited for, at most `wait`.
    // False when it could not be taken, and Problem() says why.
    bool Take(std::chrono::milliseconds wait);
    std::string Problem() const;

private:
    enum class Attempt { Taken, Held, Failed };
    Attempt TryOnce();
    std::string HolderProblem(int file) const;
    std::string CannotMakeProblem() const;

    std::string path_;
    int file_ = -1;
    std::string problem_;
};

}  // namespace vombra
