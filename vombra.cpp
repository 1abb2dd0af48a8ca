// Vombra: a dictionary of synonyms. Starts the units, the application and the main window,
// runs it, and finalises the units in reverse order.
#include "vombra.h"

#include <memory>

#include <QApplication>

#include "dictionary/codepage.h"
#include "toolkit/application.h"
#include "toolkit/terminationsignals.h"
#include "toolkit/webbrowser.h"
#include "wbpopup/wbpopup.h"

namespace vombra {

int RunVombra(int argc, char** argv, const std::function<void(TForm1&)>& onCreated) {
    InitializeWbPopup();
    InitializeWebEngine();
    QApplication application(argc, argv);
    QuitOnTerminationSignals();

    // Declared after the application object, so that the window goes before it.
    std::unique_ptr<TForm1> window;
    try {
        // Without the code page nothing could be shown: fail here, once, rather than at
        // every paint.
        AnsiToUtf16("");
        window = std::make_unique<TForm1>();
        Form1 = window.get();
    } catch (const std::exception& error) {
        return ReportCreationError(error);
    } catch (...) {
        return ReportCreationError();
    }
    if (onCreated) {
        onCreated(*Form1);
    }
    Form1->ShowMainWindow();
    QApplication::exec();

    window.reset();
    FinalizeMainForm();
    FinalizeWbPopup();
    return 0;
}

}  // namespace vombra
