#pragma once

#include <string>
#include <string_view>

#include "dictionary/largebuffer.h"

namespace vombra {

// The operating system's side of reading and writing a file whole: the one place that opens,
// reads, syncs and renames files, so that a port changes this file alone. '\' and '/' both
// separate folders in the paths.

// The file's bytes. FileOpenError naming the path when it cannot be read; a folder counts as a
// file that cannot be opened.
LargeBytes ReadWholeFile(const std::string& path);

// Replaces the file whole with the bytes. They go to a temporary file beside the target,
// which is synced and renamed over it, so a failure at any point leaves the old file as it
// was. A new file gets the default mode, a replaced one keeps its own. FileCreateError or
// StreamWriteError, both naming the target.
void ReplaceWholeFile(const std::string& path, std::string_view bytes);

// Removes what replacements of the file at path left behind when their process died before
// the rename: regular files beside it named like it plus "." and six letters or digits
// ("history.trv.a1B2c3"). A temporary file that a running replacement still holds, a folder,
// a link, the file itself and any other name stay. Nothing is raised: a leftover that cannot
// be removed waits for the next time.
void RemoveReplaceLeftovers(const std::string& path);

}  // namespace vombra
