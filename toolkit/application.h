#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

#include "dictionary/errors.h"

namespace vombra {

// The application object's side that Vombra's handlers see: the one report routine for
// errors, and the guard through which every Qt callback runs our code.
class Application {
public:
    // Where reports go: by default a modal critical message box; tests read them instead.
    using ReportSink = std::function<void(const QString& title, const QString& text)>;

    // The program file's name up to its first dot, every letter after the first lower-cased:
    // "Vombra".
    static QString Title();

    // Shows the error's text with the full-stop rule (ReportText) under Title().
    static void ShowException(const std::exception& error);
    static void SetReportSink(ReportSink sink);  // an empty sink restores the message box

    // Whether the message box may be shown (true at start). Once the program ends on its own
    // (a termination signal, the desktop session's end, the teardown after the main loop),
    // nobody may be there to answer a box, and a box would keep the process alive: reports
    // then go to the standard error stream as "Title: text", and the program goes on ending.
    static bool Interactive();
    static void SetInteractive(bool interactive);
};

// Whether the windows are a Wayland compositor's surfaces: Qt's platform is "wayland" or one of
// its variants ("wayland-egl").
bool OnWayland();

// TitleFromFileName (dictionary/errors.h) of a file name given as a QString.
QString TitleFromFileName(const QString& fileName);

// Runs a handler for Qt: an exception it raises is reported and goes no further, so none
// ever crosses Qt's event machinery. Exceptions that are not std::exception are reported
// with a generic text.
void Guarded(const std::function<void()>& handler) noexcept;

// Guarded for code that runs while Qt paints: a report opens a modal box, and with it an
// event loop, which must not run in the middle of a paint. The exception is reported from
// the event loop once the current event is done; while such a report waits or is shown, a
// further failure is not reported again (a paint that keeps failing would otherwise queue one
// report per paint).
void GuardedWithDeferredReport(const std::function<void()>& handler) noexcept;

// The title of the report of an error that escaped the creation of the main window, before
// its translation.
inline constexpr const char* kCreationErrorTitle =
    QT_TRANSLATE_NOOP("vombra::Application", "Application Error");

// The text of that report: "Exception <class> in module <program file> at <address>.", a line
// break, and the error's text with a full stop added unless it ends in one. The class is
// Error::ClassName() for our errors and "Exception" for others; the address is where our
// error was raised (0 for others), in hexadecimal digits of the pointer's width.
QString CreationErrorText(const std::exception& error);

// Reports an error that escaped the creation of the main window under kCreationErrorTitle,
// through the same sink as ShowException, and returns the program's exit code, 1:
//     try { ...create the main window... } catch (const std::exception& e) {
//         return ReportCreationError(e); }
int ReportCreationError(const std::exception& error);
int ReportCreationError();  // for a thrown object that is not a std::exception

}  // namespace vombra
