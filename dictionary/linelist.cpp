#include "dictionary/linelist.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "dictionary/errors.h"
#include "dictionary/filepath.h"

namespace vombra {

namespace {

// The temporary file of a save is the target's name with this suffix, whose X mkstemp turns
// into letters and digits. kFirstTemporaryNameSuffix is the form it has always had so far.
constexpr std::string_view kTemporaryNameSuffix = ".XXXXXX";
constexpr std::string_view kFirstTemporaryNameSuffix = ".XXXXXX";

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

// Reads the whole open file.
LargeBytes ReadWholeFile(const std::string& path, int descriptor, const struct stat& status) {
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
    return FitsTemplate(name, target + std::string(kTemporaryNameSuffix)) ||
           FitsTemplate(name, target + std::string(kFirstTemporaryNameSuffix));
}

// Removes the file at path when it is a regular file that no running save holds (a save keeps its
// temporary file locked until the rename).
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

std::string LineList::Get(int index) const {
    return std::string(At(index));
}

std::string_view LineList::At(int index) const {
    CheckIndex(index);
    const Span& span = spans_[static_cast<std::size_t>(index)];
    return std::string_view(Text() + span.start, span.length);
}

void LineList::Append(std::string text) {
    Insert(Count(), std::move(text));
}

void LineList::Insert(int index, std::string text) {
    if (index != Count()) {
        CheckIndex(index);
    }
    CopyMappedText();
    const Span span{bytes_.size(), text.size()};
    bytes_ += text;
    spans_.insert(spans_.begin() + index, span);
}

void LineList::Delete(int index) {
    CheckIndex(index);
    unusedBytes_ += spans_[static_cast<std::size_t>(index)].length;
    spans_.erase(spans_.begin() + index);
    // A list that keeps changing (the history) must not keep every line it ever held.
    if (unusedBytes_ > 4096 && unusedBytes_ > TextSize() / 2) {
        *this = FromText(ToText());
    }
}

void LineList::Clear() {
    mapping_.reset();
    bytes_.clear();
    spans_.clear();
    unusedBytes_ = 0;
}

// A folder counts as a file that cannot be opened.
void LineList::LoadFromFile(const std::string& path) {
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
    LineList loaded;
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        loaded.mapping_ = MappedFile::Map(file.Get(), static_cast<std::size_t>(status.st_size));
    }
    if (!loaded.mapping_) {
        loaded.bytes_ = ReadWholeFile(path, file.Get(), status);
    }
    loaded.CutIntoLines();
    if (loaded.mapping_) {
        loaded.mapping_->ReleasePages();
    }
    *this = std::move(loaded);
}

void LineList::SaveToFile(const std::string& path) const {
    const std::filesystem::path target(NativeFilePath(path));
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        throw FileCreateError(path, EISDIR);
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        throw FileCreateError(path, errno);
    }

    std::string temporary = target.string() + std::string(kTemporaryNameSuffix);
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) {
        throw FileCreateError(path, errno);
    }
    // Held until the rename (by a second descriptor, as the first is closed before it), so
    // that RemoveSaveLeftovers of another process leaves this file alone.
    ::flock(file.Get(), LOCK_EX);
    const FileDescriptor lock(::dup(file.Get()));
    const auto discard = [&temporary] { ::unlink(temporary.c_str()); };
    ::fchmod(file.Get(), exists ? (status.st_mode & 07777) : NewFileMode());

    if (!WriteAll(file.Get(), ToText()) || ::fsync(file.Get()) != 0) {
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

void LineList::RemoveSaveLeftovers(const std::string& path) {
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

LineList LineList::FromText(std::string_view bytes) {
    LineList list;
    list.bytes_.assign(bytes);
    list.CutIntoLines();
    return list;
}

std::string LineList::ToText() const {
    std::size_t size = 0;
    for (const Span& span : spans_) {
        size += span.length + 2;
    }
    std::string text;
    text.reserve(size);
    for (const Span& span : spans_) {
        text.append(Text() + span.start, span.length);
        text += "\r\n";
    }
    return text;
}

void LineList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw ListIndexError(index);
    }
}

// The lines will change: they move into memory of the list's own.
void LineList::CopyMappedText() {
    if (mapping_) {
        bytes_.assign(mapping_->Data(), mapping_->Size());
        mapping_.reset();
    }
}

// Cuts the text into lines in place: the spans point into the text as it was read. Nothing is
// read past the text's end (a mapped file has no NUL after it).
void LineList::CutIntoLines() {
    spans_.clear();
    unusedBytes_ = 0;
    const char* const begin = Text();
    const char* end = begin + TextSize();
    if (const void* nul = std::memchr(begin, '\0', TextSize())) {
        end = static_cast<const char*>(nul);  // the text ends there
    }
    // One line a line feed is the common case; the list then never grows while it is cut.
    std::size_t lineFeeds = 0;
    for (const char* feed = begin;
         (feed = static_cast<const char*>(std::memchr(feed, '\n', end - feed))); ++feed) {
        ++lineFeeds;
    }
    spans_.reserve(lineFeeds + 1);
    const char* position = begin;
    // The next line feed at or after the position (or the end), looked for again only once
    // passed, so that a text of lone CRs is not searched to its end at every line.
    const char* feed = begin;
    bool feedFound = false;
    while (position != end) {
        if (!feedFound || feed < position) {
            feed = static_cast<const char*>(std::memchr(position, '\n', end - position));
            feed = feed == nullptr ? end : feed;
            feedFound = true;
        }
        const char* lineEnd = feed;
        if (const void* carriageReturn = std::memchr(position, '\r', feed - position)) {
            lineEnd = static_cast<const char*>(carriageReturn);
        }
        spans_.push_back(Span{static_cast<std::size_t>(position - begin),
                              static_cast<std::size_t>(lineEnd - position)});
        position = lineEnd;
        if (position != end && *position == '\r') {
            ++position;
        }
        if (position != end && *position == '\n') {
            ++position;
        }
    }
}

}  // namespace vombra
