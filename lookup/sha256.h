#pragma once

#include <string>
#include <string_view>

namespace vombra {

// The SHA-256 digest of the bytes in lower-case hexadecimal digits (FIPS 180-4):
// Sha256Hex("abc") == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad".
// It names the hand-over's socket after the working folder; a sender and the window must
// agree on it without Qt.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vombra
