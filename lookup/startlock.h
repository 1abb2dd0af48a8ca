#pragma once

#include <chrono>
#include <string>

#include <QLockFile>
#include <QString>

namespace vombra {

// The lock that one start holds from its look for a window that runs until it listens, so
// that of two starts at the same moment one listens and the other finds it.
class StartLock {
public:
    explicit StartLock(const QString& path);

    // Takes the lock. One whose holder no longer runs, and one that is empty or cannot be
    // read (a crash or a full disk can leave either), is taken over at once; one whose holder
    // runs is waited for, at most `wait`. False when it could not be taken, and Problem() says
    // why.
    bool Take(std::chrono::milliseconds wait);
    std::string Problem() const;

private:
    bool RemoveUnreadableLock();

    QString path_;
    QLockFile lock_;
};

}  // namespace vombra
