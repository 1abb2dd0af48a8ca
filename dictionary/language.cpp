#include "dictionary/language.h"

#include <filesystem>
#include <fstream>

#include "dictionary/filepath.h"

namespace vombra {

namespace {

bool IsAsciiLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

}  // namespace

bool IsLanguageTag(std::string_view text) {
    if (text.empty() || text.size() > kLongestLanguageTag || !IsAsciiLetter(text.front())) {
        return false;
    }
    for (const char character : text) {
        if (!IsAsciiLetter(character) && character != '_') {
            return false;
        }
    }
    return true;
}

std::string ReadDictionaryLanguage(const std::string& path) {
    const std::string nativePath = NativeFilePath(path);
    // Anything but a plain file (a pipe would never end) records nothing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(nativePath, error)) {
        return {};
    }
    std::ifstream file(nativePath, std::ios::binary);
    // One byte more than the longest record, so that a longer file is told from it.
    std::string record(kLongestLanguageTag + 3, '\0');
    file.read(record.data(), static_cast<std::streamsize>(record.size()));
    record.resize(static_cast<std::size_t>(file.gcount()));
    std::string_view tag = record;
    if (tag.ends_with("\r\n")) {
        tag.remove_suffix(2);
    } else if (tag.ends_with('\n')) {
        tag.remove_suffix(1);
    }
    return IsLanguageTag(tag) ? std::string(tag) : std::string();
}

}  // namespace vombra
