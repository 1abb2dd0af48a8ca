// Vombra: a dictionary of synonyms. Starts the units, the application and the main window,
// runs it, and finalises the units in reverse order.
#include "vombra.h"

#include <memory>

#include <QApplication>

#include "dictionary/codepage.h"
#include "dictionary/translation.h"
#include "lookup/singlewindow.h"
#include "lookup/wordforms.h"
#include "toolkit/accessibility.h"
#include "toolkit/application.h"
#include "toolkit/terminationsignals.h"
#include "toolkit/translations.h"
#include "wbpopup/wbpopup.h"

namespace vombra {

SingleWindow::Window ServedWindow(TForm1& form) {
    return {
        .widget = &form,
        .hasDictionary = [&form] { return form.FormShown && form.Headwords != nullptr; },
        .headwords = [&form]() -> const LineList& { return *form.Headwords; },
        .lookUp = [&form](std::string_view text,
                          bool recordCurrentHeadword) { form.LookUp(text, recordCurrentHeadword); },
        .reloadDictionary = [&form] { form.ReloadDictionary(); },
        .loadWordForms =
            [](const std::string& languageTag) { return WordForms::Load(languageTag); },
    };
}

int RunVombra(int argc, char** argv, const std::function<void(TForm1&)>& onCreated) {
    // The hand-over speaks before the application object exists.
    UseMessageCatalogue(CatalogueFolderBeside(argc > 0 ? argv[0] : "", VOMBRA_PROGRAM_TO_LOCALE));
    SingleWindow singleWindow(argc, argv);
    if (const std::optional<int> exitCode = singleWindow.HandOver()) {
        return *exitCode;
    }
    InitializeWbPopup();
    QApplication application(argc, argv);
    InstallTranslations();
    // Desktops that match windows to their menu entries by application id (Wayland) find the
    // installed desktop entry through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VOMBRA_APPLICATION_ID));
    InstallAccessibility();
    QuitOnTerminationSignals();
    if (const std::optional<int> exitCode = singleWindow.Listen()) {
        return *exitCode;
    }

    // Declared after the application object, so that the window goes before it.
    std::unique_ptr<TForm1> window;
    try {
        // Without the code page nothing could be shown: fail here, once, rather than at
        // every paint.
        AnsiToUtf16("");
        window = std::make_unique<TForm1>();
    } catch (const std::exception& error) {
        return ReportCreationError(error);
    } catch (...) {
        return ReportCreationError();
    }
    if (onCreated) {
        onCreated(*window);
    }
    window->ShowMainWindow();
    singleWindow.Serve(ServedWindow(*window));
    if (TerminationRequested()) {
        window->close();
    } else {
        QApplication::exec();
    }

    // Whatever is reported from here on, nobody is there to answer a box.
    Application::SetInteractive(false);
    window.reset();
    FinalizeWbPopup();
    return 0;
}

}  // namespace vombra
