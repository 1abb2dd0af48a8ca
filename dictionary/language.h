#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vombra {

// The dictionary's language, recorded beside the pair by vombra-mkdict: a file holding one
// language tag, the language and an optional region joined by '_' ("ru_RU", "en_US", "bg"),
// and one line break. The program stems the words handed over to it in that language.
inline constexpr const char* kLanguageFilePath = "Synonyms/Synonyms.lang";
inline constexpr std::size_t kLongestLanguageTag = 16;

// Letters of the ASCII alphabet and '_', beginning with a letter, at most kLongestLanguageTag
// characters: IsLanguageTag("uk_UA") but not "", "ru-RU", "../x", "_ru".
bool IsLanguageTag(std::string_view text);

// The tag that the file records; empty when the file is missing or unreadable, or when it
// holds anything but a tag and at most one line break (LF or CR LF).
std::string ReadDictionaryLanguage(const std::string& path = kLanguageFilePath);

}  // namespace vombra
