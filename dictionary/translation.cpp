/*
 * Wraps gettext for the code that has no Qt. Translate and TranslatePlural pass the English text
 * through until UseMessageCatalogue binds the domain and sets the shared flag. MessageLanguages
 * predicts gettext's language search from LANGUAGE or the messages locale. FormatText and
 * CatalogueFolderBeside are helpers that build texts and the catalogue path.
 */
#include "dictionary/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vombra {

namespace {

// Only ever set, never cleared; Translate and TranslatePlural read it on every call.
bool catalogueInUse = false;

void AddLanguage(std::vector<std::string>& languages, std::string_view name) {
    // Codeset and modifier do not choose a catalogue of ours: "ru_RU.UTF-8@x" -> "ru_RU", "ru".
    const std::string_view withoutCodeset = name.substr(0, name.find_first_of(".@"));
    // Without '_' the find gives npos and the whole name stays, so "ru" yields one entry, not two.
    const std::string_view language = withoutCodeset.substr(0, withoutCodeset.find('_'));
    for (const std::string_view candidate : {withoutCodeset, language}) {
        // Only a repeat of the last entry is dropped: "de:de_DE" gives {"de", "de_DE", "de"}. An
        // empty candidate, as from ".UTF-8", adds nothing.
        if (!candidate.empty() && (languages.empty() || languages.back() != candidate)) {
            languages.emplace_back(candidate);
        }
    }
}

}  // namespace

void UseMessageCatalogue(const std::string& localeFolder) {
    // The empty name makes setlocale take the category from the environment (LC_ALL, LC_MESSAGES,
    // LANG).
    std::setlocale(LC_MESSAGES, "");
    // The system's own texts (strerror) come in the character set of LC_CTYPE.
    std::setlocale(LC_CTYPE, "");
    bindtextdomain(kMessageDomain, localeFolder.c_str());
    // Our strings are UTF-8 whatever the locale's character set.
    bind_textdomain_codeset(kMessageDomain, "UTF-8");
    catalogueInUse = true;
}

std::string CatalogueFolderBeside(std::string_view programPath, std::string_view relativeFolder) {
    std::string path(programPath);
    // If reading the link fails, path ends up empty. rfind then gives npos, npos + 1 wraps to 0,
    // and the result is relativeFolder alone.
    if (path.find('/') == std::string::npos) {
        std::error_code ignored;
        path = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    }
    return path.substr(0, path.rfind('/') + 1) + std::string(relativeFolder);
}

const char* Translate(const char* text) {
    // dgettext returns its own argument when the catalogue has no entry for it.
    return catalogueInUse ? dgettext(kMessageDomain, text) : text;
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count) {
    if (catalogueInUse) {
        return dngettext(kMessageDomain, singular, plural, count);
    }
    // Without a catalogue the English rule applies: only 1 takes the singular, 0 and 2 take the
    // plural.
    return count == 1 ? singular : plural;
}

std::string FormatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measuring;
    // The first vsnprintf uses up its va_list, so the measuring pass works on a copy and the real
    // write gets an unused one.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        // The size includes one more byte for the terminator, which lands in the string's own
        // trailing null. A negative length (an encoding error) leaves the string empty.
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    va_end(arguments);
    return text;
}

std::vector<std::string> MessageLanguages(std::string_view messagesLocale,
                                          std::string_view languageVariable) {
    std::vector<std::string> languages;
    if (messagesLocale.empty() || messagesLocale == "C" || messagesLocale == "POSIX") {
        return languages;
    }
    std::string_view list = languageVariable.empty() ? messagesLocale : languageVariable;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        AddLanguage(languages, list.substr(0, colon));
        // A trailing colon ends the loop; an empty item, as in "de::bg", reaches AddLanguage and
        // adds nothing.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return languages;
}

std::vector<std::string> MessageLanguages() {
    // A null locale name only queries the current setting and changes nothing.
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    const char* language = std::getenv("LANGUAGE");
    return MessageLanguages(locale != nullptr ? locale : "", language != nullptr ? language : "");
}

}  // namespace vombra
