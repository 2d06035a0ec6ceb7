// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/fusedestimate.h"
#include "positioning/liftshaft.h"
#include "positioning/positionestimate.h"

#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace qvn {

/// What the location service needs of the positioning engine's provider: its estimates, its
/// life cycle, its inputs and its bundle checks. The engine's provider satisfies it through a
/// thin adapter; tests use a fake.
///
/// Threads: main thread only; `estimateChanged` is emitted there on every new beacon estimate,
/// also when it becomes nothing, and `estimateRefreshed` after every scan window that leaves an
/// estimate, changed or not: a user standing still keeps the same estimate, which is still news
/// of where they are now.
class PositionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PositionSource() override;

    /// The last beacon estimate, or nothing.
    [[nodiscard]] virtual std::optional<PositionEstimate> estimate() const = 0;
    /// The last fused estimate, or nothing.
    [[nodiscard]] virtual std::optional<FusedEstimate> fused() const = 0;
    [[nodiscard]] virtual bool useFusion() const = 0;
    /// The building the provider was last started for.
    [[nodiscard]] virtual std::optional<QString> building() const = 0;
    /// An engine is loaded and no scan runs.
    [[nodiscard]] virtual bool isPaused() const = 0;

    /// Runs the given building's bundle (nothing when it already runs it).
    virtual QCoro::Task<> start(QString building) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual QCoro::Task<> resume(bool resetBelief) = 0;

    /// One GPS fix (degrees, metres, seconds since 1970).
    virtual void addGps(double lat, double lon, double accuracy, double t) = 0;
    /// One compass heading (degrees, accuracy degrees, seconds since 1970).
    virtual void addHeading(double heading, double accuracy, double t) = 0;

    /// Replaces the floor elevations the barometric floor logic uses: level id → elevation of
    /// the floor in metres, as the venue index gives it ("zM").
    virtual void setLevelElevations(std::map<QString, double> elevations) = 0;
    /// Replaces the lift units (level id, position in degrees, area in m²) of the building the
    /// provider runs, from which the engine builds its lift shafts.
    virtual void setLiftUnits(std::vector<LiftUnit> units) = 0;

    /// True when this call found a newer bundle that now waits to be applied.
    virtual QCoro::Task<bool> checkForBundleUpdate(QString building) = 0;
    /// Applies a waiting bundle: at once with force, otherwise only when not running.
    virtual QCoro::Task<> applyPendingBundle(bool force) = 0;

signals:
    void estimateChanged();
    void estimateRefreshed();
};

} // namespace qvn
