#include "dictionary/errors.h"

#include <filesystem>
#include <system_error>

#include <unicode/ustring.h>

#include "dictionary/filepath.h"

namespace vombra {

namespace {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string converted(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(converted.data(), static_cast<int32_t>(converted.size()), &length,
                         text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    converted.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return converted;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string converted(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(converted.data(), static_cast<int32_t>(converted.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    converted.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return converted;
}

// The full lower-case mapping, the same in every locale.
std::u16string LowerCase(std::u16string_view text) {
    std::u16string lower(text.size() * 3, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), text.data(),
                     static_cast<int32_t>(text.size()), "", &status);
    lower.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return lower;
}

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

std::string ReportText(std::string_view text) {
    constexpr char kFullStop = '.';
    std::string report(text);
    if (!report.empty() && static_cast<unsigned char>(report.back()) > kFullStop) {
        report += kFullStop;
    }
    return report;
}

std::string TitleFromFileName(std::string_view fileName) {
    const std::u16string name = Utf8ToUtf16(fileName.substr(0, fileName.find('.')));
    if (name.empty()) {
        return {};
    }
    return Utf16ToUtf8(name.substr(0, 1) + LowerCase(std::u16string_view(name).substr(1)));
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
