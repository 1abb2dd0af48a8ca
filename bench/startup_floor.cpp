// The floor of the stack: a program that only opens a web view of the entry pane's size and
// renders one short page. Reports the same moments and memory as startup_vombra.
#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>

#include "bench/window_bench.h"

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    auto* view = new QWebEngineView();
    view->resize(525, 470);
    vombra::bench::FrameProbe probe(*view);
    bool rendered = false;
    QObject::connect(view, &QWebEngineView::loadFinished, &probe, [&](bool ok) {
        if (!ok || rendered) {
            return;
        }
        rendered = true;
        vombra::bench::ReportFirstPage(probe);
    });
    view->setHtml(
        QStringLiteral("<html><body><div><b>ABANDON</b> leave, desert, quit</div>"
                       "</body></html>"));
    view->show();
    QApplication::exec();

    delete view;
    return rendered ? 0 : 1;
}
