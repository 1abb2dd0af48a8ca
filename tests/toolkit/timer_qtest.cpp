/*
 * Tests TTimer by reading the remaining time of the QTimer it finds among the timer's children.
 * Enabling an enabled timer keeps its countdown, disabling and enabling again or changing the
 * interval while enabled restarts it, and an interval of 0 keeps it stopped. Exceptions from the
 * handler are reported while the timer goes on. Each test gets a new ReportRecorder so that
 * reports do not carry over.
 */
#include "toolkit/timer.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "tests/support/reportrecorder.h"
#include "toolkit/application.h"

namespace vombra {

namespace {

// A minute, long enough that the timer never fires during a test and remaining times can be
// compared.
constexpr int kLongInterval = 60'000;

// Lets some time pass while events are processed.
void Spin(int milliseconds) {
    QEventLoop loop;
    // The loop quits after the given time, and the timers under test fire in the meantime.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds left until the next run, as the timer's own Qt timer counts them; -1 when the
// timer is not counting.
int RemainingTime(const TTimer& timer) {
    // findChild returns the first QTimer child, so this reads TTimer's timer only while it has
    // one.
    return timer.findChild<QTimer*>()->remainingTime();
}

}  // namespace

class TimerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void EnablingAnEnabledTimerKeepsItsCountdown();
    void DisablingAndEnablingStartsANewCountdown();
    void ANewIntervalStartsANewCountdownOnlyWhenEnabled();
    void IntervalAndEnabledAreProperties();
    void AnIntervalOfZeroNeverRuns();
    void AFailingHandlerIsReportedAndTheTimerGoesOn();
    void AHandlerMayDisableOrDeleteItsTimer();

private:
    std::optional<ReportRecorder> recorder_;
};

void TimerTest::init() {
    recorder_.emplace();
}

void TimerTest::cleanup() {
    recorder_.reset();
}

void TimerTest::EnablingAnEnabledTimerKeepsItsCountdown() {
    TTimer timer;
    timer.SetInterval(kLongInterval);
    timer.SetEnabled(true);
    Spin(30);
    const int before = RemainingTime(timer);
    timer.SetEnabled(true);
    QVERIFY(timer.Enabled());
    QVERIFY(RemainingTime(timer) <= before);
    // After 30 ms of the minute, a restart would bring the count back near 60,000. Staying below
    // 59,980 shows the countdown was kept.
    QVERIFY(RemainingTime(timer) < kLongInterval - 20);
}

void TimerTest::DisablingAndEnablingStartsANewCountdown() {
    TTimer timer;
    timer.SetInterval(kLongInterval);
    timer.SetEnabled(true);
    Spin(30);
    const int before = RemainingTime(timer);
    timer.SetEnabled(false);
    QVERIFY(!timer.Enabled());
    QCOMPARE(RemainingTime(timer), -1);
    timer.SetEnabled(true);
    // The new countdown starts from the full interval, which is above what was left after 30 ms.
    QVERIFY(RemainingTime(timer) > before);
}

void TimerTest::ANewIntervalStartsANewCountdownOnlyWhenEnabled() {
    TTimer timer;
    timer.SetInterval(kLongInterval);
    QCOMPARE(RemainingTime(timer), -1);
    timer.SetEnabled(true);
    Spin(30);
    const int before = RemainingTime(timer);
    timer.SetInterval(kLongInterval + 1);
    // Changing the interval while enabled restarts the count from the new, longer interval.
    QVERIFY(RemainingTime(timer) > before);
    timer.SetEnabled(false);
    timer.SetInterval(kLongInterval);
    QCOMPARE(RemainingTime(timer), -1);
}

void TimerTest::IntervalAndEnabledAreProperties() {
    TTimer timer;
    // The default interval is 1000 ms, and the timer starts disabled.
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(!timer.Enabled());
    // setProperty returns true only for a declared Qt property, so this shows both are declared
    // and not added as dynamic properties.
    QVERIFY(timer.setProperty("interval", 300));
    QVERIFY(timer.setProperty("enabled", true));
    QCOMPARE(timer.Interval(), 300);
    QVERIFY(timer.Enabled());
    QVERIFY(RemainingTime(timer) >= 0);
}

void TimerTest::AnIntervalOfZeroNeverRuns() {
    TTimer timer;
    int runs = 0;
    timer.SetOnTimer([&runs] { ++runs; });
    timer.SetInterval(0);
    timer.SetEnabled(true);
    QVERIFY(timer.Enabled());
    // Enabled with an interval of 0, the Qt timer stays stopped and the handler never runs.
    QCOMPARE(RemainingTime(timer), -1);
    Spin(10);
    QCOMPARE(runs, 0);
}

void TimerTest::AFailingHandlerIsReportedAndTheTimerGoesOn() {
    TTimer timer;
    QEventLoop loop;
    int runs = 0;
    timer.SetOnTimer([&] {
        if (++runs == 2) {
            loop.quit();
        }
        // It throws on every run. The loop still gets a second run, so the first exception did not
        // stop the timer.
        throw std::runtime_error("Timer failed");
    });
    timer.SetInterval(1);
    timer.SetEnabled(true);
    loop.exec();
    QCOMPARE(runs, 2);
    // Each failure is reported once, with a full stop added to the exception text.
    QCOMPARE(recorder_->texts, (std::vector<QString>{"Timer failed.", "Timer failed."}));
    QVERIFY(timer.Enabled());
}

void TimerTest::AHandlerMayDisableOrDeleteItsTimer() {
    QEventLoop loop;
    int oneShotRuns = 0;
    TTimer oneShot;
    auto doomed = std::make_unique<TTimer>();
    const auto quitWhenBothRan = [&] {
        if (oneShotRuns > 0 && doomed == nullptr) {
            loop.quit();
        }
    };
    oneShot.SetInterval(1);
    oneShot.SetOnTimer([&] {
        ++oneShotRuns;
        // The handler disables its own timer while it runs, so it runs exactly once.
        oneShot.SetEnabled(false);
        quitWhenBothRan();
    });
    oneShot.SetEnabled(true);
    doomed->SetInterval(1);
    doomed->SetOnTimer([&] {
        // Deletes the very timer whose handler is running. The test passes only if nothing fails
        // after the handler returns and nothing is reported.
        doomed.reset();
        quitWhenBothRan();
    });
    doomed->SetEnabled(true);
    loop.exec();
    QCOMPARE(oneShotRuns, 1);
    QVERIFY(!oneShot.Enabled());
    QCOMPARE(RemainingTime(oneShot), -1);
    QVERIFY(recorder_->texts.empty());
}

}  // namespace vombra

QTEST_GUILESS_MAIN(vombra::TimerTest)
#include "timer_qtest.moc"
