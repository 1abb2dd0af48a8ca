#include "dictionary/wholefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "dictionary/errors.h"
#include "dictionary/filepath.h"

namespace vombra {

namespace {

// The temporary file of a save is the target's name with this suffix, whose X mkstemp turns
// into letters and digits.
constexpr std::string_view kTemporaryNameSuffix = ".XXXXXX";

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor)
        : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(other.Release()) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    int Get() const { return descriptor_; }
    int Release() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_;
};

// False with errno set when the bytes could not all be written.
bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written == 0) {
            errno = ENOSPC;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether the name is what mkstemp makes of the template: each of its final X a letter or a
// digit. "history.trv.a1B2c3" fits "history.trv.XXXXXX"; "history.trv.bak" does not.
bool FitsTemplate(std::string_view name, std::string_view templateName) {
    const std::size_t fixed = templateName.find_last_not_of('X') + 1;
    return name.size() == templateName.size() &&
           name.substr(0, fixed) == templateName.substr(0, fixed) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(fixed), name.end(),
                       IsLetterOrDigit);
}

// A temporary file of a save of the target: of today's form, or of the form that saves have
// always had until now, so that the leftovers of earlier versions go too.
bool IsTemporaryNameOf(std::string_view name, std::string_view targetName) {
    const std::string target(targetName);
    return FitsTemplate(name, target + std::string(kTemporaryNameSuffix));
}

// Removes the file at path when it is a regular file that no running save holds (a save keeps
// its temporary file locked until the rename).
void RemoveUnheldFile(const std::filesystem::path& path) {
    FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    ::unlink(path.c_str());
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

namespace {

// Reads the rest of the open file.
LargeBytes ReadOpenFile(const std::string& path, int descriptor, const struct stat& status) {
    // One byte more than the file holds, so that the read that finds the end needs no
    // larger buffer.
    LargeBytes bytes;
    bytes.resize(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 0);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file has grown since fstat, or is not a regular file.
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileOpenError(path, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

// Opens the file for reading; a folder counts as a file that cannot be opened.
FileDescriptor OpenForReading(const std::string& path, struct stat& status) {
    FileDescriptor file(::open(NativeFilePath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw FileOpenError(path, errno);
    }
    if (::fstat(file.Get(), &status) != 0) {
        throw FileOpenError(path, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw FileOpenError(path, EISDIR);
    }
    return file;
}

}  // namespace

LargeBytes ReadWholeFile(const std::string& path) {
    struct stat status {};
    const FileDescriptor file = OpenForReading(path, status);
    return ReadOpenFile(path, file.Get(), status);
}

void ReplaceWholeFile(const std::string& path, std::string_view bytes) {
    const std::string target = NativeFilePath(path);
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        throw FileCreateError(path, EISDIR);
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        throw FileCreateError(path, errno);
    }

    std::string temporary = target + std::string(kTemporaryNameSuffix);
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) {
        throw FileCreateError(path, errno);
    }
    // Held until the rename (by a second descriptor, as the first is closed before it), so
    // that RemoveReplaceLeftovers of another process leaves this file alone.
    ::flock(file.Get(), LOCK_EX);
    const FileDescriptor lock(::dup(file.Get()));
    const auto discard = [&temporary] { ::unlink(temporary.c_str()); };
    if (::fchmod(file.Get(), exists ? (status.st_mode & 07777) : NewFileMode()) != 0) {
        const int error = errno;
        discard();
        throw FileCreateError(path, error);
    }
    if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0) {
        const int error = errno;
        discard();
        throw StreamWriteError(path, error);
    }
    if (::close(file.Release()) != 0) {
        const int error = errno;
        discard();
        throw StreamWriteError(path, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard();
        throw FileCreateError(path, error);
    }
}

void RemoveReplaceLeftovers(const std::string& path) {
    const std::filesystem::path target(NativeFilePath(path));
    const std::string targetName = target.filename().string();
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& entry = entries->path();
        if (IsTemporaryNameOf(entry.filename().string(), targetName)) {
            RemoveUnheldFile(entry);
        }
    }
}

}  // namespace vombra
