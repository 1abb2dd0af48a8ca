// Vombra's start-up, run by the program's own main routine, with probes: reports the entry
// pane's rectangle when the window is shown, and when the entry of row 0 is in the pane
// ("written": the start-up has written its pages by the time the window is shown) and
// painted. Then it runs as Vombra does until it is closed or told to quit (SIGTERM). Run by
// outside_bench in a working folder that holds Synonyms/ and CFiles/.
#include "bench/window_bench.h"
#include "vombra.h"

int main(int argc, char** argv) {
    bool started = false;
    const int exitCode = vombra::RunVombra(argc, argv, [&started](vombra::TForm1& form) {
        new vombra::bench::PaneReporter(*form.Emb);
        auto* probe = new vombra::bench::PaintProbe(*form.Emb->viewport());
        new vombra::bench::FirstShow(form, [&started, &form, probe] {
            started = form.FormShown;
            vombra::bench::ReportFirstPage(*probe);
        });
    });
    return exitCode == 0 && started ? 0 : 1;
}
