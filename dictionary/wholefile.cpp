#include "dictionary/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dictionary/errors.h"
#include "dictionary/filepath.h"

namespace vombra {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor)
        : descriptor_(descriptor) {}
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

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

LargeBytes ReadWholeFile(const std::string& path) {
    FileDescriptor file(::open(NativeFilePath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw FileOpenError(path, errno);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw FileOpenError(path, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw FileOpenError(path, EISDIR);
    }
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
        const ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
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

    std::string temporary = target + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) {
        throw FileCreateError(path, errno);
    }
    const auto discard = [&temporary] { ::unlink(temporary.c_str()); };
    if (::fchmod(file.Get(), exists ? (status.st_mode & 07777) : NewFileMode()) != 0) {
        const int error = errno;
        discard();
        throw FileCreateError(path, error);
    }
    if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0) {
        discard();
        throw StreamWriteError();
    }
    if (::close(file.Release()) != 0) {
        discard();
        throw StreamWriteError();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard();
        throw FileCreateError(path, error);
    }
}

}  // namespace vombra
