// vombra-mkdict: builds Vombra's dictionary pair from a MyThes thesaurus.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdict/mkdict.h"

namespace {

constexpr std::string_view kHelp =
    R"(Usage: vombra-mkdict [--locale LOCALE] INPUT.dat OUTPUT_FOLDER

Turns a MyThes thesaurus (the .dat file; its .idx index is not needed) into a Vombra
dictionary: OUTPUT_FOLDER/Synonyms.ogl (the headwords) and OUTPUT_FOLDER/Synonyms.uvs
(their entries), both Windows-1251 text, one line per headword. The folder is made when
missing; files of those names in it are replaced only when the whole conversion succeeds.
OUTPUT_FOLDER/Synonyms.lang records the language (e.g. ru_RU), with which Vombra finds
the dictionary forms of inflected words handed over to it.

Headwords are upper-cased, entries of the same headword merged, and the headwords sorted
alphabetically for the thesaurus' language. Letters with accents that Windows-1251 lacks
lose their accents ("café" becomes "cafe"); headwords that still do not fit are left out.

Options:
  --locale LOCALE  the language whose alphabetical order to use (e.g. ru, en_US);
                   by default taken from a file name like th_ru_RU_v2.dat
  -h, --help       show this text

Example:
  vombra-mkdict /usr/share/mythes/th_en_US_v2.dat ~/.local/share/vombra/Synonyms
)";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct UsageError {
    std::string text;
};

struct CommandLine {
    bool help = false;
    vombra::ConversionOptions options;
};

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
            if (++index == arguments.size()) {
                throw UsageError{"--locale needs a locale, e.g. --locale ru"};
            }
            commandLine.options.locale = arguments[index];
        } else if (argument.starts_with("--locale=")) {
            commandLine.options.locale = argument.substr(std::string_view("--locale=").size());
        } else {
            throw UsageError{"unknown option " + std::string(argument)};
        }
    }
    if (!commandLine.help && positional.size() != 2) {
        throw UsageError{"expected INPUT.dat and OUTPUT_FOLDER"};
    }
    if (!commandLine.help) {
        commandLine.options.thesaurusPath = positional[0];
        commandLine.options.outputFolder = positional[1];
    }
    return commandLine;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        const CommandLine commandLine = ParseCommandLine(arguments);
        if (commandLine.help) {
            std::cout << kHelp;
            return 0;
        }
        const vombra::ConversionSummary summary = vombra::ConvertThesaurus(commandLine.options);
        std::cout << commandLine.options.outputFolder << ": " << vombra::SummaryLine(summary)
                  << '\n';
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "vombra-mkdict: " << error.text << "\nTry 'vombra-mkdict --help'.\n";
        return kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "vombra-mkdict: " << error.what() << '\n';
        return kExitFailure;
    }
}
