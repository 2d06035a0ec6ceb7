// SPDX-License-Identifier: MIT
#pragma once
// A position source that records what the location service asks of it (life-cycle calls in
// `log`, the venue inputs it is handed) and publishes the estimates a test or tool sets. Its
// tasks finish at once. Main thread only.

#include "venue/location/positionsource.h"

#include <QStringList>
#include <map>
#include <vector>

namespace qvn::testing {

class FakePositionSource : public PositionSource
{
public:
    std::optional<PositionEstimate> est;
    std::optional<FusedEstimate> fus;
    bool fusion = false;
    std::optional<QString> bld;
    bool engineLoaded = false;
    bool scanning = false;
    QStringList log;
    bool pendingBundle = false;
    QStringList checkedBuildings; ///< the building of every bundle check, in order
    QList<bool> applied;
    std::vector<std::map<QString, double>> elevations; ///< every elevation table handed over
    std::vector<std::vector<LiftUnit>> lifts; ///< every lift list handed over

    std::optional<PositionEstimate> estimate() const override { return est; }
    std::optional<FusedEstimate> fused() const override { return fus; }
    bool useFusion() const override { return fusion; }
    std::optional<QString> building() const override { return bld; }
    bool isPaused() const override { return engineLoaded && !scanning; }
    QCoro::Task<> start(QString building) override
    {
        log << QStringLiteral("start ") + building;
        bld = building;
        engineLoaded = true;
        scanning = true;
        co_return;
    }
    void stop() override
    {
        log << QStringLiteral("stop");
        engineLoaded = scanning = false;
    }
    void pause() override
    {
        log << QStringLiteral("pause");
        scanning = false;
    }
    QCoro::Task<> resume(bool resetBelief) override
    {
        log << (resetBelief ? QStringLiteral("resume reset") : QStringLiteral("resume"));
        scanning = true;
        co_return;
    }
    void addGps(double, double, double, double) override { log << QStringLiteral("gps"); }
    void addHeading(double, double, double) override { }
    void setLevelElevations(std::map<QString, double> table) override
    {
        elevations.push_back(std::move(table));
    }
    void setLiftUnits(std::vector<LiftUnit> units) override { lifts.push_back(std::move(units)); }
    QCoro::Task<bool> checkForBundleUpdate(QString building) override
    {
        log << QStringLiteral("check");
        checkedBuildings << building;
        co_return pendingBundle;
    }
    QCoro::Task<> applyPendingBundle(bool force) override
    {
        applied << force;
        co_return;
    }

    /// Publishes a fixed estimate (8.0 E, 50.0 N on level "AB.1" of "AB") with this spread, metres.
    void publish(double spread);
    /// Publishes the given estimate.
    void publishEstimate(const PositionEstimate &estimate);
    /// Publishes that there is no estimate.
    void publishNothing();
    /// Ends a scan window that left the estimate as it was.
    void refresh() { emit estimateRefreshed(); }
};

} // namespace qvn::testing
