// Shared pieces of the window benchmarks: the clock, the frame probe that tells when a page has
// been drawn, the page write that TWebBrowser uses, and what the start-up programs report.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "bench/percentile.h"

namespace vombra::bench {

// How long a benchmark waits for any one answer of the windows before it gives up.
inline constexpr int kAnswerLimitMilliseconds = 30'000;

// Ends the benchmark: the text goes to the standard error stream after the program's name.
[[noreturn]] inline void Fail(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(text));
    std::exit(1);
}

// Runs the event loop until `start` calls the function it is given, at most the answer
// limit; fails naming `what` when no answer has come by then.
template <typename Start>
void WaitFor(const char* what, Start start) {
    QEventLoop loop;
    bool done = false;
    start([&] {
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(kAnswerLimitMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done) {
        Fail(QStringLiteral("no answer in time: ") + QString::fromUtf8(what));
    }
}

// Nanoseconds on the monotonic clock, which every process of the machine shares: a driver can
// subtract the moment it started a program from a moment that program reports.
inline std::int64_t MonotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Tells when the page's content has been drawn: the page waits for its next animation frame,
// then for a task after it (the frame has been produced by then), and says so by setting the
// document's title, which the view reports through titleChanged. A hidden view draws no
// frames, so the answer also waits for the window to be shown.
class FrameProbe : public QObject {
public:
    explicit FrameProbe(QWebEngineView& view)
        : view_(view) {
        connect(&view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            if (title == expected_ && done_) {
                auto done = std::move(done_);
                done_ = nullptr;
                done();
            }
        });
    }

    // Calls `done` once the next frame after the page's current content has been drawn.
    void Request(std::function<void()> done) {
        expected_ = QStringLiteral("vombra-bench-frame-%1").arg(++count_);
        done_ = std::move(done);
        view_.page()->runJavaScript(
            QStringLiteral("requestAnimationFrame(function(){setTimeout(function(){"
                           "document.title='%1';},0);});")
                .arg(expected_));
    }

private:
    QWebEngineView& view_;
    QString expected_;
    std::function<void()> done_;
    int count_ = 0;
};

// Writes a whole page into the view's loaded document the way TWebBrowser::WritePage does
// (document.open, write, close in one script, the page as a JSON string literal) and calls
// `written` when the script has run.
inline void WritePage(QWebEngineView& view, const QString& html, std::function<void()> written) {
    const QByteArray array = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    view.page()->runJavaScript(QStringLiteral("document.open();document.write(") + literal +
                                   QStringLiteral(");document.close();true"),
                               [written = std::move(written)](const QVariant&) { written(); });
}

// What both start-up programs report once their first page is in the view: the moment it is
// written and the moment a frame with it is drawn. The program then runs on until it is told to
// quit, so that the driver can measure its memory and type into it.
inline void ReportFirstPage(FrameProbe& probe) {
    std::printf("written_ns %lld\n", static_cast<long long>(MonotonicNanoseconds()));
    std::fflush(stdout);
    probe.Request([] {
        std::printf("painted_ns %lld\n", static_cast<long long>(MonotonicNanoseconds()));
        std::fflush(stdout);
    });
}

// Prints "pane X Y WIDTH HEIGHT", the pane's rectangle inside its top-level window in device
// pixels, when the window is shown: the driver watches those pixels from outside.
class PaneReporter : public QObject {
public:
    explicit PaneReporter(QWidget& pane)
        : QObject(&pane)
        , pane_(pane) {
        pane_.window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == pane_.window()) {
            const qreal scale = pane_.devicePixelRatioF();
            const QPoint origin = pane_.mapTo(pane_.window(), QPoint(0, 0)) * scale;
            std::printf("pane %d %d %d %d\n", origin.x(), origin.y(), qRound(pane_.width() * scale),
                        qRound(pane_.height() * scale));
            std::fflush(stdout);
        }
        return false;
    }

private:
    QWidget& pane_;
};

}  // namespace vombra::bench
