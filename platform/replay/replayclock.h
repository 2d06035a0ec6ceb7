// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/manualclock.h"

#include <QObject>
#include <QTimer>

namespace qvn {

/// The clock a replay runs on: seconds since 1970 that move only when told to, so tests step
/// time exactly and the demo can run a trace at (a multiple of) real time. Main thread.
///
/// It is also the `Clock` of the services that wait while a replay plays (background sampling,
/// bundle refresh), so their delayed calls and the replayed sensor records share one time line:
/// moving the clock fires each due call at its due time, after the records up to that time.
class ReplayClock : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit ReplayClock(double start = 0, QObject *parent = nullptr);

    [[nodiscard]] double now() const override { return m_now; }
    Token callAfter(double seconds, std::function<void()> fn) override;
    void cancel(Token token) override { m_calls.cancel(token); }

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
    /// Moves to `t` (not before now) in one step: records first, then the calls due by then.
    void stepTo(double t);

    double m_now;
    ManualClock m_calls; ///< the waiting calls; its time follows m_now
    double m_speed = 1.0;
    QTimer m_timer;
};

} // namespace qvn
