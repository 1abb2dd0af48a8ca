#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

class QWidget;

#include "lookup/handover.h"
#include "lookup/lookuptext.h"
#include "lookup/request.h"

namespace vombra {

class LineList;
class StartLock;
class WindowServer;
class WordForms;

// One window per user and working folder. Started with
//     --activate       brings the window that runs to the front, or starts one;
//     --lookup WORD... looks the words (joined by spaces) up in the window that runs, or in
//                      a new one once its start-up is done;
//     --selection, --clipboard  the same with the primary selection or the clipboard;
// the program hands the request over to the window that runs and ends. Started with none of
// them it starts as always; it never hands over. Any of them may follow
//     --reload         the window that runs reads its dictionary again first (the launcher
//                      asks it after replacing the files); alone, it also activates.
// A text that no headword begins with is looked up in its dictionary form, when the
// dictionary records its language and Hunspell knows it: "собаки" finds СОБАКА.
class SingleWindow {
public:
    // Reads the command line and the desktop's activation token.
    SingleWindow(int argc, char** argv);
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;
    ~SingleWindow();

    // Call first, before the application object exists: a hand-over needs none, and the
    // platform would take the activation token away. Answers the exit code when the program
    // is to end here: 0 when the request went to the window of this user and folder that
    // runs, 1 when the text cannot be looked up (the reason is on standard error) or that
    // window did not take it. Otherwise answers nothing: the program starts.
    std::optional<int> HandOver();

    // Call once the application object exists, before any window: reads the selection or the
    // clipboard where the start asks for it (one that cannot be looked up ends the program
    // with 1, as above) and, when no window of this user and folder runs, listens for later
    // starts.
    std::optional<int> Listen();

    // What the requests need of the main window; the program wires it.
    struct Window {
        // Brought to the front by every request.
        QWidget* widget = nullptr;
        // Whether the start-up has shown a dictionary (and the window has not closed since):
        // only then are texts looked up and the dictionary read again.
        std::function<bool()> hasDictionary;
        // The headwords shown, while hasDictionary answers true.
        std::function<const LineList&()> headwords;
        // Looks a text (Windows-1251 bytes) up as a hand-over does, recording the headword
        // shown in the history or not.
        std::function<void(std::string_view text, bool recordCurrentHeadword)> lookUp;
        // Reads the dictionary files again and shows row 0; the history stays.
        std::function<void()> reloadDictionary;
    };

    // Call after the window's start-up has shown row 0's entry: looks the own text up, then
    // serves the requests that came meanwhile and later ones. The headword of row 0, which
    // no one chose, is not recorded in the history.
    void Serve(Window window);

private:
    using Option = StartOptions::Option;

    // Puts the text to look up into the request; false, with the reason on standard error,
    // when it cannot be looked up.
    bool TakeText(const std::function<std::string()>& text);
    bool TakeSelection();
    std::optional<int> Send();
    void Receive(const WindowRequest& request);
    // Brings the window to the front and looks the request's text up; true when it did. A
    // reload request reads the dictionary again.
    bool Apply(const WindowRequest& request, bool recordCurrentHeadword);
    // HandOverText, with Hunspell loaded on the first call that needs it.
    std::string TextToLookUp(const std::string& text);

    std::string programName_;
    StartOptions options_;
    WindowRequest request_;
    std::string path_;
    // Held from the look for a window that runs until this one listens, so that of two starts
    // at the same moment one listens and the other finds it.
    std::unique_ptr<StartLock> lock_;
    std::unique_ptr<WindowServer> server_;
    std::deque<WindowRequest> waiting_;
    std::optional<Window> window_;
    // For the dictionary shown: nothing until a hand-over first needs them, then the word
    // forms of its language or nothing at all.
    std::optional<std::unique_ptr<WordForms>> wordForms_;
};

}  // namespace vombra
