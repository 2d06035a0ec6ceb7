// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

namespace qvn {

/// The clock a replay runs on: seconds since 1970 that move only when told to, so tests step
/// time exactly and the demo can run a trace at (a multiple of) real time. Main thread.
class ReplayClock : public QObject
{
    Q_OBJECT
public:
    explicit ReplayClock(double start = 0, QObject *parent = nullptr);

    [[nodiscard]] double now() const { return m_now; }
    /// Moves the clock to `t`; a time earlier than now is ignored (the clock never runs back).
    void setNow(double t);
    void advance(double seconds) { setNow(m_now + seconds); }

    /// Moves the clock with the wall clock, `speed` trace seconds per real second, in ticks of
    /// `tickMs`; `stopRealtime` halts it.
    void runRealtime(double speed = 1.0, int tickMs = 40);
    void stopRealtime() { m_timer.stop(); }

signals:
    /// The clock moved from `from` to `to` (to > from).
    void advanced(double from, double to);

private:
    double m_now;
    double m_speed = 1.0;
    QTimer m_timer;
};

} // namespace qvn
