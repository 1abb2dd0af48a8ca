#include "dictionary/linelist.h"

#include <cstring>
#include <utility>

#include "dictionary/errors.h"
#include "dictionary/wholefile.h"

namespace vombra {

std::string LineList::Get(int index) const {
    return std::string(At(index));
}

std::string_view LineList::At(int index) const {
    CheckIndex(index);
    const Span& span = spans_[static_cast<std::size_t>(index)];
    return std::string_view(bytes_.data() + span.start, span.length);
}

void LineList::Append(std::string text) {
    Insert(Count(), std::move(text));
}

void LineList::Insert(int index, std::string text) {
    if (index != Count()) {
        CheckIndex(index);
    }
    const Span span{bytes_.size(), text.size()};
    bytes_ += text;
    spans_.insert(spans_.begin() + index, span);
}

void LineList::Delete(int index) {
    CheckIndex(index);
    unusedBytes_ += spans_[static_cast<std::size_t>(index)].length;
    spans_.erase(spans_.begin() + index);
    // A list that keeps changing (the history) must not keep every line it ever held.
    if (unusedBytes_ > 4096 && unusedBytes_ > bytes_.size() / 2) {
        *this = FromText(ToText());
    }
}

void LineList::Clear() {
    bytes_.clear();
    spans_.clear();
    unusedBytes_ = 0;
}

// A folder counts as a file that cannot be opened.
void LineList::LoadFromFile(const std::string& path) {
    LineList loaded;
    loaded.bytes_ = ReadWholeFile(path);
    loaded.CutIntoLines();
    *this = std::move(loaded);
}

void LineList::SaveToFile(const std::string& path) const {
    ReplaceWholeFile(path, ToText());
}

void LineList::RemoveSaveLeftovers(const std::string& path) {
    RemoveReplaceLeftovers(path);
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
        text.append(bytes_.data() + span.start, span.length);
        text += "\r\n";
    }
    return text;
}

void LineList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw ListIndexError(index);
    }
}

// Cuts the text into lines in place: the spans point into the text as it was read. Nothing is
// read past the text's end.
void LineList::CutIntoLines() {
    spans_.clear();
    unusedBytes_ = 0;
    const char* const begin = bytes_.data();
    const char* end = begin + bytes_.size();
    if (const void* nul = std::memchr(begin, '\0', bytes_.size())) {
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
