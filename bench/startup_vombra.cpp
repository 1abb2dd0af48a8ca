// Vombra's start-up as the program does it, with a probe: reports when the entry of row 0 is
// in the entry pane and drawn, and the memory of the process tree one second later.
// Run by startup_bench in a working folder that holds Synonyms/ and CFiles/.
#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QTimer>

#include "bench/window_bench.h"
#include "dictionary/codepage.h"
#include "mainform/mainform.h"
#include "toolkit/application.h"
#include "toolkit/terminationsignals.h"
#include "toolkit/webbrowser.h"
#include "wbpopup/wbpopup.h"

namespace {

// The start-up writes three pages: the empty one, row 1's, then row 0's.
constexpr int kFirstEntryPage = 3;

}  // namespace

int main(int argc, char** argv) {
    vombra::InitializeWbPopup();
    vombra::InitializeWebEngine();
    QApplication application(argc, argv);
    vombra::QuitOnTerminationSignals();

    try {
        vombra::AnsiToUtf16("");
        vombra::Form1 = new vombra::TForm1();
    } catch (const std::exception& error) {
        return vombra::ReportCreationError(error);
    } catch (...) {
        return vombra::ReportCreationError();
    }

    vombra::bench::FrameProbe probe(*vombra::Form1->Emb);
    int pages = 0;
    QObject::connect(vombra::Form1->Emb, &vombra::TWebBrowser::pageWritten, &probe, [&] {
        if (++pages != kFirstEntryPage) {
            return;
        }
        std::printf("written_ns %lld\n",
                    static_cast<long long>(vombra::bench::MonotonicNanoseconds()));
        probe.Request([] {
            std::printf("painted_ns %lld\n",
                        static_cast<long long>(vombra::bench::MonotonicNanoseconds()));
            QTimer::singleShot(1000, [] {
                vombra::bench::PrintProcessTreeMemory(::getpid());
                std::fflush(stdout);
                QApplication::quit();
            });
        });
    });

    vombra::Form1->ShowMainWindow();
    QApplication::exec();

    delete vombra::Form1;
    vombra::Form1 = nullptr;
    vombra::FinalizeMainForm();
    vombra::FinalizeWbPopup();
    return pages >= kFirstEntryPage ? 0 : 1;
}
