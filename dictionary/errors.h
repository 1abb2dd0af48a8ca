#pragma once

#include <stdexcept>
#include <string>

namespace vombra {

// The one exception family of Vombra. what() is the exact text the user sees (before the
// report's full-stop rule); ClassName() names the kind of failure for the report of errors
// that nothing handled; Address() is where it was raised.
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

// "Stream write error"
class StreamWriteError : public Error {
public:
    StreamWriteError();
    const char* ClassName() const override;
};

// The system's text for an errno value, without the trailing spaces, line breaks, control
// characters and full stops that system texts may end with.
std::string SystemErrorText(int systemError);

// The path as the failure texts name it: absolute against the working directory, with '\'
// taken as a folder separator like '/'.
std::string FullPathForMessage(const std::string& path);

}  // namespace vombra
