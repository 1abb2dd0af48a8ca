#include "toolkit/application.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include "dictionary/errors.h"

namespace vombra {

namespace {

constexpr char kFullStop = '.';
// The context of the texts below in the translations.
constexpr char kContext[] = "vombra::Application";
constexpr char kUnknownErrorText[] =
    QT_TRANSLATE_NOOP("vombra::Application", "An unexpected error occurred");

bool interactive = true;

Application::ReportSink& CustomSink() {
    static Application::ReportSink sink;
    return sink;
}

QString ProgramFileName() {
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Message boxes need a widget application and someone to answer them; without (a tool, a
// failure before the application object exists, a program that is ending on its own) the
// report goes to the standard error stream.
void ShowMessageBox(const QString& title, const QString& text) {
    if (!interactive || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // A box that nobody answered never reached the user: its loop ended at once, as it does
    // once the application has been told to quit.
    if (box.clickedButton() == nullptr) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
    }
}

void Report(const QString& title, const QString& text) {
    if (CustomSink()) {
        CustomSink()(title, text);
    } else {
        ShowMessageBox(title, text);
    }
}

// The text in the user's language, as the program's report shows it.
std::string UnknownErrorText() {
    return QCoreApplication::translate(kContext, kUnknownErrorText).toStdString();
}

QString AddressText(const void* address) {
    constexpr int kDigits = static_cast<int>(sizeof(void*) * 2);
    return QStringLiteral("%1")
        .arg(reinterpret_cast<std::uintptr_t>(address), kDigits, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString TitleFromFileName(const QString& fileName) {
    return QString::fromStdString(TitleFromFileName(fileName.toStdString()));
}

QString Application::Title() {
    return TitleFromFileName(ProgramFileName());
}

void Application::ShowException(const std::exception& error) {
    Report(Title(), QString::fromStdString(ReportText(error.what())));
}

void Application::SetReportSink(ReportSink sink) {
    CustomSink() = std::move(sink);
}

bool Application::Interactive() {
    return interactive;
}

void Application::SetInteractive(bool value) {
    interactive = value;
}

void Guarded(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const std::exception& error) {
            Application::ShowException(error);
        } catch (...) {
            Application::ShowException(Error(UnknownErrorText()));
        }
    } catch (...) {
        // The report itself failed (out of memory, a failing sink): nothing is left to show
        // it with, and it must not reach Qt.
        std::fputs("Vombra: an error could not be reported\n", stderr);
    }
}

void GuardedWithDeferredReport(const std::function<void()>& handler) noexcept {
    static bool reportWaiting = false;
    try {
        handler();
    } catch (...) {
        if (reportWaiting) {
            return;
        }
        Guarded([error = std::current_exception()] {
            if (QCoreApplication::instance() == nullptr) {
                std::rethrow_exception(error);  // no event loop to wait for
            }
            reportWaiting = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [error] {
                Guarded([&error] { std::rethrow_exception(error); });
                reportWaiting = false;
            });
        });
    }
}

QString CreationErrorText(const std::exception& error) {
    const auto* ourError = dynamic_cast<const Error*>(&error);
    const QString className = ourError != nullptr ? QString::fromUtf8(ourError->ClassName())
                                                  : QStringLiteral("Exception");
    const void* address = ourError != nullptr ? ourError->Address() : nullptr;
    QString text = QString::fromStdString(error.what());
    if (!text.endsWith(QLatin1Char(kFullStop))) {
        text += QLatin1Char(kFullStop);
    }
    return QCoreApplication::translate("vombra::Application",
                                       "Exception %1 in module %2 at %3.\n%4")
        .arg(className, ProgramFileName(), AddressText(address), text);
}

int ReportCreationError(const std::exception& error) {
    try {
        Report(QCoreApplication::translate(kContext, kCreationErrorTitle),
               CreationErrorText(error));
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", kCreationErrorTitle, error.what());
    }
    return 1;
}

int ReportCreationError() {
    return ReportCreationError(std::runtime_error(UnknownErrorText()));
}

}  // namespace vombra
