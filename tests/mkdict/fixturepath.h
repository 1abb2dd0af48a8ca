#pragma once

#include <string>

namespace vombra {

// A thesaurus of tests/fixtures/mythes.
inline std::string FixturePath(const std::string& name) {
    return std::string(VOMBRA_MYTHES_FIXTURES) + "/" + name;
}

}  // namespace vombra
