// Shared pieces of the window benchmarks: the clock, the probe that tells when a widget has been
// painted, and what the start-up programs report.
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
#include <QObject>
#include <QString>
#include <QTimer>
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

// Runs the event loop for `milliseconds`: the windows finish what is pending meanwhile.
inline void RunEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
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

// Tells when a widget has been painted: answers once the next paint event that reaches it has
// been handled (the window's backing store is flushed in the same pass). A hidden widget
// paints nothing, so the answer also waits for the window to be shown. The entry pane paints
// on its viewport.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(QWidget& widget)
        : QObject(&widget) {
        widget.installEventFilter(this);
    }

    // Calls `done` after the widget's next paint.
    void Request(std::function<void()> done) { done_ = std::move(done); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && done_) {
            const std::function<void()> done = std::move(done_);
            done_ = nullptr;
            QTimer::singleShot(0, this, [done] { done(); });
        }
        return false;
    }

private:
    std::function<void()> done_;
};

// What both start-up programs report once their first page is in the window: the moment it is
// there (written) and the moment it is painted. The program then runs on until it is told to
// quit, so that the driver can measure its memory and type into it.
inline void ReportFirstPage(PaintProbe& probe) {
    std::printf("written_ns %lld\n", static_cast<long long>(MonotonicNanoseconds()));
    std::fflush(stdout);
    probe.Request([] {
        std::printf("painted_ns %lld\n", static_cast<long long>(MonotonicNanoseconds()));
        std::fflush(stdout);
    });
}

// Calls `shown` when the window is about to be shown for the first time.
class FirstShow : public QObject {
public:
    FirstShow(QWidget& window, std::function<void()> shown)
        : QObject(&window)
        , shown_(std::move(shown)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show && shown_) {
            const std::function<void()> shown = std::move(shown_);
            shown_ = nullptr;
            shown();
        }
        return false;
    }

private:
    std::function<void()> shown_;
};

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
