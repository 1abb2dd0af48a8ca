/*
 * Wraps a read-only POSIX file descriptor that one owner closes. Open turns the path into its
 * native form, keeps it, opens the file and rejects folders. Identity then describes the open
 * file, and IdentityAtPath whatever the kept path names now, so a file renamed over the path shows
 * up as a different inode. Moves hand over the descriptor and leave -1 behind, so only one object
 * closes it.
 */
#include "dictionary/openfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dictionary/errors.h"
#include "dictionary/filepath.h"

namespace vombra {

namespace {

// The write time becomes one count of nanoseconds: tv_sec 2 and tv_nsec 5 give 2000000005.
FileIdentity IdentityOf(const struct stat& status) {
    return FileIdentity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

OpenFile::OpenFile(OpenFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1))
    , nativePath_(std::move(other.nativePath_)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    // Without this check, a self-move would close the descriptor it goes on holding.
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        nativePath_ = std::move(other.nativePath_);
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

OpenFile OpenFile::Open(const std::string& path) {
    OpenFile file;
    file.nativePath_ = NativeFilePath(path);
    file.descriptor_ = ::open(file.nativePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.descriptor_ < 0) {
        throw FileOpenError(path, errno);
    }
    struct stat status {};
    // A throw from here on closes the already opened descriptor through file's destructor.
    if (::fstat(file.descriptor_, &status) != 0) {
        throw FileOpenError(path, errno);
    }
    // Opening a folder read-only succeeds, so folders can only be refused after fstat, with EISDIR
    // as the reason.
    if (S_ISDIR(status.st_mode)) {
        throw FileOpenError(path, EISDIR);
    }
    return file;
}

bool OpenFile::Identity(FileIdentity& identity) const {
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
        return false;
    }
    identity = IdentityOf(status);
    return true;
}

bool OpenFile::IdentityAtPath(FileIdentity& identity) const {
    struct stat status {};
    if (descriptor_ < 0 || ::stat(nativePath_.c_str(), &status) != 0) {
        return false;
    }
    identity = IdentityOf(status);
    return true;
}

std::size_t OpenFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t length) const {
    std::size_t filled = 0;
    // pread may return fewer bytes than asked, so the loop continues from where it stopped. A
    // return of 0 (end of file) or an error other than EINTR ends it with the count so far. With
    // length 100 and 60 bytes left, the first call gives 60, the next gives 0, and 60 is returned.
    while (descriptor_ >= 0 && filled < length) {
        const ssize_t got = ::pread(descriptor_, buffer + filled, length - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

}  // namespace vombra
