// SPDX-License-Identifier: MIT
#pragma once

#include "platform/regions/regionmonitor.h"

#include <QHash>
#include <QList>
#include <optional>

namespace qvn {

/// Region monitoring for a desktop: circles are decided from the location fixes the owner
/// feeds in (`addFix`); beacon regions are not available (no wake-ups from beacons here).
/// A fix counts only when its coordinate is finite and its accuracy is known (≥ 0); the state
/// of a circle flips when the fix lies inside the radius. Reports are queued to the event
/// loop. The monitored set lives as long as the object (it is not kept across launches).
class FixRegionMonitor : public RegionMonitor
{
    Q_OBJECT
public:
    using RegionMonitor::RegionMonitor;

    [[nodiscard]] bool isMonitoringAvailable(MonitoredRegion::Kind kind) const override
    {
        return kind == MonitoredRegion::Kind::Circle;
    }
    void startMonitoring(const MonitoredRegion &region) override;
    void stopMonitoring(const QString &identifier) override;
    void requestState(const QString &identifier) override;

    /// One location fix (degrees, metres; negative accuracy = invalid, ignored).
    void addFix(double lat, double lon, double accuracy);

    /// Metres between two coordinates (mean-latitude equirectangular; fine for campus sizes).
    [[nodiscard]] static double distanceM(double lat1, double lon1, double lat2, double lon2);

private:
    QHash<QString, bool> m_inside;
    std::optional<std::pair<double, double>> m_lastFix;
};

} // namespace qvn
