// Vombra: a dictionary of synonyms. Starts the units, the application and the main window,
// runs it, and finalises the units in reverse order.
#include "vombra.h"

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
    StartWebEngine();

    try {
        // Without the code page nothing could be shown: fail here, once, rather than at
        // every paint.
        AnsiToUtf16("");
        Form1 = new TForm1();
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

    delete Form1;
    Form1 = nullptr;
    FinalizeMainForm();
    FinalizeWbPopup();
    return 0;
}

}  // namespace vombra
