#pragma once

#include <string>

namespace vombra {

// The local socket through which later starts of the program reach the window that runs: one
// per user and working folder, always in a folder that only this user can write, and never
// longer than a socket's path may be (kLongestSocketPath):
//   - in $XDG_RUNTIME_DIR when it is set, named for the user id and a hash of the canonical
//     working folder: "/run/user/1000/vombra-1000-3f2a9c0d51e47b68.socket";
//   - else in the working folder itself when it is this user's alone (IsPrivateFolder):
//     "/home/ann/.local/share/vombra/.vombra.socket";
//   - else (a working folder that others may write into, or a path too long) in a folder of
//     this user's alone in the cache folder, made when missing (MakePrivateFolder):
//     "/home/ann/.cache/vombra/3f2a9c0d51e47b68.socket", where XDG_CACHE_HOME (when absolute)
//     stands for ~/.cache; when that path is too long, in "/home/ann/.vombra/" instead.
// Never in the shared temporary folder, where another user could make the folder first.
// HandOverFolderError when that last folder cannot be made, is not this user's alone, or
// its path is too long, and when there is no home folder.
// Needs no Qt: the window and the sender of a request compute it alike.
std::string WindowServerPath();

// The longest path that a local socket can be bound at: sockaddr_un's sun_path less its NUL.
inline constexpr std::size_t kLongestSocketPath = 107;

}  // namespace vombra
