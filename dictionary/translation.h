#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vombra {

// The texts of the code that knows no Qt (the core's errors, the later start, vombra-send,
// vombra-mkdict) in the user's language, from the gettext catalogue "vombra" that the launcher
// reads too. Qt code translates with Qt's own tr() (toolkit/translations.h). The English text
// is the key, so a text without a translation stays exactly as it is written.

inline constexpr const char* kMessageDomain = "vombra";

// Takes the locale of messages and characters from the environment and makes Translate read the
// catalogues under `localeFolder` (<localeFolder>/<language>/LC_MESSAGES/vombra.mo). Until a
// program calls it, Translate answers every text unchanged: a library is English unless its program
// asks for more.
void UseMessageCatalogue(const std::string& localeFolder);

// The folder of the catalogues of a program file: `relativeFolder` taken from the folder of
// `programPath` as it was started ("/usr/libexec/vombra/Vombra", "../../share/locale" ->
// "/usr/libexec/vombra/../../share/locale"), so that a program started through the stage's
// link finds the stage's catalogues. A name without a folder (a program found on PATH) stands
// for the running program's own file.
std::string CatalogueFolderBeside(std::string_view programPath, std::string_view relativeFolder);

// The text in the language gettext chooses, in UTF-8. The compiler checks a printf format's
// arguments against the English text.
[[gnu::format_arg(1)]] const char* Translate(const char* text);
// The form for `count` ("%lu headword", "%lu headwords"), by the language's plural rule.
[[gnu::format_arg(1)]] [[gnu::format_arg(2)]] const char* TranslatePlural(const char* singular,
                                                                          const char* plural,
                                                                          unsigned long count);

// printf into a string: FormatText("List index out of bounds (%d)", 5).
[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

// The languages gettext looks for, in its order, each as "ll_CC" then "ll": the list of
// LANGUAGE when it is set, else the locale of the messages; nothing under the "C" or "POSIX"
// locale, where gettext ignores LANGUAGE.
// MessageLanguages("ru_RU.UTF-8", "") == {"ru_RU", "ru"};
// MessageLanguages("uk_UA.UTF-8", "de:bg") == {"de", "bg"}; MessageLanguages("C", "ru") == {}.
std::vector<std::string> MessageLanguages(std::string_view messagesLocale,
                                          std::string_view languageVariable);
// The same for this process: its LC_MESSAGES locale and its LANGUAGE.
std::vector<std::string> MessageLanguages();

}  // namespace vombra
