// vombra-send PROGRAM [ARGUMENTS...]: a later start of the program that links no Qt.
//
// With [--reload] --activate or [--reload] --lookup WORD..., the arguments the program takes,
// it hands the request to the window of this user and working folder that runs, as the
// program would, and ends: 0 when the window took it; 1, with the reason on standard error
// under the program's title, when the text cannot be looked up or the window did not take
// it. When no window of this user runs, or for any other arguments, it becomes PROGRAM with
// the arguments, which starts as always.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/errors.h"
#include "dictionary/translation.h"
#include "lookup/handover.h"
#include "lookup/lookuptext.h"
#include "lookup/privatefolder.h"
#include "lookup/windowpath.h"

namespace vombra {

namespace {

// Hands the request over when a window of this user runs; nothing when the program has to
// start, else the exit code.
std::optional<int> HandOver(const std::vector<std::string>& arguments) {
    const StartOptions options = ReadStartOptions(arguments);
    using Option = StartOptions::Option;
    if (options.option != Option::Activate && options.option != Option::LookUp) {
        return std::nullopt;
    }
    const std::string& programName = arguments.front();
    WindowRequest request{WindowRequest::Kind::Activate, ActivationToken(), {}};
    if (options.option == Option::LookUp) {
        try {
            request.text = LookupWordsText(options.words);
            request.kind = WindowRequest::Kind::LookUp;
        } catch (const LookupTextError& error) {
            PrintStartError(programName, error.what());
            return 1;
        }
    }
    std::string path;
    try {
        path = WindowServerPath();
    } catch (const HandOverFolderError&) {
        return std::nullopt;  // the program says why no later start can reach it
    }
    // Without a window of this user's, the program starts, takes the start lock and looks
    // again: of two starts at the same moment, one listens and the other finds it.
    if (HandOverToWindow(path, nullptr) != WindowAnswer::HandedOver) {
        return std::nullopt;
    }
    return SendToWindow(path, request, options.reload, programName) ? 0 : 1;
}

}  // namespace

}  // namespace vombra

int main(int argc, char** argv) {
    vombra::UseMessageCatalogue(vombra::CatalogueFolderBeside(argv[0], VOMBRA_PROGRAM_TO_LOCALE));
    if (argc < 2) {
        std::fputs("vombra-send: usage: vombra-send PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (const std::optional<int> exitCode = vombra::HandOver(arguments)) {
            return *exitCode;
        }
    } catch (const std::exception&) {
        // Whatever failed here, the program itself meets it again and reports it as always.
    }
    ::execv(argv[1], argv + 1);
    const std::string systemText = vombra::SystemErrorText(errno);
    vombra::PrintStartError(
        arguments.front(), vombra::FormatText(vombra::Translate("Cannot start \"%s\". %s"), argv[1],
                                              systemText.c_str()));
    return 1;
}
