/*
 * Converts between the single-byte code page and UTF-16 and upper-cases its bytes. All of this
 * goes through three lookup tables that are built from an ICU converter on first use and
 * afterwards only read. Trimming of blank ends for both string kinds is here too.
 */
#include "dictionary/codepage.h"

#include <unicode/uchar.h>

#include <array>
#include <memory>

#include "dictionary/converter.h"
#include "dictionary/errors.h"

namespace vombra {

namespace {

constexpr char16_t kNoCharacter = 0xFFFD;

// The code page's two directions as tables, built once from ICU's converter.
struct CodePageTables {
    std::array<char16_t, 256> toUtf16{};
    std::unique_ptr<unsigned char[]> fromUtf16 = std::make_unique<unsigned char[]>(65536);
    std::array<unsigned char, 256> upper{};

    CodePageTables() {
        UErrorCode status = U_ZERO_ERROR;
        const ConverterPointer converter(ucnv_open(kAnsiCodePage, &status));
        if (U_FAILURE(status)) {
            throw ConverterMissingError(kAnsiCodePage);
        }
        for (int byte = 0; byte < 256; ++byte) {
            const char in = static_cast<char>(byte);
            UChar out[4];
            status = U_ZERO_ERROR;
            // The converter is reset before each byte so that no state carries over from the
            // previous one; bytes that do not give exactly one unit become kNoCharacter.
            ucnv_reset(converter.get());
            const int32_t length = ucnv_toUChars(converter.get(), out, 4, &in, 1, &status);
            toUtf16[byte] = (U_SUCCESS(status) && length == 1) ? out[0] : kNoCharacter;
        }

        // Only exact round trips go back; everything else becomes '?'.
        for (int unit = 0; unit < 65536; ++unit) {
            fromUtf16[unit] = '?';
        }
        // Filled from the top down so that, when two bytes decode to the same unit, the lower byte
        // wins.
        for (int byte = 255; byte >= 0; --byte) {
            if (toUtf16[byte] != kNoCharacter) {
                fromUtf16[toUtf16[byte]] = static_cast<unsigned char>(byte);
            }
        }
        for (int byte = 0; byte < 256; ++byte) {
            upper[byte] = static_cast<unsigned char>(byte);
            if (toUtf16[byte] == kNoCharacter) {
                continue;
            }
            const UChar32 capital = u_toupper(toUtf16[byte]);
            // A capital is used only if it fits in one UTF-16 unit and maps back to a byte that
            // decodes to it; a capital the code page lacks looks up '?' and fails the test.
            if (capital != toUtf16[byte] && capital < 0x10000 &&
                toUtf16[fromUtf16[capital]] == capital) {
                upper[byte] = fromUtf16[capital];
            }
        }
    }
};

const CodePageTables& Tables() {
    // Built on the first call from any function here; a missing converter throws from that call.
    static const CodePageTables tables;
    return tables;
}

}  // namespace

void AnsiUpperCase(std::string& text) {
    const auto& upper = Tables().upper;
    for (char& c : text) {
        c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    }
}

std::u16string AnsiToUtf16(std::string_view text) {
    const auto& toUtf16 = Tables().toUtf16;
    std::u16string result(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        result[i] = toUtf16[static_cast<unsigned char>(text[i])];
    }
    return result;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    const unsigned char* fromUtf16 = Tables().fromUtf16.get();
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A surrogate pair is one character outside the single-byte page, so both units give a
        // single '?' and the output stays one byte per character.
        if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            ++i;  // one character outside the code page, one substitute
            result += '?';
        } else {
            result += static_cast<char>(fromUtf16[unit]);
        }
    }
    return result;
}

namespace {

template <typename Char>
std::basic_string_view<Char> Trimmed(std::basic_string_view<Char> text) {
    using Unit = std::make_unsigned_t<Char>;
    // Comparing as unsigned keeps bytes 0x80 and above, which are negative in a signed char, from
    // counting as blank, so non-ASCII letters at the ends stay.
    const auto isBlank = [](Char c) { return static_cast<Unit>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string_view TrimText(std::string_view text) {
    return Trimmed(text);
}

std::u16string_view TrimText(std::u16string_view text) {
    return Trimmed(text);
}

}  // namespace vombra
