// SPDX-License-Identifier: MIT
#pragma once

#include "platform/regions/regionmonitor.h"

#include <QHash>
#include <QList>

namespace qvn {

/// In-memory region monitoring for tests and replays. The test says where the user is
/// (`setInside`), which reports to monitored regions; `requestState` answers with the last known
/// state (outside when never set). Reports are queued to the event loop, as on a device. Keeps
/// a log of starts and state requests so tests can check what was asked.
class MemoryRegionMonitor : public RegionMonitor
{
    Q_OBJECT
public:
    using RegionMonitor::RegionMonitor;

    [[nodiscard]] bool isMonitoringAvailable(MonitoredRegion::Kind kind) const override;
    void startMonitoring(const MonitoredRegion &region) override;
    void stopMonitoring(const QString &identifier) override;
    void requestState(const QString &identifier) override;

    void setAvailable(MonitoredRegion::Kind kind, bool available);
    /// The user is inside or outside the region; monitored regions report the change.
    void setInside(const QString &identifier, bool inside);

    [[nodiscard]] QStringList startLog() const { return m_startLog; }
    [[nodiscard]] QStringList stateRequestLog() const { return m_requestLog; }

private:
    QHash<QString, bool> m_inside;
    bool m_beaconAvailable = true;
    bool m_circleAvailable = true;
    QStringList m_startLog;
    QStringList m_requestLog;
};

} // namespace qvn
