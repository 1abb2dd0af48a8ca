// vombra-mkdict: builds Vombra's dictionary pair from a MyThes thesaurus.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/translation.h"
#include "tools/mkdict/mkdict.h"

namespace {

using vombra::FormatText;
using vombra::Translate;

// The help, in the user's language.
const char* HelpText() {
    // Passed through Translate, so the message catalogue can supply the help in the user's
    // language.
    return Translate(
        "Usage: vombra-mkdict [--locale LOCALE] INPUT.dat OUTPUT_FOLDER\n"
        "\n"
        "Turns a MyThes thesaurus (the .dat file; its .idx index is not needed) into a Vombra\n"
        "dictionary: OUTPUT_FOLDER/Synonyms.ogl (the headwords) and OUTPUT_FOLDER/Synonyms.uvs\n"
        "(their entries), both Windows-1251 text, one line per headword. The folder is made when\n"
        "missing; files of those names in it are replaced only when the whole conversion "
        "succeeds.\n"
        "OUTPUT_FOLDER/Synonyms.lang records the language (e.g. ru_RU), with which Vombra finds\n"
        "the dictionary forms of inflected words handed over to it.\n"
        "\n"
        "Headwords are upper-cased, entries of the same headword merged, and the headwords sorted\n"
        "alphabetically for the thesaurus' language. Letters with accents that Windows-1251 lacks\n"
        "lose their accents (\"café\" becomes \"cafe\"); headwords that still do not fit are left "
        "out.\n"
        "\n"
        "Options:\n"
        "  --locale LOCALE  the language whose alphabetical order to use (e.g. ru, en_US);\n"
        "                   by default taken from a file name like th_ru_RU_v2.dat\n"
        "  -h, --help       show this text\n"
        "\n"
        "Example:\n"
        "  vombra-mkdict /usr/share/mythes/th_en_US_v2.dat ~/.local/share/vombra/Synonyms\n");
}

// 1 when the conversion fails, 2 when the command line is wrong.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Not a std::exception, so main catches it apart from conversion errors and adds the hint about
// --help.
struct UsageError {
    std::string text;
};

struct CommandLine {
    bool help = false;
    vombra::ConversionOptions options;
};

// "--" makes every later argument positional; "-" alone is positional too. Both --locale forms are
// read, and the last one given wins. For example, "--locale ru in.dat out" gives locale "ru",
// input "in.dat" and output "out".
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    CommandLine commandLine;
    std::vector<std::string_view> positional;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            commandLine.help = true;
        } else if (argument == "--locale") {
            // The next argument is taken as the locale even when it starts with '-'.
            if (++index == arguments.size()) {
                throw UsageError{Translate("--locale needs a locale, e.g. --locale ru")};
            }
            commandLine.options.locale = arguments[index];
        } else if (argument.starts_with("--locale=")) {
            commandLine.options.locale = argument.substr(std::string_view("--locale=").size());
        } else {
            throw UsageError{
                FormatText(Translate("unknown option %s"), std::string(argument).c_str())};
        }
    }
    // With help asked for, the positional count is not checked, so "-h extra" still prints the
    // help.
    if (!commandLine.help && positional.size() != 2) {
        throw UsageError{Translate("expected INPUT.dat and OUTPUT_FOLDER")};
    }
    if (!commandLine.help) {
        commandLine.options.thesaurusPath = positional[0];
        commandLine.options.outputFolder = positional[1];
    }
    return commandLine;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Set before anything is translated, the help text and the error messages included.
    vombra::UseMessageCatalogue(vombra::CatalogueFolderBeside(argv[0], VOMBRA_PROGRAM_TO_LOCALE));
    // Skips the program's own name.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        const CommandLine commandLine = ParseCommandLine(arguments);
        if (commandLine.help) {
            std::cout << HelpText();
            return 0;
        }
        // Any std::exception thrown while converting ends in exit status 1 with its message.
        const vombra::ConversionSummary summary = vombra::ConvertThesaurus(commandLine.options);
        std::cout << commandLine.options.outputFolder << ": " << vombra::SummaryLine(summary)
                  << '\n';
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "vombra-mkdict: " << error.text << '\n'
                  << Translate("Try 'vombra-mkdict --help'.") << '\n';
        return kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "vombra-mkdict: " << error.what() << '\n';
        return kExitFailure;
    }
}
