/*
 * Finds a language's Hunspell dictionary pair in a folder and loads it with an ICU converter for
 * the dictionary's own encoding. Stems takes a Windows-1251 word to UTF-16, then to that encoding,
 * asks Hunspell, and brings each stem back the same way. HandOverText tries the text itself
 * against the headwords first, so the callback that gives the word forms runs only on a miss.
 */
#include "lookup/wordforms.h"

#include <algorithm>

#include <unicode/ucnv.h>
#include <hunspell/hunspell.hxx>

#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "dictionary/language.h"

namespace vombra {

namespace {

namespace fs = std::filesystem;

// True only when both the .aff and the .dic file are regular files; an error while checking counts
// as absent.
bool HasPair(const fs::path& folder, const std::string& name) {
    std::error_code error;
    return fs::is_regular_file(folder / (name + ".aff"), error) &&
           fs::is_regular_file(folder / (name + ".dic"), error);
}

// The name (without .aff/.dic) of the Hunspell dictionary for the tag, or empty.
std::string HunspellName(std::string_view languageTag, const fs::path& folder) {
    const std::string tag(languageTag);
    if (HasPair(folder, tag)) {
        return tag;
    }
    // The part before the first underscore ("ru" of "ru_RU"); a tag without one is kept whole, so
    // the check below is skipped.
    const std::string language = tag.substr(0, tag.find('_'));
    if (language != tag && HasPair(folder, language)) {
        return language;
    }
    std::vector<std::string> regional;
    std::error_code error;
    // A folder that cannot be opened sets the error and yields no entries, so the answer is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        const std::string name = path.stem().string();
        if (path.extension() == ".aff" && name.starts_with(language + "_") && IsLanguageTag(name) &&
            HasPair(folder, name)) {
            regional.push_back(name);
        }
    }
    // The smallest name in byte order: of "ru_RU" and "ru_BY", "ru_BY".
    return regional.empty() ? std::string() : *std::min_element(regional.begin(), regional.end());
}

// Hunspell's name for the Windows code pages ("microsoft-cp1251") is not one of ICU's.
std::string IcuEncodingName(std::string name) {
    constexpr std::string_view kMicrosoft = "microsoft-";
    if (name.starts_with(kMicrosoft)) {
        name.erase(0, kMicrosoft.size());
    }
    return name;
}

std::string FromUtf16(UConverter* converter, std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    // The first call only measures the output and reports a buffer overflow, so the status must be
    // reset before the real conversion.
    const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, text.data(), length, &status);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter, bytes.data(), needed, text.data(), length, &status);
    // With the STOP callbacks set in Load, an unmappable character fails the conversion and gives
    // an empty string.
    return U_FAILURE(status) ? std::string() : bytes;
}

std::u16string ToUtf16(UConverter* converter, std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(bytes.size());
    const int32_t needed = ucnv_toUChars(converter, nullptr, 0, bytes.data(), length, &status);
    std::u16string text(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, text.data(), needed, bytes.data(), length, &status);
    return U_FAILURE(status) ? std::u16string() : text;
}

}  // namespace

std::unique_ptr<WordForms> WordForms::Load(std::string_view languageTag, const fs::path& folder) {
    if (!IsLanguageTag(languageTag)) {
        return nullptr;
    }
    const std::string name = HunspellName(languageTag, folder);
    if (name.empty()) {
        return nullptr;
    }
    auto hunspell = std::make_unique<Hunspell>((folder / (name + ".aff")).c_str(),
                                               (folder / (name + ".dic")).c_str());
    UErrorCode status = U_ZERO_ERROR;
    ConverterPointer converter(
        ucnv_open(IcuEncodingName(hunspell->get_dict_encoding()).c_str(), &status));
    // An encoding name that ICU does not know leaves the dictionary unused.
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // A character that the encoding lacks must not turn into one that it has.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    return std::unique_ptr<WordForms>(new WordForms(std::move(hunspell), std::move(converter)));
}

WordForms::WordForms(std::unique_ptr<Hunspell> hunspell, ConverterPointer converter)
    : hunspell_(std::move(hunspell))
    , converter_(std::move(converter)) {}

WordForms::~WordForms() = default;

std::vector<std::string> WordForms::Stems(std::string_view word) const {
    const std::string encoded = FromUtf16(converter_.get(), AnsiToUtf16(word));
    // Empty both for an empty word and for one with a character the dictionary's encoding lacks.
    if (encoded.empty()) {
        return {};
    }
    std::vector<std::string> stems;
    for (const std::string& stem : hunspell_->stem(encoded)) {
        const std::u16string text = ToUtf16(converter_.get(), stem);
        const std::string bytes = Utf16ToAnsi(text);
        // A stem is kept only when it comes back unchanged from Windows-1251; a character the code
        // page lacks would come back altered.
        if (!text.empty() && AnsiToUtf16(bytes) == text) {
            stems.push_back(bytes);
        }
    }
    return stems;
}

std::string HandOverText(const LineList& headwords, const std::string& text,
                         const std::function<const WordForms*()>& forms) {
    // A non-negative row means a headword begins with the text, which then wins over any stem
    // without `forms` being called.
    if (FindHeadword(headwords, text) >= 0) {
        return text;
    }
    if (const WordForms* wordForms = forms()) {
        // The stems come from the trimmed text, while the lookup above used the text as given.
        for (const std::string& stem : wordForms->Stems(TrimText(text))) {
            if (FindHeadword(headwords, stem) >= 0) {
                return stem;
            }
        }
    }
    return text;
}

}  // namespace vombra
