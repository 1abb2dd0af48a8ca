// The toolkit's costs that a user can feel: writing a page into the entry pane and painting
// it, and the mouse hook chain that every mouse event of the program passes through. Runs on
// any Qt platform; without a display: QT_QPA_PLATFORM=offscreen.

#include <memory>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QMouseEvent>
#include <QString>

#include "toolkit/mousehooks.h"
#include "toolkit/webbrowser.h"

namespace vombra {
namespace {

// A page of about `bytes` bytes: paragraphs of text, as the entries are.
QString PageOfSize(qsizetype bytes) {
    const QString paragraph = QStringLiteral("<p>synonym, another synonym, a third one</p>");
    QString page = QStringLiteral("<html><body>");
    while (page.size() < bytes) {
        page += paragraph;
    }
    return page + QStringLiteral("</body></html>");
}

void WritePage(benchmark::State& state) {
    TWebBrowser view;
    view.resize(525, 473);
    view.show();
    const QString pages[] = {PageOfSize(state.range(0)), PageOfSize(state.range(0) + 1)};
    int next = 0;
    for (auto _ : state) {
        view.WritePage(pages[next]);
        view.viewport()->repaint();
        next = 1 - next;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WritePage)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two procedures, as the program has: each passes the event on and looks at it.
void MouseHookChain(benchmark::State& state) {
    const auto passOn = [](MouseHookCall& call) {
        const bool discard = call.CallNext();
        benchmark::DoNotOptimize(call.Type());
        return discard;
    };
    const MouseHookHandle first = InstallMouseHook(passOn);
    const MouseHookHandle second = InstallMouseHook(passOn);
    const QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(100, 100), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunMouseHooks(move, nullptr));
    }
    RemoveMouseHook(second);
    RemoveMouseHook(first);
}
BENCHMARK(MouseHookChain);

}  // namespace
}  // namespace vombra

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
