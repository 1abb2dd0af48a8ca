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
class WordFormsLoader;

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
// dictionary records its language and Hunspell knows it: "собаки" finds СОБАКА. Hunspell
// loads on a thread of its own when a hand-over first needs it; the window answers meanwhile,
// and the requests that came after that hand-over wait for it, so that they are done in the
// order they came.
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
        // The word forms of a language, as WordForms::Load answers them. Runs on a thread of
        // its own.
        std::function<std::unique_ptr<WordForms>(const std::string& languageTag)> loadWordForms;
    };

    // Call after the window's start-up has shown row 0's entry: looks the own text up, then
    // serves the requests that came meanwhile and later ones. The headword of row 0, which
    // no one chose, is not recorded in the history.
    void Serve(Window window);

private:
    using Option = StartOptions::Option;

    // A request taken and waiting for its turn: a lookup (of Windows-1251 bytes) or a reload.
    struct Turn {
        WindowRequest::Kind kind;
        std::string text;
        // Taken by Serve(), from the start-up: it records the current headword only after
        // one of them has been looked up.
        bool atStartUp;
    };

    // Puts the text to look up into the request; false, with the reason on standard error,
    // when it cannot be looked up.
    bool TakeText(const std::function<std::string()>& text);
    bool TakeSelection();
    std::optional<int> Send();
    void Receive(const WindowRequest& request);
    // What a request does at once: a lookup of a text that can be looked up, and an
    // activation, bring the window to the front. The lookup and a reload wait for their turn.
    void Take(const WindowRequest& request, bool atStartUp);
    // Does the turns in order, until one waits for the word forms to load.
    void ServeTurns();
    // Looks the text up or reads the dictionary again; false when the turn waits for the
    // word forms, which are loading then.
    bool Apply(const Turn& turn);
    // HandOverText; nothing while the word forms that it needs load.
    std::optional<std::string> TextToLookUp(const std::string& text);
    // Whether the word forms are there, loaded or known to be missing; when they are not,
    // starts their load. Raises the error of a load that failed, once: the next hand-over
    // that needs them loads them again.
    bool WordFormsReady();

    std::string programName_;
    StartOptions options_;
    WindowRequest request_;
    std::string path_;
    // Held from the look for a window that runs until this one listens, so that of two starts
    // at the same moment one listens and the other finds it.
    std::unique_ptr<StartLock> lock_;
    std::unique_ptr<WindowServer> server_;
    // The requests that came before Serve().
    std::deque<WindowRequest> waiting_;
    std::optional<Window> window_;
    std::deque<Turn> turns_;
    // Whether a lookup has been done since Serve().
    bool lookedUp_ = false;
    // For the dictionary shown: nothing until a hand-over first needs them, then the word
    // forms of its language or nothing at all.
    std::optional<std::unique_ptr<WordForms>> wordForms_;
    // The load of the word forms, from its start until its outcome is taken.
    std::unique_ptr<WordFormsLoader> loader_;
};

}  // namespace vombra
