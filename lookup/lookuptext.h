#pragma once

#include <string>
#include <string_view>

#include "dictionary/errors.h"

namespace vombra {

// A text that cannot be looked up: "Nothing to look up: the selection is empty",
// "The text to look up is too long: 131 bytes in the code page, at most 130".
class LookupTextError : public Error {
public:
    using Error::Error;
    const char* ClassName() const override;
};

// Where a text to look up came from, as the message of an empty one names it: "the text" (the
// words given), "the selection", "the clipboard".
enum class TextSource { Words, Selection, Clipboard };

// The bytes a lookup request carries, as the window will look them up: converted to
// Windows-1251 (characters it lacks become '?') and trimmed. Raises LookupTextError for a
// text that is empty after trimming or longer than a double-click looks up.
std::string LookupBytes(std::u16string_view text, TextSource source);

// The text that a lookup request carries: LookupBytes in UTF-8. " café " -> "caf?".
std::string RequestText(std::u16string_view text, TextSource source);

// Bytes from the command line or the file system read as UTF-8, as the program has always
// read them: each byte that does not begin a well-formed sequence becomes one U+FFFD.
// "a\xE2\x82" -> u"a\uFFFD\uFFFD".
std::u16string DecodeUtf8(std::string_view bytes);

// Well-formed UTF-16 as UTF-8.
std::string EncodeUtf8(std::u16string_view text);

}  // namespace vombra
