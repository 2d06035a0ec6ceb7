// SPDX-License-Identifier: MIT
#include "platform/regions/fixregionmonitor.h"

#include "core/geo/metresperdegree.h"

#include <cmath>

namespace qvn {

// Decides from each valid location fix which monitored circles the user is in. addFix() compares
// distanceM() with the radius and keeps the answer per identifier in m_inside; requestState()
// repeats that answer without measuring again.
double FixRegionMonitor::distanceM(double lat1, double lon1, double lat2, double lon2)
{
    using geo::MetresPerDegree;
    const double meanLat = geo::radians((lat1 + lat2) / 2);
    const double dx = MetresPerDegree::eastCosLast(lon2 - lon1, std::cos(meanLat));
    const double dy = geo::kMeanScale.north(lat2 - lat1);
    return std::hypot(dx, dy);
}

void FixRegionMonitor::startMonitoring(const MonitoredRegion &region)
{
    if (!isMonitoringAvailable(region.kind))
        return;
    // Drops the stored answer too, so the next valid fix reports a restarted circle even when its
    // side is unchanged.
    stopMonitoring(region.identifier);
    addRegion(region);
}

void FixRegionMonitor::stopMonitoring(const QString &identifier)
{
    removeRegion(identifier);
    m_inside.remove(identifier);
}

void FixRegionMonitor::requestState(const QString &identifier)
{
    // Without a fix the state is unknown, as on a device: no answer yet.
    if (m_lastFix && m_inside.contains(identifier))
        reportState(identifier, m_inside.value(identifier));
}

void FixRegionMonitor::addFix(double lat, double lon, double accuracy)
{
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(accuracy) || accuracy < 0)
        return;
    // Circles started after this fix have no answer yet, so requestState() stays silent for them
    // until another fix.
    m_lastFix = std::make_pair(lat, lon);
    for (const auto &r : regions()) {
        const bool inside = distanceM(lat, lon, r.lat, r.lon) <= r.radiusM;
        const auto known = m_inside.constFind(r.identifier);
        // No stored answer counts as a change: the first fix reports outside as well as inside.
        if (known != m_inside.cend() && *known == inside)
            continue;
        m_inside.insert(r.identifier, inside);
        reportState(r.identifier, inside);
    }
}

} // namespace qvn

#include "moc_fixregionmonitor.cpp"
