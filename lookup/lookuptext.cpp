/*
 * Turns text that the user picked into the bytes and UTF-8 text of a lookup request, and converts
 * between UTF-8 and UTF-16 with ICU's macros. LookupBytes converts the text to the code page and
 * lets LookupText decide whether the bytes can be looked up. When they cannot, it throws
 * LookupTextError with a translated reason that names where the text came from. RequestText
 * carries those same bytes through UTF-16 into UTF-8, so the request holds exactly what the window
 * will look up.
 */
#include "lookup/lookuptext.h"

#include <optional>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "dictionary/translation.h"

namespace vombra {

const char* LookupTextError::ClassName() const {
    return "LookupTextError";
}

namespace {

// Whole sentences, so that each language words them its own way.
const char* EmptyTextMessage(TextSource source) {
    // Words has no message of its own and falls through to the general one.
    switch (source) {
        case TextSource::Selection:
            return Translate("Nothing to look up: the selection is empty");
        case TextSource::Clipboard:
            return Translate("Nothing to look up: the clipboard is empty");
        case TextSource::Words:
            break;
    }
    return Translate("Nothing to look up: the text is empty");
}

}  // namespace

// The double-click's own rule (LookupText) decides; only the reason for a refusal is added.
std::string LookupBytes(std::u16string_view text, TextSource source) {
    const std::string bytes = Utf16ToAnsi(text);
    if (const std::optional<std::string_view> lookup = LookupText(bytes)) {
        return std::string(*lookup);
    }
    // The text is trimmed here only to tell an empty text from a long one: any refusal of a text
    // that is not empty after trimming is reported as too long, with its trimmed length.
    const std::string_view trimmed = TrimText(bytes);
    if (trimmed.empty()) {
        throw LookupTextError(EmptyTextMessage(source));
    }
    throw LookupTextError(
        FormatText(Translate("The text to look up is too long: %zu bytes in the code page, "
                             "at most %zu"),
                   trimmed.size(), kLongestLookup));
}

std::string RequestText(std::u16string_view text, TextSource source) {
    return EncodeUtf8(AnsiToUtf16(LookupBytes(text, source)));
}

std::u16string DecodeUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    std::u16string text;
    for (int32_t offset = 0; offset < length;) {
        const int32_t start = offset;
        UChar32 character = 0;
        // Example: for "a\xE2\x82", 'a' is read first. The cut-off sequence at E2 gives a negative
        // value, so reading restarts at the 82, which alone is ill-formed too, and the result
        // holds two U+FFFD.
        U8_NEXT(data, offset, length, character);
        if (character < 0) {
            // Only the first byte of an ill-formed sequence is replaced; the rest is read anew.
            text += u'\uFFFD';
            offset = start + 1;
        } else if (U16_LENGTH(character) == 1) {
            text += static_cast<char16_t>(character);
        } else {
            text += static_cast<char16_t>(U16_LEAD(character));
            text += static_cast<char16_t>(U16_TRAIL(character));
        }
    }
    return text;
}

std::string EncodeUtf8(std::u16string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    std::string bytes;
    for (int32_t offset = 0; offset < length;) {
        UChar32 character = 0;
        // U16_NEXT returns an unpaired surrogate as it stands, and U8_APPEND refuses to encode it,
        // so the fixed three-byte replacement takes its place.
        U16_NEXT(text.data(), offset, length, character);
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t size = 0;
        UBool failed = false;
        U8_APPEND(encoded, size, U8_MAX_LENGTH, character, failed);
        if (failed) {
            bytes += "\xEF\xBF\xBD";
        } else {
            bytes.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
        }
    }
    return bytes;
}

}  // namespace vombra
