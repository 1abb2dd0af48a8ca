#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vombra {

// The one exception family of Vombra. what() is the exact text the user sees (before the
// report's full-stop rule), in the user's language once the program uses its message
// catalogue (dictionary/translation.h); ClassName() names the kind of failure for the report of
// errors that nothing handled; Address() is where it was raised.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text);
    virtual const char* ClassName() const;
    const void* Address() const { return address_; }

private:
    const void* address_;
};

// "List index out of bounds (%d)"
class ListIndexError : public Error {
public:
    explicit ListIndexError(int index);
    const char* ClassName() const override;
};

// "Cannot open file "%s". %s": the absolute path and the system's message.
class FileOpenError : public Error {
public:
    FileOpenError(const std::string& path, int systemError);
    const char* ClassName() const override;
};

// "Cannot create file "%s". %s"
class FileCreateError : public Error {
public:
    FileCreateError(const std::string& path, int systemError);
    const char* ClassName() const override;
};

// "Stream write error in file "%s". %s": a write that stopped part way (a full disk), with the
// absolute path and the system's message.
class StreamWriteError : public Error {
public:
    StreamWriteError(const std::string& path, int systemError);
    const char* ClassName() const override;
};

// ICU lacks a code page converter: "ICU has no converter for windows-1251".
class ConverterMissingError : public Error {
public:
    explicit ConverterMissingError(const std::string& codePage);
    const char* ClassName() const override;
};

// ICU lacks a collation: "ICU has no collation for the user's locale" for an empty locale,
// else "ICU has no collation for the locale \"ru\"".
class CollationMissingError : public Error {
public:
    explicit CollationMissingError(const std::string& locale);
    const char* ClassName() const override;
};

// ICU lacks a transliterator: "ICU has no transliterator " followed by its rules.
class TransliteratorMissingError : public Error {
public:
    explicit TransliteratorMissingError(const std::string& rules);
    const char* ClassName() const override;
};

// ICU failed to compare two texts: "ICU could not compare two texts (U_...)".
class CollationFailedError : public Error {
public:
    explicit CollationFailedError(const std::string& icuErrorName);
    const char* ClassName() const override;
};

// The text with a full stop added, unless it is empty or its last character's code is at
// most that of the full stop: "Grid index out of range" -> "Grid index out of range.",
// "List index out of bounds (3)" stays.
std::string ReportText(std::string_view text);

// The title that a program file of this name (UTF-8) gives: the name up to its first dot, the
// first letter kept, every later letter lower-cased. "VOMBRA.exe" -> "Vombra", "vombra" ->
// "vombra".
std::string TitleFromFileName(std::string_view fileName);

// The system's text for an errno value, without the trailing spaces, line breaks, control
// characters and full stops that system texts may end with.
std::string SystemErrorText(int systemError);

// The path as the failure texts name it: absolute against the working directory, with '\'
// taken as a folder separator like '/'.
std::string FullPathForMessage(const std::string& path);

}  // namespace vombra
