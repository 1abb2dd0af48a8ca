#pragma once

#include <unicode/translit.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vombra {

// Fits Unicode text into the dictionary's single-byte code page (kAnsiCodePage).
class CodePageFitter final {
public:
    CodePageFitter();
    CodePageFitter(const CodePageFitter&) = delete;
    CodePageFitter& operator=(const CodePageFitter&) = delete;
    ~CodePageFitter();

    bool Holds(char16_t unit) const { return held_[unit]; }
    bool Holds(std::u16string_view text) const;

    // Replaces only the characters that the code page lacks, by their base letters or ICU's
    // Latin-ASCII form: "café" -> "cafe", "Æsir" -> "AEsir", "за́мок" -> "замок"; "«ёж»" stays.
    // Characters without such a form stay as they are. True when the text changed.
    bool Transliterate(std::u16string& text);

private:
    std::vector<bool> held_;
    std::unique_ptr<icu::Transliterator> transliterator_;
};

}  // namespace vombra
