// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/fixtrace.h"
#include "platform/clock/clock.h"

#include <QList>
#include <QObject>

namespace qvn {

namespace testing {
class ScriptedOwnPosition;
}

/// Walks a trace as the own position on a clock: fix i becomes the current position at
/// start + (t_i − t_0) / speed, stamped with the clock's time; the last fix is held for one
/// second of the walk, then the walk starts again, for as long as the object lives. Indoor
/// fixes (a level other than "OUT") carry their level and the building of a campus level id
/// "<site>.<building>.<tag>"; outdoor fixes are GPS positions without either. Main thread.
class TraceWalk final : public QObject
{
    Q_OBJECT

public:
    /// `fixes` not empty, in time order; `speed` > 0 walk seconds per clock second.
    TraceWalk(Clock &clock, QList<TraceFix> fixes, double speed, testing::ScriptedOwnPosition &own,
        QObject *parent = nullptr);
    ~TraceWalk() override;

    /// Sets the first fix now and schedules the rest.
    void start();

private:
    void step();

    Clock &m_clock;
    QList<TraceFix> m_fixes;
    double m_speed;
    testing::ScriptedOwnPosition &m_own;
    qsizetype m_next = 0;
    std::optional<Clock::Token> m_pending;
};

} // namespace qvn
