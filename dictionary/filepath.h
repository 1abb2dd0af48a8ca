#pragma once

#include <string>

namespace vombra {

// The program's fixed paths use both '/' and '\' as folder separators ("CFiles\history.trv");
// this is the path with the system's separator.
std::string NativeFilePath(std::string path);

}  // namespace vombra
