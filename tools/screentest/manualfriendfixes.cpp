// SPDX-License-Identifier: MIT
#include "tools/screentest/manualfriendfixes.h"

#include <QDateTime>

namespace qvn::testing {

// Keeps at most one fix per friend, a later one replacing the earlier. The map is changed before
// changed() is emitted, so a directly connected slot already reads the new state. The timestamp is
// fixed when the fix is set, so moving the manual clock forward makes the fix older.
ManualFriendFixes::ManualFriendFixes(ManualClock &clock, QObject *parent)
    : FriendLocationSource(parent)
    , m_clock(clock)
{
}

void ManualFriendFixes::share(const QString &userId, double ageSeconds)
{
    FriendLocation fix;
    fix.userId = userId;
    fix.lon = 8.5476;
    fix.lat = 47.3763;
    // The clock counts seconds and the timestamp milliseconds: now 1000 with age 2.5 gives 997500.
    fix.timestamp = QDateTime::fromMSecsSinceEpoch(qint64((m_clock.now() - ageSeconds) * 1000), Qt::UTC);
    m_fixes.insert(userId, fix);
    emit changed();
}

void ManualFriendFixes::shareAt(const QString &userId, double ageSeconds, const QString &building,
    const QString &levelId, double lon, double lat, const QString &pose)
{
    FriendLocation fix;
    fix.userId = userId;
    fix.lon = lon;
    fix.lat = lat;
    fix.building = building.isEmpty() ? std::nullopt : std::optional(building);
    fix.levelId = levelId.isEmpty() ? std::nullopt : std::optional(levelId);
    fix.poseId = pose.isEmpty() ? std::nullopt : std::optional(pose);
    fix.timestamp = QDateTime::fromMSecsSinceEpoch(qint64((m_clock.now() - ageSeconds) * 1000), Qt::UTC);
    m_fixes.insert(userId, fix);
    emit changed();
}

void ManualFriendFixes::clear()
{
    m_fixes.clear();
    emit changed();
}

} // namespace qvn::testing

#include "moc_manualfriendfixes.cpp"
