#include "lookup/startlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

#include "dictionary/translation.h"

namespace vombra {

StartLock::StartLock(const QString& path)
    : path_(path)
    , lock_(path) {
    // A lock is stale when its holder's process has ended (QLockFile looks), never by its age:
    // a start may hold it for a while.
    lock_.setStaleLockTime(0);
}

bool StartLock::Take(std::chrono::milliseconds wait) {
    if (lock_.tryLock(0)) {
        return true;
    }
    if (lock_.error() == QLockFile::LockFailedError && RemoveUnreadableLock() && lock_.tryLock(0)) {
        return true;
    }
    return lock_.error() == QLockFile::LockFailedError && lock_.tryLock(wait);
}

std::string StartLock::Problem() const {
    switch (lock_.error()) {
        case QLockFile::NoError:
            return {};
        case QLockFile::LockFailedError: {
            qint64 holder = 0;
            QString host;
            QString application;
            lock_.getLockInfo(&holder, &host, &application);
            return FormatText(Translate("The lock \"%s\" is held by process %lld"),
                              path_.toStdString().c_str(), static_cast<long long>(holder));
        }
        case QLockFile::PermissionError:
            return FormatText(Translate("Cannot make the lock \"%s\": no right to write there"),
                              path_.toStdString().c_str());
        case QLockFile::UnknownError:
            break;
    }
    return FormatText(Translate("Cannot make the lock \"%s\""), path_.toStdString().c_str());
}

// A lock without the holder's process in it is taken over at once unless a holder has it
// locked: QLockFile keeps a lock of the system on the file for as long as it holds it. One
// that this user cannot even open was not made by a start of this user's.
bool StartLock::RemoveUnreadableLock() {
    qint64 holder = 0;
    QString host;
    QString application;
    if (lock_.getLockInfo(&holder, &host, &application)) {
        return false;
    }
    const QByteArray path = QFile::encodeName(path_);
    const int file = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool held = file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) != 0;
    const bool removed = !held && ::unlink(path.constData()) == 0;
    if (file >= 0) {
        ::close(file);
    }
    return removed;
}

}  // namespace vombra
