#pragma once

#include <string>
#include <vector>

#include "lookup/request.h"

namespace vombra {

// The later start's side of the hand-over, without Qt: the program uses it before its
// application object exists, and vombra-send, which links no Qt, uses nothing else.

// What a start asks for, read from its arguments:
//     [--reload] --activate | --lookup WORD... | --selection | --clipboard
// {"Vombra", "--reload", "--lookup", "big", "cat"} -> {LookUp, reload, {"big", "cat"}}.
struct StartOptions {
    enum class Option { None, Activate, LookUp, Selection, Clipboard };

    Option option = Option::None;
    // --reload alone also activates.
    bool reload = false;
    // The words of --lookup, as given.
    std::vector<std::string> words;
};
StartOptions ReadStartOptions(const std::vector<std::string>& arguments);

// The token that the desktop gave this start for bringing a window to the front: Wayland's,
// else the X11 start-up id; empty when there is none.
std::string ActivationToken();

// The text of --lookup: the words, joined by spaces and read as UTF-8, as the request carries
// them (RequestText). Raises LookupTextError.
std::string LookupWordsText(const std::vector<std::string>& words);

// What became of a connection to the path.
enum class WindowAnswer {
    None,              // nothing listens there
    HandedOver,        // a window of this user took the request (or, without one, runs)
    OtherUser,         // the socket belongs to another user: nothing was sent
    NoAcknowledgement  // connected, but the window did not take the request in time
};

// Connects to the window at the path and, when it is this user's, sends the request and
// waits for its answer. Without a request it only tells whether this user's window runs.
WindowAnswer HandOverToWindow(const std::string& path, const WindowRequest* request);

// Hands the request to the window that runs at the path, after a request to read its
// dictionary again when `reload`. False when the window did not take one of them; standard
// error then says so, under the program's title.
bool SendToWindow(const std::string& path, const WindowRequest& request, bool reload,
                  const std::string& programName);

// Writes "Title: text." to standard error, the title made from the program file's name
// (TitleFromFileName) and the text with the full-stop rule (ReportText).
void PrintStartError(const std::string& programName, const std::string& text);

}  // namespace vombra
