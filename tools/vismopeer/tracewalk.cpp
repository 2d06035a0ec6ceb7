// SPDX-License-Identifier: MIT
#include "tools/vismopeer/tracewalk.h"

#include "venue/location/testsupport/scriptedownposition.h"

namespace qvn {

namespace {

/// How long the last fix is held before the walk starts again, in walk seconds.
constexpr double kHoldLastSeconds = 1;

MyLocation positionOf(const TraceFix &fix, double now)
{
    MyLocation location;
    location.lon = fix.lon;
    location.lat = fix.lat;
    location.accuracyM = fix.accuracy;
    location.timestamp = now;
    // "OUT", an empty level and a missing one all count as outdoors and leave levelId and building
    // unset.
    const bool indoor = fix.level && !fix.level->isEmpty() && *fix.level != u"OUT";
    if (indoor) {
        location.levelId = fix.level;
        const QStringList parts = fix.level->split(u'.');
        // "QHV.HG.1" gives building HG; an id without exactly three parts, or with an empty middle
        // one, keeps only its level.
        if (parts.size() == 3 && !parts[1].isEmpty())
            location.building = parts[1];
        location.source = MyLocation::Source::Ble;
    }
    return location;
}

} // namespace

TraceWalk::TraceWalk(
    Clock &clock, QList<TraceFix> fixes, double speed, testing::ScriptedOwnPosition &own, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_fixes(std::move(fixes))
    , m_speed(speed)
    , m_own(own)
{
}

TraceWalk::~TraceWalk()
{
    // The scheduled call captures this, so it must not outlive the object.
    if (m_pending)
        m_clock.cancel(*m_pending);
}

void TraceWalk::start()
{
    m_next = 0;
    step();
}

void TraceWalk::step()
{
    // The call that held this token has fired; the destructor cancels only one still due.
    m_pending.reset();
    const TraceFix &fix = m_fixes[m_next];
    m_own.setCurrent(positionOf(fix, m_clock.now()));
    const bool last = m_next + 1 == m_fixes.size();
    // At speed 2, stamps 100, 102 and 103 wait 1, 0.5 and 0.5 clock seconds.
    const double walkSeconds = last ? kHoldLastSeconds : m_fixes[m_next + 1].t - fix.t;
    m_next = last ? 0 : m_next + 1;
    m_pending = m_clock.callAfter(std::max(0.0, walkSeconds) / m_speed, [this] { step(); });
}

} // namespace qvn

#include "moc_tracewalk.cpp"
