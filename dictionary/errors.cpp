#include "dictionary/errors.h"

#include <filesystem>
#include <system_error>

#include "dictionary/filepath.h"

namespace vombra {

namespace {

std::string Format(std::string_view pattern, const std::string& path, int systemError) {
    std::string text(pattern);
    text += '"';
    text += FullPathForMessage(path);
    text += "\". ";
    text += SystemErrorText(systemError);
    return text;
}

}  // namespace

// Not inlined, so that the return address is the place that raised the error.
[[gnu::noinline]] Error::Error(const std::string& text)
    : std::runtime_error(text)
    , address_(__builtin_extract_return_addr(__builtin_return_address(0))) {}

const char* Error::ClassName() const {
    return "Error";
}

ListIndexError::ListIndexError(int index)
    : Error("List index out of bounds (" + std::to_string(index) + ")") {}

const char* ListIndexError::ClassName() const {
    return "ListIndexError";
}

FileOpenError::FileOpenError(const std::string& path, int systemError)
    : Error(Format("Cannot open file ", path, systemError)) {}

const char* FileOpenError::ClassName() const {
    return "FileOpenError";
}

FileCreateError::FileCreateError(const std::string& path, int systemError)
    : Error(Format("Cannot create file ", path, systemError)) {}

const char* FileCreateError::ClassName() const {
    return "FileCreateError";
}

StreamWriteError::StreamWriteError(const std::string& path, int systemError)
    : Error(Format("Stream write error in file ", path, systemError)) {}

const char* StreamWriteError::ClassName() const {
    return "StreamWriteError";
}

ConverterMissingError::ConverterMissingError(const std::string& codePage)
    : Error("ICU has no converter for " + codePage) {}

const char* ConverterMissingError::ClassName() const {
    return "ConverterMissingError";
}

CollationMissingError::CollationMissingError(const std::string& whose)
    : Error("ICU has no collation for " + whose) {}

const char* CollationMissingError::ClassName() const {
    return "CollationMissingError";
}

TransliteratorMissingError::TransliteratorMissingError(const std::string& rules)
    : Error("ICU has no transliterator " + rules) {}

const char* TransliteratorMissingError::ClassName() const {
    return "TransliteratorMissingError";
}

CollationFailedError::CollationFailedError(const std::string& icuErrorName)
    : Error("ICU could not compare two texts (" + icuErrorName + ")") {}

const char* CollationFailedError::ClassName() const {
    return "CollationFailedError";
}

std::string SystemErrorText(int systemError) {
    std::string text = std::system_category().message(systemError);
    while (!text.empty() &&
           (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::string FullPathForMessage(const std::string& path) {
    const std::string portable = NativeFilePath(path);
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(portable, ignored);
    return (absolute.empty() ? std::filesystem::path(portable) : absolute)
        .make_preferred()
        .lexically_normal()
        .string();
}

}  // namespace vombra
