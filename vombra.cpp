// Vombra: a dictionary of synonyms. Starts the units, the application and the main window,
// runs it, and finalises the units in reverse order.
#include <QApplication>

#include "mainform/mainform.h"
#include "toolkit/application.h"
#include "toolkit/terminationsignals.h"
#include "wbpopup/wbpopup.h"

int main(int argc, char** argv) {
    vombra::InitializeWbPopup();
    // The web engine shares its graphics contexts with the application's windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    vombra::QuitOnTerminationSignals();

    try {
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
