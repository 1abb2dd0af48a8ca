// Vombra's start-up, run by the program's own main routine, with probes: reports the entry
// pane's rectangle when the window is shown, and when the entry of row 0 is in the pane
// ("written") and drawn ("painted"). Then it runs as Vombra does until it is closed or told to
// quit (SIGTERM). Run by outside_bench in a working folder that holds Synonyms/ and CFiles/.
#include "bench/window_bench.h"
#include "vombra.h"

int main(int argc, char** argv) {
    int pages = 0;
    const int exitCode = vombra::RunVombra(argc, argv, [&pages](vombra::TForm1& form) {
        new vombra::bench::PaneReporter(*form.Emb);
        auto* probe = new vombra::bench::FrameProbe(*form.Emb);
        probe->setParent(&form);
        QObject::connect(form.Emb, &vombra::TWebBrowser::pageWritten, probe, [&pages, probe] {
            if (++pages == vombra::kPagesWrittenAtStart) {
                vombra::bench::ReportFirstPage(*probe);
            }
        });
    });
    return exitCode == 0 && pages >= vombra::kPagesWrittenAtStart ? 0 : 1;
}
