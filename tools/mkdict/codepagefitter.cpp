#include "tools/mkdict/codepagefitter.h"

#include <unicode/translit.h>
#include <unicode/uniset.h>

#include <memory>

#include "dictionary/codepage.h"
#include "dictionary/errors.h"

namespace vombra {

namespace {

// Accents come off first, so that letters like "é" keep their base letter; Latin-ASCII then
// spells out what has no base letter ("æ" -> "ae", "ł" -> "l").
constexpr const char* kTransliteration = "NFD; [:Nonspacing Mark:] Remove; NFC; Latin-ASCII";

// Made once: ICU builds it from its rules, which costs far more than a copy.
const icu::Transliterator& Transliteration() {
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(kTransliteration, UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !made) {
            throw TransliteratorMissingError(kTransliteration);
        }
        return made;
    }();
    return *transliterator;
}

}  // namespace

CodePageFitter::CodePageFitter()
    : held_(65536, false) {
    icu::UnicodeSet lacking(0, 0x10FFFF);
    for (int byte = 0; byte < 256; ++byte) {
        const std::string ansi(1, static_cast<char>(byte));
        const std::u16string unicode = AnsiToUtf16(ansi);
        // Bytes the code page leaves undefined do not come back as themselves.
        if (Utf16ToAnsi(unicode) == ansi) {
            held_[unicode[0]] = true;
            lacking.remove(unicode[0]);
        }
    }
    transliterator_.reset(Transliteration().clone());
    auto* filter = new icu::UnicodeSet(lacking);
    filter->freeze();
    transliterator_->adoptFilter(filter);
}

CodePageFitter::~CodePageFitter() = default;

bool CodePageFitter::Holds(std::u16string_view text) const {
    for (const char16_t unit : text) {
        if (!held_[unit]) {
            return false;
        }
    }
    return true;
}

bool CodePageFitter::Transliterate(std::u16string& text) {
    if (Holds(text)) {
        return false;
    }
    icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
    transliterator_->transliterate(unicode);
    const std::u16string result(unicode.getBuffer(), static_cast<std::size_t>(unicode.length()));
    if (result == text) {
        return false;
    }
    text = result;
    return true;
}

}  // namespace vombra
