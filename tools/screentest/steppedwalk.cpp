// SPDX-License-Identifier: MIT
#include "tools/screentest/steppedwalk.h"

#include "core/types/routedto.h"
#include "guidance/guidepath.h"
#include "positioning/positionestimate.h"
#include "tools/screentest/screentestenv.h"
#include "venue/location/locationservice.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qvn::testing {
namespace {

// Drives a real LocationService with scripted positions on the test's manual clock. follow turns a
// route into a list of fixes, and step plays one of them by index. Both step and beforeLevelChange
// move the clock on and then call at, which announces the position and runs pending events, so the
// screens have had a chance to react on return.
constexpr double kMetresPerDegLat = 111132;
constexpr double kFixSpacingM = 1.2;

} // namespace

SteppedWalk::SteppedWalk(ScreenTestEnv &env)
    : m_env(env)
{
    // The service gets plain pointers to the two fakes. They are declared before m_service, so
    // they are destroyed after it.
    LocationService::Services services;
    services.provider = &m_provider;
    services.manager = &m_manager;
    services.clock = &env.clock();
    m_service = std::make_unique<LocationService>(services, LocationService::Config {});
}

SteppedWalk::~SteppedWalk() = default;

void SteppedWalk::at(double lon, double lat, const QString &level)
{
    PositionEstimate e;
    e.lon = lon;
    e.lat = lat;
    e.levelId = level;
    // The second part of the id: "QHV.HG.1" gives "HG", an id without dots an empty building.
    e.building = level.section(QLatin1Char('.'), 1, 1);
    e.spreadM = 3;
    m_provider.est = e;
    emit m_provider.estimateChanged();
    QCoreApplication::processEvents();
}

void SteppedWalk::lose()
{
    m_provider.est.reset();
    emit m_provider.estimateChanged();
    QCoreApplication::processEvents();
}

int SteppedWalk::follow(const RouteDTO &route)
{
    m_fixes.clear();
    for (const RouteLegDTO &leg : route.legs) {
        const QString level = leg.levelId.value_or(QString());
        for (int i = 0; i + 1 < leg.coords.size(); ++i) {
            const auto &a = leg.coords[i];
            const auto &b = leg.coords[i + 1];
            if (a.size() < 2 || b.size() < 2)
                continue;
            const double dx = (b[0] - a[0]) * std::cos(a[1] * M_PI / 180) * 111320;
            const double dy = (b[1] - a[1]) * kMetresPerDegLat;
            const double length = std::hypot(dx, dy);
            if (!std::isfinite(length))
                continue;
            // Rounding up keeps the spacing at or below 1.2 m: 3 m gives 3 fixes, 1 m apart. The
            // segment's end is left out because the next segment starts there, and two equal
            // points still give one fix.
            const int n = std::max(1, int(std::ceil(length / kFixSpacingM)));
            for (int k = 0; k < n; ++k) {
                const double u = double(k) / n;
                m_fixes.append({ a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]), level });
            }
        }
    }
    return int(m_fixes.size());
}

void SteppedWalk::step(int i, double northM)
{
    if (i < 0 || i >= m_fixes.size())
        return;
    m_env.advance(1);
    at(m_fixes[i].lon, m_fixes[i].lat + northM / kMetresPerDegLat, m_fixes[i].level);
}

bool SteppedWalk::beforeLevelChange(const GuidePath &path, double metres)
{
    // Starts at the second leg, since the position lies on the path before the vertical leg: with
    // stairs starting at 40 m and `metres` 5, it is at 35 m.
    for (size_t k = 1; k < path.legs().size(); ++k) {
        if (!path.legs()[k].isVertical())
            continue;
        const double s = path.legStart()[k] - metres;
        const GuideCoord c = path.coordAt(s);
        m_env.advance(1);
        at(c.lon, c.lat, path.levelId(s).value_or(QString()));
        return true;
    }
    return false;
}

} // namespace qvn::testing
