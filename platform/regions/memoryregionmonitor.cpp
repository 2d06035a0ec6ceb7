// SPDX-License-Identifier: MIT
#include "platform/regions/memoryregionmonitor.h"

namespace qvn {

// Plays region monitoring from states set by hand. setInside() fills a table by identifier and
// reports changes, requestState() answers from that table, and both report only for regions in the
// base class's list.
bool MemoryRegionMonitor::isMonitoringAvailable(MonitoredRegion::Kind kind) const
{
    return kind == MonitoredRegion::Kind::Beacon ? m_beaconAvailable : m_circleAvailable;
}

void MemoryRegionMonitor::startMonitoring(const MonitoredRegion &region)
{
    if (!isMonitoringAvailable(region.kind))
        return;
    stopMonitoring(region.identifier);
    addRegion(region);
    m_startLog << region.identifier;
}

void MemoryRegionMonitor::stopMonitoring(const QString &identifier)
{
    // The state in m_inside stays, so a region that is started again still answers with the last
    // one set.
    removeRegion(identifier);
}

void MemoryRegionMonitor::requestState(const QString &identifier)
{
    m_requestLog << identifier;
    if (monitoredIdentifiers().contains(identifier))
        reportState(identifier, m_inside.value(identifier, false));
}

void MemoryRegionMonitor::setAvailable(MonitoredRegion::Kind kind, bool available)
{
    (kind == MonitoredRegion::Kind::Beacon ? m_beaconAvailable : m_circleAvailable) = available;
}

void MemoryRegionMonitor::setInside(const QString &identifier, bool inside)
{
    // The contains() check makes a first call with `inside` false a change, although an unset
    // state also reads as false.
    const bool changed = m_inside.value(identifier, false) != inside || !m_inside.contains(identifier);
    m_inside.insert(identifier, inside);
    if (changed && monitoredIdentifiers().contains(identifier))
        reportState(identifier, inside);
}

} // namespace qvn

#include "moc_memoryregionmonitor.cpp"
