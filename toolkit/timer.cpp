#include "toolkit/timer.h"

#include <utility>

#include "toolkit/application.h"

namespace vombra {

namespace {
constexpr int kDefaultInterval = 1000;
}  // namespace

TTimer::TTimer(QObject* parent)
    : QObject(parent) {
    // Its child, so that the countdown can be read as Qt's own (findChild<QTimer*>).
    timer_.setParent(this);
    // Precise: a coarse timer may shift each run by 5 % of its interval.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kDefaultInterval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // A copy, since the handler may replace it or delete this timer.
        const std::function<void()> handler = onTimer_;
        if (handler) {
            Guarded(handler);
        }
    });
}

int TTimer::Interval() const {
    return timer_.interval();
}

void TTimer::SetInterval(int milliseconds) {
    if (milliseconds == timer_.interval()) {
        return;
    }
    timer_.setInterval(milliseconds);
    Restart();
}

bool TTimer::Enabled() const {
    return enabled_;
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    Restart();
}

void TTimer::SetOnTimer(std::function<void()> handler) {
    onTimer_ = std::move(handler);
}

// A timer of interval 0 would run on every pass of the event loop; it does not run at all.
void TTimer::Restart() {
    if (enabled_ && timer_.interval() > 0) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

}  // namespace vombra
