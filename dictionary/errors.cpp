/*
 * Builds the texts of the program's error classes and the helpers they share. Each constructor
 * formats a translated message, and the file errors add the absolute path and the system's text.
 * Text helpers convert between UTF-8 and UTF-16 with ICU, so that TitleFromFileName lower-cases
 * whole characters rather than bytes. ReportText, SystemErrorText and FullPathForMessage trim or
 * normalize texts for reports.
 */
#include "dictionary/errors.h"

#include <filesystem>
#include <system_error>

#include <unicode/ustring.h>

#include "dictionary/filepath.h"
#include "dictionary/translation.h"

namespace vombra {

namespace {

// Invalid UTF-8 becomes U+FFFD instead of failing. A UTF-8 text never needs more UTF-16 units than
// it has bytes, so text.size() units suffice. Any ICU failure gives an empty result.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string converted(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(converted.data(), static_cast<int32_t>(converted.size()), &length,
                         text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    converted.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return converted;
}

// Each UTF-16 unit takes at most three UTF-8 bytes, hence the size. Any ICU failure gives an empty
// result.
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
    // Three units per input unit leave room for mappings that lengthen a character. A failing
    // status, such as a buffer that is still too small, gives an empty text.
    std::u16string lower(text.size() * 3, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), text.data(),
                     static_cast<int32_t>(text.size()), "", &status);
    lower.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return lower;
}

// A text about a file: the format takes the absolute path, then the system's message.
std::string FileText(const char* format, const std::string& path, int systemError) {
    return FormatText(format, FullPathForMessage(path).c_str(),
                      SystemErrorText(systemError).c_str());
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
    : Error(FormatText(Translate("List index out of bounds (%d)"), index)) {}

const char* ListIndexError::ClassName() const {
    return "ListIndexError";
}

FileOpenError::FileOpenError(const std::string& path, int systemError)
    : Error(FileText(Translate("Cannot open file \"%s\". %s"), path, systemError)) {}

const char* FileOpenError::ClassName() const {
    return "FileOpenError";
}

FileCreateError::FileCreateError(const std::string& path, int systemError)
    : Error(FileText(Translate("Cannot create file \"%s\". %s"), path, systemError)) {}

const char* FileCreateError::ClassName() const {
    return "FileCreateError";
}

StreamWriteError::StreamWriteError(const std::string& path, int systemError)
    : Error(FileText(Translate("Stream write error in file \"%s\". %s"), path, systemError)) {}

const char* StreamWriteError::ClassName() const {
    return "StreamWriteError";
}

ConverterMissingError::ConverterMissingError(const std::string& codePage)
    : Error(FormatText(Translate("ICU has no converter for %s"), codePage.c_str())) {}

const char* ConverterMissingError::ClassName() const {
    return "ConverterMissingError";
}

// An empty locale stands for the user's default and gets a text without a quoted name, which is
// how history.cpp raises it.
CollationMissingError::CollationMissingError(const std::string& locale)
    : Error(locale.empty() ? std::string(Translate("ICU has no collation for the user's locale"))
                           : FormatText(Translate("ICU has no collation for the locale \"%s\""),
                                        locale.c_str())) {}

const char* CollationMissingError::ClassName() const {
    return "CollationMissingError";
}

TransliteratorMissingError::TransliteratorMissingError(const std::string& rules)
    : Error(FormatText(Translate("ICU has no transliterator %s"), rules.c_str())) {}

const char* TransliteratorMissingError::ClassName() const {
    return "TransliteratorMissingError";
}

CollationFailedError::CollationFailedError(const std::string& icuErrorName)
    : Error(FormatText(Translate("ICU could not compare two texts (%s)"), icuErrorName.c_str())) {}

const char* CollationFailedError::ClassName() const {
    return "CollationFailedError";
}

std::string ReportText(std::string_view text) {
    constexpr char kFullStop = '.';
    std::string report(text);
    // The last byte is compared unsigned. A ')' (0x29) or a '.' stays as it is, while letters,
    // digits and UTF-8 tail bytes (0x80 and up) get a full stop.
    if (!report.empty() && static_cast<unsigned char>(report.back()) > kFullStop) {
        report += kFullStop;
    }
    return report;
}

std::string TitleFromFileName(std::string_view fileName) {
    // For a name with no dot, find gives npos and substr keeps the whole name. A name that starts
    // with a dot gives an empty title.
    const std::u16string name = Utf8ToUtf16(fileName.substr(0, fileName.find('.')));
    if (name.empty()) {
        return {};
    }
    // The first UTF-16 unit is kept and the rest is lower-cased: "MyApp.bin" -> "M" + "yapp" ->
    // "Myapp".
    return Utf16ToUtf8(name.substr(0, 1) + LowerCase(std::u16string_view(name).substr(1)));
}

std::string SystemErrorText(int systemError) {
    std::string text = std::system_category().message(systemError);
    // The comparison is unsigned so that bytes of multibyte characters are never taken for
    // whitespace. For example, "No such file or directory.\n" -> "No such file or directory".
    while (!text.empty() &&
           (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::string FullPathForMessage(const std::string& path) {
    const std::string portable = NativeFilePath(path);
    std::error_code ignored;
    // absolute reports a failure through the error code and returns an empty path, and the
    // relative path is then used as it is. lexically_normal resolves "." and ".." without touching
    // the disk: "a/./b/../c" under /home/u gives /home/u/a/c.
    std::filesystem::path absolute = std::filesystem::absolute(portable, ignored);
    return (absolute.empty() ? std::filesystem::path(portable) : absolute)
        .make_preferred()
        .lexically_normal()
        .string();
}

}  // namespace vombra
