// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/routedto.h"
#include "navigate/navroutetransition.h"
#include "venue/store/venueindex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvn {

class VenueStore;

/// What the map shows along a route, and the text of a refused route request: pure functions
/// of their inputs, without state, network or map scene; any thread.
///
/// Positions are degrees (longitude, latitude); distances metres, from local flat-earth
/// approximations: `awayFromEnds` uses 111320·cos(mean latitude) m per degree of longitude and
/// 111132 m per degree of latitude; `unitAt` and `ringDistance` project around the point with
/// 111320·cos(point latitude) and 110574.
namespace NavRouteDisplay {

/// A floor-plan room of one level as the caller hands it in. Each ring of `rings` is an outline
/// tested on its own.
struct Unit
{
    QString id;
    QString typeKey; ///< "stairs", "lift", "corridor", …
    QList<QList<NavLonLat>> rings;
};

/// A level's vertical order (higher is further up), or nothing when unknown.
using LevelOrder = std::function<std::optional<int>(const QString &levelId)>;

/// The stairs and lift markers of a route, in route order: for each ride (neighbouring legs of
/// kind "stairs" or "lift" of the same kind whose shafts agree or are absent) an entry marker
/// at the ride's first point on its departure level, and an exit marker at its last point on
/// the level of the leg after it when that level differs. Markers within 3 m of the route's
/// start or end are left out. `levelOrder` may be empty (no order known).
[[nodiscard]] QList<NavRouteTransition> transitions(
    const QList<RouteLegDTO> &legs, const LevelOrder &levelOrder);

/// The ids of the stairwell and lift units under the markers on one level, without repeats, in
/// order of first appearance: a marker's own `unit`, else the unit at its point (`unitAt`, kind
/// first, 1 m). Empty without a level.
[[nodiscard]] QStringList unitIds(const QList<NavRouteTransition> &transitions,
    const std::optional<QString> &levelId, const QList<Unit> &units);

/// True for a segment outdoors: no level, an empty level or "OUT", or an outdoor kind
/// ("outdoor", "elink", "path", "road", "steps_out").
[[nodiscard]] bool isOutdoor(const QString &kind, const std::optional<QString> &levelId);

/// The code of the building that has this level in the venue index; else the second of the
/// id's non-empty dot-separated parts when there are three or more, the first when there are
/// one or two, the id itself when there are none.
[[nodiscard]] QString buildingCode(const QString &levelId, const std::optional<VenueIndex> &index);
[[nodiscard]] QString buildingCode(const QString &levelId, const VenueStore &venue);

/// The error text for a refused route request from `qvn::serverDetail`'s answer: "No route found."
/// without a detail; a detail beginning with "no route" (any case) capitalised; else "No route
/// found: " and the detail; always ending with a full stop.
[[nodiscard]] QString noRouteMessage(const std::optional<QString> &detail);

// ---- helpers, exposed for tests ----

/// False when P lies less than 3 m from the start or from the end (each when given).
[[nodiscard]] bool awayFromEnds(
    NavLonLat point, const std::optional<NavLonLat> &start, const std::optional<NavLonLat> &end);
/// The unit at a point: with a kind, first among the units of that type, then among the rest;
/// in each group the first unit with a ring containing the point, else the nearest unit within
/// `radiusM` (the later of equally near ones). Nothing when no group has one.
[[nodiscard]] std::optional<QString> unitAt(
    const QList<Unit> &units, const std::optional<QString> &kind, NavLonLat point, double radiusM);
/// True when a ray from the point towards the east crosses the ring (≥ 3 vertices) an odd
/// number of times, in the projection around the point.
[[nodiscard]] bool ringContains(const QList<NavLonLat> &ring, NavLonLat point);
/// Metres from the point to the nearest edge of the closed ring; +∞ for an empty ring.
[[nodiscard]] double ringDistance(const QList<NavLonLat> &ring, NavLonLat point);

} // namespace NavRouteDisplay

} // namespace qvn
