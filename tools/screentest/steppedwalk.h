// SPDX-License-Identifier: MIT
#pragma once

#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"

#include <QList>
#include <QString>
#include <memory>

namespace qvn {

class GuidePath;
class LocationService;
struct RouteDTO;

namespace testing {

class ScreenTestEnv;

/// The own position as a screen test or qvn-shot sets it, step by step on the manual clock of
/// `env`: single beacon fixes, a walk along a route one fix every 1.2 m, fixes a few metres off
/// it, no fix at all. Its `service` is a real `LocationService` over a scripted position
/// source, for screens that take the location service as a service. Main thread only; `env`
/// outlives it.
class SteppedWalk
{
public:
    struct Fix
    {
        double lon = 0; ///< degrees (WGS 84)
        double lat = 0;
        QString level; ///< level id, e.g. "QHV.HG.1"
    };

    explicit SteppedWalk(ScreenTestEnv &env);
    ~SteppedWalk();
    SteppedWalk(const SteppedWalk &) = delete;
    SteppedWalk &operator=(const SteppedWalk &) = delete;

    [[nodiscard]] LocationService &service() { return *m_service; }

    /// A beacon position on `level` (its building from the id), stamped now.
    void at(double lon, double lat, const QString &level);
    /// No new position comes: the service keeps the last one, which ages.
    void lose();
    /// The walk along `route` (vertical legs on the level they leave), one fix every 1.2 m;
    /// its length. Replaces the walk before.
    int follow(const RouteDTO &route);
    /// A second passes, then fix `i` of the walk, `northM` metres north of it; nothing when
    /// `i` is outside the walk.
    void step(int i, double northM = 0);
    /// A second passes, then a fix `metres` before the start of the first stairs or lift of
    /// `path` (measured along it), on it; false when the path has no such leg.
    bool beforeLevelChange(const GuidePath &path, double metres);

    [[nodiscard]] const QList<Fix> &fixes() const { return m_fixes; }

private:
    ScreenTestEnv &m_env;
    FakeLocationManager m_manager;
    FakePositionSource m_provider;
    std::unique_ptr<LocationService> m_service;
    QList<Fix> m_fixes;
};

} // namespace testing
} // namespace qvn
