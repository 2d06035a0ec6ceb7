// SPDX-License-Identifier: MIT
#include "platform/regions/fixregionmonitor.h"

#include <cmath>
#include <numbers>

namespace qvn {

namespace {
constexpr double metersPerDegLat = 111132.0;
constexpr double metersPerDegLonAtEquator = 111320.0;
} // namespace

double FixRegionMonitor::distanceM(double lat1, double lon1, double lat2, double lon2)
{
    const double meanLat = (lat1 + lat2) / 2 * std::numbers::pi / 180;
    const double dx = (lon2 - lon1) * metersPerDegLonAtEquator * std::cos(meanLat);
    const double dy = (lat2 - lat1) * metersPerDegLat;
    return std::hypot(dx, dy);
}

void FixRegionMonitor::startMonitoring(const MonitoredRegion &region)
{
    if (!isMonitoringAvailable(region.kind))
        return;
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
    m_lastFix = std::make_pair(lat, lon);
    for (const auto &r : regions()) {
        const bool inside = distanceM(lat, lon, r.lat, r.lon) <= r.radiusM;
        const auto known = m_inside.constFind(r.identifier);
        if (known != m_inside.cend() && *known == inside)
            continue;
        m_inside.insert(r.identifier, inside);
        reportState(r.identifier, inside);
    }
}

} // namespace qvn
