#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

namespace vombra {

// A timer with an enabled switch: while enabled and its interval is above 0 it runs its
// handler every interval. Enabling a timer that is enabled already changes nothing, so its
// countdown goes on; disabling and enabling it again starts a new countdown. The handler runs
// through Guarded: an error it raises is reported and the timer goes on.
//
//     TTimer timer;
//     timer.SetInterval(100);
//     timer.SetOnTimer([&] { timer.SetEnabled(false); Lookup(); });  // a one-shot use
//     timer.SetEnabled(true);
class TTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool enabled READ Enabled WRITE SetEnabled)

public:
    explicit TTimer(QObject* parent = nullptr);  // interval 1000 ms, disabled

    int Interval() const;
    // A new interval starts a new countdown when the timer is enabled.
    void SetInterval(int milliseconds);

    bool Enabled() const;
    void SetEnabled(bool enabled);

    void SetOnTimer(std::function<void()> handler);

private:
    void Restart();

    QTimer timer_;
    bool enabled_ = false;
    std::function<void()> onTimer_;
};

}  // namespace vombra
