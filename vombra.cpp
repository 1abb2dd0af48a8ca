// Vombra: a dictionary of synonyms. Starts the units, the application and the main window,
// runs it, and finalises the units in reverse order.
#include <QApplication>

#include "dictionary/codepage.h"
#include "mainform/mainform.h"
#include "toolkit/application.h"
#include "toolkit/terminationsignals.h"
#include "toolkit/webbrowser.h"
#include "wbpopup/wbpopup.h"

int main(int argc, char** argv) {
    vombra::InitializeWbPopup();
    vombra::InitializeWebEngine();
    QApplication application(argc, argv);
    vombra::QuitOnTerminationSignals();

    try {
        // Without the code page nothing could be shown: fail here, once, rather than at
        // every paint.
        vombra::AnsiToUtf16("");
        vombra::Form1 = new vombra::TForm1();
    } catch (const std::exception& error) {
        return vombra::ReportCreationError(error);
    } catch (...) {
        return vombra::ReportCreationError();
    }
    vombra::Form1->ShowMainWindow();
    QApplication::exec();

    delete vombra::Form1;
    vombra::Form1 = nullptr;
    vombra::FinalizeMainForm();
    vombra::FinalizeWbPopup();
    return 0;
}
