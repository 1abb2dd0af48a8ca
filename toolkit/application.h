#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

namespace vombra {

// The application object's side that Vombra's handlers see: the one report routine for
// errors, the guard through which every Qt callback runs our code, and the pumping of
// pending events.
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

    // Processes every event pending for this thread and returns when none is left.
    static void ProcessMessages();
};

// The text with a full stop added, unless it is empty or its last character's code is at
// most that of the full stop: "Grid index out of range" -> "Grid index out of range.",
// "List index out of bounds (3)" stays.
std::string ReportText(std::string_view text);

// Runs a handler for Qt: an exception it raises is reported and goes no further, so none
// ever crosses Qt's event machinery.
void Guarded(const std::function<void()>& handler) noexcept;

}  // namespace vombra
