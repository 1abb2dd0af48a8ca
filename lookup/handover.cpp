/*
 * Runs a later start without Qt. It reads the start's arguments into options, builds the lookup
 * text, and then connects to the running window's local socket. There it checks that the peer is
 * this user, sends the encoded request and waits for an exact "OK\n" reply. SendToWindow can send
 * a Reload request first, sends the main request only if that is taken, and prints a titled error
 * on failure.
 */
#include "lookup/handover.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dictionary/errors.h"
#include "dictionary/translation.h"
#include "lookup/localclient.h"
#include "lookup/lookuptext.h"
#include "lookup/peercredentials.h"

namespace vombra {

namespace {

// Covers the running window's start-up, during which it takes requests only between steps.
constexpr std::chrono::milliseconds kAcknowledgeWait(20000);
constexpr char kAcknowledgement[] = "OK\n";

}  // namespace

StartOptions ReadStartOptions(const std::vector<std::string>& arguments) {
    using Option = StartOptions::Option;
    StartOptions options;
    // Index 0 is the program's own name and is skipped.
    std::size_t index = 1;
    // --reload counts only in first place, before the option.
    if (arguments.size() > index && arguments[index] == "--reload") {
        options.reload = true;
        ++index;
    }
    // A missing or unknown option matches nothing below and leaves Option::None.
    const std::string option = arguments.size() > index ? arguments[index] : std::string();
    if (option == "--activate") {
        options.option = Option::Activate;
    } else if (option == "--lookup") {
        options.option = Option::LookUp;
        // Everything after --lookup is taken as a word, options included: {"x", "--lookup",
        // "--clipboard"} gives the words {"--clipboard"}.
        options.words.assign(arguments.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                             arguments.end());
    } else if (option == "--selection") {
        options.option = Option::Selection;
    } else if (option == "--clipboard") {
        options.option = Option::Clipboard;
    }
    // {"Vombra", "--reload"} thus gives Activate with reload set.
    if (options.reload && options.option == Option::None) {
        options.option = Option::Activate;
    }
    return options;
}

std::string ActivationToken() {
    // The Wayland variable is tried first; one that is set but empty counts as unset.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(name);
        if (token != nullptr && *token != '\0') {
            return token;
        }
    }
    return {};
}

std::string LookupWordsText(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        // Words are compared by address, not by value, so repeated words still get their space:
        // {"a", "a"} becomes "a a".
        if (&word != &words.front()) {
            joined += ' ';
        }
        joined += word;
    }
    return RequestText(DecodeUtf8(joined), TextSource::Words);
}

WindowAnswer HandOverToWindow(const std::string& path, const WindowRequest* request) {
    LocalClient window(path);
    if (!window.Connected()) {
        return WindowAnswer::None;
    }
    // A socket owned by another user ends the hand-over before anything is sent.
    if (window.PeerUserId() != CurrentUserId()) {
        return WindowAnswer::OtherUser;
    }
    if (request == nullptr) {
        return WindowAnswer::HandedOver;
    }
    // Sending and waiting for the reply each get the full wait. The reply must equal "OK\n"
    // exactly.
    const bool sent = window.Send(EncodeRequest(*request), kAcknowledgeWait);
    return sent && window.ReceiveLine(sizeof kAcknowledgement, kAcknowledgeWait) == kAcknowledgement
               ? WindowAnswer::HandedOver
               : WindowAnswer::NoAcknowledgement;
}

bool SendToWindow(const std::string& path, const WindowRequest& request, bool reload,
                  const std::string& programName) {
    // The reload request carries the same activation token as the main request.
    const WindowRequest reloadRequest{WindowRequest::Kind::Reload, request.activationToken, {}};
    // If the reload is not taken, || skips the main request and the single error message covers
    // both.
    if ((reload && HandOverToWindow(path, &reloadRequest) != WindowAnswer::HandedOver) ||
        HandOverToWindow(path, &request) != WindowAnswer::HandedOver) {
        PrintStartError(programName, Translate("The window that runs did not take the request"));
        return false;
    }
    return true;
}

void PrintStartError(const std::string& programName, const std::string& text) {
    // Only the part after the last '/' is kept: "/usr/bin/vombra-send" gives "vombra-send".
    const std::size_t slash = programName.rfind('/');
    const std::string fileName =
        slash == std::string::npos ? programName : programName.substr(slash + 1);
    std::fprintf(stderr, "%s: %s\n", TitleFromFileName(fileName).c_str(), ReportText(text).c_str());
}

}  // namespace vombra
