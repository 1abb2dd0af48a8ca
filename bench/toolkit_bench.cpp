// The toolkit's costs that a user can feel: writing a page into the entry pane, and the
// mouse hook chain that every mouse event of the program passes through. Runs on any Qt
// platform; without a display: QT_QPA_PLATFORM=offscreen (and QTWEBENGINE_DISABLE_SANDBOX=1
// as root).

#include <memory>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>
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
    view.OpenDocument();
    const QString pages[] = {PageOfSize(state.range(0)), PageOfSize(state.range(0) + 1)};
    int next = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&view, &TWebBrowser::pageWritten, &loop, &QEventLoop::quit);
        view.WritePage(pages[next]);
        next = 1 - next;
        loop.exec();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WritePage)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The engine's own way of replacing a page, for comparison: a navigation to the page.
void SetHtml(benchmark::State& state) {
    QWebEngineView view;
    view.resize(525, 473);
    view.show();
    const QString pages[] = {PageOfSize(state.range(0)), PageOfSize(state.range(0) + 1)};
    int next = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        view.setHtml(pages[next]);
        next = 1 - next;
        loop.exec();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SetHtml)->Arg(1 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    vombra::InitializeWebEngine();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
