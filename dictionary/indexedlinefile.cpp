#include "dictionary/indexedlinefile.h"

#include <algorithm>
#include <cstring>

#include "dictionary/errors.h"

namespace vombra {

IndexedLineFile IndexedLineFile::Open(const std::string& path) {
    IndexedLineFile lines;
    lines.file_ = OpenFile::Open(path);
    if (!lines.file_.Identity(lines.identity_)) {
        throw FileOpenError(path, EIO);
    }
    lines.opened_ = true;
    lines.complete_ = false;
    if (lines.identity_.size == 0) {
        lines.Complete(0);
    }
    return lines;
}

bool IndexedLineFile::IndexMore(std::size_t bytes) {
    if (complete_ || changed_) {
        return false;
    }
    if (!OpenFileUnchanged()) {
        changed_ = true;
        return false;
    }
    if (!block_) {
        block_ = std::make_unique<char[]>(kIndexBlockBytes);
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
        {std::max<std::size_t>(bytes, 1), kIndexBlockBytes, identity_.size - scanned_}));
    if (file_.ReadAt(scanned_, block_.get(), wanted) != wanted) {
        changed_ = true;
        return false;
    }
    Scan(block_.get(), wanted);
    if (!complete_ && scanned_ == identity_.size) {
        Complete(scanned_);
    }
    return !complete_;
}

int IndexedLineFile::Count() {
    while (IndexMore()) {
    }
    return static_cast<int>(starts_.size());
}

std::optional<std::string> IndexedLineFile::Read(int index, std::size_t maxBytes) {
    if (index < 0) {
        throw ListIndexError(index);
    }
    const auto line = static_cast<std::size_t>(index);
    // The line ends where the next one starts, or at the text's end.
    while (starts_.size() <= line + 1 && IndexMore()) {
    }
    if (changed_) {
        return std::nullopt;
    }
    if (line >= starts_.size()) {
        throw ListIndexError(index);
    }
    const std::uint64_t start = starts_[line];
    const std::uint64_t span = (line + 1 < starts_.size() ? starts_[line + 1] : textEnd_) - start;
    // The line break is at most two bytes: what lies beyond maxBytes and them is never needed.
    const std::size_t wanted = static_cast<std::size_t>(
        maxBytes >= span ? span : std::min<std::uint64_t>(span, std::uint64_t{maxBytes} + 2));
    if (!OpenFileUnchanged()) {
        return std::nullopt;
    }
    std::string bytes(wanted, '\0');
    if (file_.ReadAt(start, bytes.data(), wanted) != wanted || !OpenFileUnchanged()) {
        return std::nullopt;
    }
    if (wanted == span && !bytes.empty() && bytes.back() == '\n') {
        bytes.pop_back();
    }
    if (wanted == span && !bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    if (bytes.size() > maxBytes) {
        bytes.resize(maxBytes);
    }
    // A line holds no break and no NUL: bytes that do are not the text that was indexed.
    if (bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        return std::nullopt;
    }
    return bytes;
}

bool IndexedLineFile::Changed() const {
    if (!opened_) {
        return false;
    }
    FileIdentity atPath;
    return changed_ || !OpenFileUnchanged() || !file_.IdentityAtPath(atPath) || atPath != identity_;
}

bool IndexedLineFile::OpenFileUnchanged() const {
    FileIdentity now;
    return file_.Identity(now) && now == identity_;
}

// Finds the line starts in the next bytes of the file, as LineList cuts its text: CR LF, a lone
// LF and a lone CR each end a line, and a NUL byte ends the text.
void IndexedLineFile::Scan(const char* block, std::size_t length) {
    const std::uint64_t base = scanned_;
    scanned_ += length;
    const char* end = block + length;
    if (const void* nul = std::memchr(block, '\0', length)) {
        end = static_cast<const char*>(nul);
    }
    const char* position = block;
    // The next line feed at or after the position (or the end), looked for again only once
    // passed, so that a run of lone CRs is not searched to its end at every line.
    const char* feed = nullptr;
    while (position != end) {
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (*position == '\n') {
                ++position;
                continue;
            }
        }
        if (atLineStart_) {
            starts_.push_back(base + static_cast<std::uint64_t>(position - block));
            atLineStart_ = false;
        }
        if (feed == nullptr || feed < position) {
            feed = static_cast<const char*>(std::memchr(position, '\n', end - position));
            feed = feed == nullptr ? end : feed;
        }
        const char* lineBreak = feed;
        if (const void* carriageReturn = std::memchr(position, '\r', feed - position)) {
            lineBreak = static_cast<const char*>(carriageReturn);
        }
        if (lineBreak == end) {
            break;  // the line goes on in the next block
        }
        atLineStart_ = true;
        afterCarriageReturn_ = *lineBreak == '\r';
        position = lineBreak + 1;
    }
    if (end != block + length) {
        Complete(base + static_cast<std::uint64_t>(end - block));
    }
}

void IndexedLineFile::Complete(std::uint64_t textEnd) {
    complete_ = true;
    textEnd_ = textEnd;
    block_.reset();
    starts_.shrink_to_fit();
}

}  // namespace vombra
