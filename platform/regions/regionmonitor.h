// SPDX-License-Identifier: MIT
#pragma once

#include "platform/regions/monitoredregion.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace qvn {

/// Region monitoring as the platform offers it. Monitored regions outlive the app (the
/// platform keeps them across launches), so owners look at `monitoredIdentifiers` before
/// starting one. State answers and entries/exits arrive as `regionState` (asynchronously,
/// never inside the call that caused them). Failures are not reported: a region that cannot be
/// monitored simply never reports. Threads: main thread.
class RegionMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~RegionMonitor() override;

    [[nodiscard]] virtual bool isMonitoringAvailable(MonitoredRegion::Kind kind) const = 0;
    /// The identifiers of `regions()`, in the order they were started.
    [[nodiscard]] virtual QStringList monitoredIdentifiers() const;
    virtual void startMonitoring(const MonitoredRegion &region) = 0;
    virtual void stopMonitoring(const QString &identifier) = 0;
    /// Asks for the current state of a monitored region.
    virtual void requestState(const QString &identifier) = 0;

signals:
    void regionState(const QString &identifier, bool inside);

protected:
    /// The regions an implementation monitors; `addRegion` replaces one with the same identifier.
    [[nodiscard]] const QList<MonitoredRegion> &regions() const { return m_regions; }
    void addRegion(const MonitoredRegion &region);
    void removeRegion(const QString &identifier);
    /// Emits `regionState` from a fresh event on this object's thread, never inside the caller;
    /// nothing when the monitor is gone by then.
    void reportState(const QString &identifier, bool inside);

private:
    QList<MonitoredRegion> m_regions;
};

} // namespace qvn
