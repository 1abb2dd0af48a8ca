#pragma once

#include <cstddef>

namespace vombra {

// The operating system's memory advice, in one place: a port changes this file only.

// Asks for huge pages for a block of fresh memory (2 MiB aligned), where the system has them.
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace vombra
