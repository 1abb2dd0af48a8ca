#pragma once

#include <string>
#include <string_view>

namespace vombra {

// Headwords, entries and the history are byte strings in one single-byte code page.
inline constexpr const char* kAnsiCodePage = "windows-1251";

// Maps every small letter of the code page to its capital in place; bytes without a one-byte
// capital stay. The length never changes. "абв" -> "АБВ", "ёlk" -> "ЁLK".
void AnsiUpperCase(std::string& text);

std::u16string AnsiToUtf16(std::string_view text);

// Characters that the code page cannot hold become '?'.
std::string Utf16ToAnsi(std::u16string_view text);

// Without the leading and trailing characters of code 32 (space) or less: control characters,
// line breaks and spaces. TrimText(" \t a b\r\n") == "a b".
std::string_view TrimText(std::string_view text);
std::u16string_view TrimText(std::u16string_view text);

}  // namespace vombra
