/*
 * Backslashes become slashes first, so make_preferred can turn every separator into the system's.
 */
#include "dictionary/filepath.h"

#include <algorithm>
#include <filesystem>

namespace vombra {

std::string NativeFilePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path).make_preferred().string();
}

}  // namespace vombra
