// SPDX-License-Identifier: MIT
#include "platform/regions/memoryregionmonitor.h"

#include <QMetaObject>
#include <QPointer>

namespace qvn {

bool MemoryRegionMonitor::isMonitoringAvailable(MonitoredRegion::Kind kind) const
{
    return kind == MonitoredRegion::Kind::Beacon ? m_beaconAvailable : m_circleAvailable;
}

QStringList MemoryRegionMonitor::monitoredIdentifiers() const
{
    QStringList ids;
    for (const auto &r : m_regions)
        ids << r.identifier;
    return ids;
}

void MemoryRegionMonitor::startMonitoring(const MonitoredRegion &region)
{
    if (!isMonitoringAvailable(region.kind))
        return;
    stopMonitoring(region.identifier);
    m_regions << region;
    m_startLog << region.identifier;
}

void MemoryRegionMonitor::stopMonitoring(const QString &identifier)
{
    m_regions.removeIf([&](const MonitoredRegion &r) { return r.identifier == identifier; });
}

void MemoryRegionMonitor::requestState(const QString &identifier)
{
    m_requestLog << identifier;
    if (monitoredIdentifiers().contains(identifier))
        report(identifier, m_inside.value(identifier, false));
}

void MemoryRegionMonitor::setAvailable(MonitoredRegion::Kind kind, bool available)
{
    (kind == MonitoredRegion::Kind::Beacon ? m_beaconAvailable : m_circleAvailable) = available;
}

void MemoryRegionMonitor::setInside(const QString &identifier, bool inside)
{
    const bool changed = m_inside.value(identifier, false) != inside || !m_inside.contains(identifier);
    m_inside.insert(identifier, inside);
    if (changed && monitoredIdentifiers().contains(identifier))
        report(identifier, inside);
}

void MemoryRegionMonitor::report(const QString &identifier, bool inside)
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer(this), identifier, inside] {
            if (self)
                emit self->regionState(identifier, inside);
        },
        Qt::QueuedConnection);
}

} // namespace qvn
