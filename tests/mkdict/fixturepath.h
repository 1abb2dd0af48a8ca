#pragma once

#include <string>

#include "tests/support/scratchfolder.h"

namespace vombra {

inline std::string FixturePath(const std::string& name) {
    return std::string(VOMBRA_MYTHES_FIXTURES) + "/" + name;
}

}  // namespace vombra
