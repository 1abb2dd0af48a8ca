// Vombra's start-up, run by the program's own main routine, with a probe: reports when the
// entry of row 0 is in the entry pane and drawn, and the memory of the process tree one second
// later. Run by startup_bench in a working folder that holds Synonyms/ and CFiles/.
#include "bench/window_bench.h"
#include "vombra.h"

int main(int argc, char** argv) {
    int pages = 0;
    const int exitCode = vombra::RunVombra(argc, argv, [&pages](vombra::TForm1& form) {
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
