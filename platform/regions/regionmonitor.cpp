// SPDX-License-Identifier: MIT
#include "platform/regions/regionmonitor.h"

#include <QMetaObject>
#include <QPointer>

namespace qvn {

// Keeps the regions for the implementations and delivers their reports through the event loop.
// Identifiers stay unique because addRegion() removes an old entry before appending, which moves a
// restarted region to the end.
RegionMonitor::~RegionMonitor() = default;

QStringList RegionMonitor::monitoredIdentifiers() const
{
    QStringList ids;
    for (const auto &r : m_regions)
        ids << r.identifier;
    return ids;
}

void RegionMonitor::addRegion(const MonitoredRegion &region)
{
    removeRegion(region.identifier);
    m_regions << region;
}

void RegionMonitor::removeRegion(const QString &identifier)
{
    m_regions.removeIf([&](const MonitoredRegion &r) { return r.identifier == identifier; });
}

void RegionMonitor::reportState(const QString &identifier, bool inside)
{
    // The identifier is captured by copy, as the caller's string may be gone when the event runs.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer(this), identifier, inside] {
            if (self)
                emit self->regionState(identifier, inside);
        },
        Qt::QueuedConnection);
}

} // namespace qvn

#include "moc_regionmonitor.cpp"
