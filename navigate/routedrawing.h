// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/routedto.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// How a shown route is drawn on the navigate map, as pure functions: which legs are drawn
/// full, dimmed or not at all, the footprints of the parchment theme, which floor changes and
/// whether the route's end are shown on the floor in view, and the floors a route passes.
/// Degrees; metres along the route. Pure; any thread. Points that are not usable (fewer than
/// two numbers, not finite, off the globe) are skipped everywhere.
namespace routedrawing {

enum class Emphasis { full, dimmed, hidden };

/// The usable points of a leg, in order.
[[nodiscard]] QList<NavLonLat> usablePoints(const RouteLegDTO &leg);

/// Distance in metres between two points: 111320 · cos(mean latitude) per degree of
/// longitude, 111132 per degree of latitude.
[[nodiscard]] double distanceM(NavLonLat a, NavLonLat b);

/// A piece of route (a leg, or a piece of the guidance path) drawn on the map showing
/// `shownLevel` with `focusedBuilding` in view: stairs and lifts never as lines; outdoors
/// (`outdoor`, the route display's outdoor test of the level and kind) full; every piece
/// while no floor is shown; the shown floor full; another floor of the building in view hidden
/// (`levelBuilding`: the building code of the piece's level); another building's floor dimmed.
[[nodiscard]] Emphasis legEmphasis(const QString &kind, const std::optional<QString> &levelId, bool outdoor,
    const std::optional<QString> &shownLevel, const QString &levelBuilding, const QString &focusedBuilding);

/// One footprint of the parchment theme.
struct Footprint
{
    int legIndex = 0;
    int number = 0; ///< footprints placed before this one, over the whole route
    NavLonLat at;
    bool left = true;
    double bearing = 0; ///< walking direction, degrees clockwise from north, [0, 360)

    /// The marker id: "foot-<leg index>-<number>".
    [[nodiscard]] QString markerId() const;
};

inline constexpr double kFootStepM = 2.5;
inline constexpr double kFootAsideM = 0.25;
inline constexpr double kShortestSegmentM = 0.01;
inline constexpr int kMaxFootprints = 451;

/// The footprints along `legs`: a position every 2.5 m of each drawn leg (the first 2.5 m
/// after its first point, the spacing running on across its segments), the feet alternating
/// from a left one at the route's first position, each print 0.25 m aside of the path (left
/// foot to the left of the walking direction). Legs with fewer than two points, or not
/// `drawn`, place nothing but count their length. Segments of 0.01 m or less place nothing.
/// Positions before `s0` metres (guidance progress) place nothing but keep the alternation.
/// At most 451 footprints.
[[nodiscard]] QList<Footprint> footprints(
    const QList<RouteLegDTO> &legs, const std::function<bool(int legIndex)> &drawn, double s0);

/// A floor change's marker on the map showing `shownLevel`: with a floor shown, both ends on
/// that floor, and the entry of one in another building than the focused one
/// (`transitionBuilding`: the building code of its level); with no floor shown, every entry.
[[nodiscard]] bool transitionShown(const std::optional<QString> &transitionLevel, bool enter,
    const std::optional<QString> &shownLevel, const QString &transitionBuilding,
    const QString &focusedBuilding);

/// The route's end marker is shown unless the last leg lies on another floor of the building
/// in view (also while no floor is shown). `lastLegBuilding`: the venue's building code for
/// the last leg's level, none when the venue does not know it.
[[nodiscard]] bool routeEndShown(const QList<RouteLegDTO> &legs, const std::optional<QString> &shownLevel,
    const std::optional<QString> &lastLegBuilding, const QString &focusedBuilding);

/// The last usable point of the last leg; `start` when there is none.
[[nodiscard]] NavLonLat routeEndPoint(const QList<RouteLegDTO> &legs, NavLonLat start);

/// The level ids of the legs that are not stairs or lifts.
[[nodiscard]] QSet<QString> routeLevelIds(const QList<RouteLegDTO> &legs);

} // namespace routedrawing
} // namespace qvn
