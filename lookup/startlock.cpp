#include "lookup/startlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include <QFile>

#include "dictionary/translation.h"

namespace vombra {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(5);

// Whether the file open as `file` is still the one that `path` names: a holder removes the
// file as it lets go, and a lock on the removed file locks nothing.
bool StillNamed(int file, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(file, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

StartLock::StartLock(const QString& path)
    : path_(QFile::encodeName(path).toStdString()) {}

StartLock::~StartLock() {
    if (file_ >= 0) {
        // Removed while still held, so that no start locks the file on its way out.
        ::unlink(path_.c_str());
        ::close(file_);
    }
}

bool StartLock::Take(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const Attempt attempt = TryOnce();
        if (attempt != Attempt::Held || std::chrono::steady_clock::now() >= deadline) {
            return attempt == Attempt::Taken;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

std::string StartLock::Problem() const {
    return problem_;
}

StartLock::Attempt StartLock::TryOnce() {
    // The file may go between the open and the lock, when its holder lets go: then once more.
    for (int round = 0; round < 3; ++round) {
        const int file = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0) {
            // One that this user cannot even open was not made by a start of this user's.
            if (errno == EACCES && round == 0 && ::unlink(path_.c_str()) == 0) {
                continue;
            }
            if (errno == EACCES) {
                problem_ =
                    FormatText(Translate("Cannot make the lock \"%s\": no right to write there"),
                               path_.c_str());
            } else {
                problem_ = CannotMakeProblem();
            }
            return Attempt::Failed;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            problem_ = held ? HolderProblem(file) : CannotMakeProblem();
            ::close(file);
            return held ? Attempt::Held : Attempt::Failed;
        }
        if (!StillNamed(file, path_)) {
            ::close(file);
            continue;
        }
        // The holder's name is for the message of a start that finds the lock held: the lock
        // holds without it, and nothing waits for the disk.
        const std::string holder = std::to_string(::getpid()) + "\n";
        if (::ftruncate(file, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::pwrite(file, holder.data(), holder.size(), 0);
        }
        file_ = file;
        problem_.clear();
        return Attempt::Taken;
    }
    problem_ = CannotMakeProblem();
    return Attempt::Failed;
}

// The process named in the first line of the file open as `file`; 0 when it names none.
std::string StartLock::HolderProblem(int file) const {
    char text[32] = {};
    const ssize_t read = ::pread(file, text, sizeof text - 1, 0);
    long long holder = read > 0 ? std::strtoll(text, nullptr, 10) : 0;
    holder = std::max(0LL, holder);
    return FormatText(Translate("The lock \"%s\" is held by process %lld"), path_.c_str(), holder);
}

std::string StartLock::CannotMakeProblem() const {
    return FormatText(Translate("Cannot make the lock \"%s\""), path_.c_str());
}

}  // namespace vombra
