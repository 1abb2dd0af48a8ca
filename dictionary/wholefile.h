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

}  // namespace vombra
