// SPDX-License-Identifier: MIT
#pragma once
// Shapes and markers around one point of the sample campus, and counting of the calls a
// recording map view logged: what the map coordinators' tests build their scenes from.

#include "core/types/navlonlat.h"
#include "map/navmarker.h"
#include "venue/store/navfeature.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn::testing {

inline const NavLonLat kMapCentre { 7.4386, 46.9511 };

/// The point `eastM` metres east and `northM` metres north of kMapCentre.
inline NavLonLat metresFromCentre(double eastM, double northM)
{
    return { kMapCentre.lon + eastM / (111320.0 * std::cos(kMapCentre.lat * std::numbers::pi / 180)),
        kMapCentre.lat + northM / 111132.0 };
}

/// The ring of the box between west, south, east and north, in metres from kMapCentre.
inline NavRing boxOfMetres(double w, double s, double e, double n)
{
    return { metresFromCentre(w, s), metresFromCentre(e, s), metresFromCentre(e, n), metresFromCentre(w, n) };
}

inline NavMarker markerOf(const QString &id, NavMarker::Kind kind, NavLonLat at, const QString &title = {})
{
    return { id, std::move(kind), at, title };
}

/// How many of the logged calls start with `prefix`.
inline int callCount(const QStringList &calls, const QString &prefix)
{
    return int(
        std::count_if(calls.begin(), calls.end(), [&](const QString &c) { return c.startsWith(prefix); }));
}

} // namespace qvn::testing
