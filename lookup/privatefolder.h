#pragma once

#include <string>

#include "dictionary/errors.h"

namespace vombra {

// The operating system's side of the folders that hold the hand-over's socket and lock: the
// one place that looks at owners and modes, so that a port changes this file alone.

// A folder for the hand-over that cannot be made or is not this user's alone:
// "The folder "/home/ann/.cache/vombra" for later starts is not this user's alone".
class HandOverFolderError : public Error {
public:
    using Error::Error;
    const char* ClassName() const override;
};

// Whether the folder (an absolute, canonical path) is this user's and nobody else may write
// into it: a later start of another user can then put nothing there.
bool IsPrivateFolder(const std::string& path);

// Makes the folder with mode 0700, or checks the one that is there: a folder (not a link) of
// this user's, whose mode then becomes 0700. The folders above it that are missing are made
// with mode 0700 too, as the XDG rules ask of the cache folder. HandOverFolderError otherwise.
void MakePrivateFolder(const std::string& path);

// This user's home folder: $HOME when it is an absolute path, else the one that the user
// database records; empty when neither names one.
std::string HomeFolder();

}  // namespace vombra
