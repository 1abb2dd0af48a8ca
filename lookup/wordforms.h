#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/converter.h"
#include "dictionary/linelist.h"

class Hunspell;

namespace vombra {

// Debian's folder of Hunspell dictionaries (packages hunspell-ru, hunspell-en-us, ...).
inline constexpr const char* kHunspellFolder = "/usr/share/hunspell";

// The dictionary forms of inflected words, from the Hunspell dictionary of one language:
// Stems("яблоками") == {"яблоко"}, Stems("happier") == {"happy"}.
class WordForms {
public:
    // The Hunspell dictionary of the language tag in the folder: <tag>.aff with <tag>.dic;
    // else, for the language part of the tag ("ru" of "ru_RU"), <language>.aff or the first
    // <language>_<region>.aff in name order. Nothing when the tag is not a plain language
    // tag, when no such pair is there, or when its encoding is unknown to ICU.
    static std::unique_ptr<WordForms> Load(std::string_view languageTag,
                                           const std::filesystem::path& folder = kHunspellFolder);

    WordForms(const WordForms&) = delete;
    WordForms& operator=(const WordForms&) = delete;
    ~WordForms();

    // The stems of a word, in Hunspell's order; the word and its stems are Windows-1251
    // bytes. Stems that the code page cannot hold are left out.
    std::vector<std::string> Stems(std::string_view word) const;

private:
    WordForms(std::unique_ptr<Hunspell> hunspell, ConverterPointer converter);

    std::unique_ptr<Hunspell> hunspell_;
    // For the Hunspell dictionary's own encoding (its SET line).
    ConverterPointer converter_;
};

// What a text handed over (Windows-1251 bytes) is looked up as: the text itself when a
// headword begins with it (by FindHeadword's rule); else the first of its stems, in
// Hunspell's order, that a headword begins with; else the text, which finds nothing.
// `forms` is asked only when the text itself finds nothing, and may answer none.
std::string HandOverText(const LineList& headwords, const std::string& text,
                         const std::function<const WordForms*()>& forms);

}  // namespace vombra
