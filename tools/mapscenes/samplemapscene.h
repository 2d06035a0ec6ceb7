// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// Map scenes of the sample campus, for screenshots and the map demo: the ground floor of the
/// main building ("QHV.HG.E") with its rooms in `MapPalette::unitFill`, a route between two of
/// its rooms planned by `RoutePlanner` on the campus walk graph (legs on other floors dimmed),
/// and demo markers. States:
/// - "floor": the rooms and the own position;
/// - "route": the route with its end pin, the own position at its start;
/// - "markers": pins, two friends, a selected room and a floor change;
/// - "heading-up-follow": guidance along the route, the camera following heading up;
/// - "no-base-map": the floor alone (the caller draws it without a base map).
/// Pure values once loaded; fixed identifiers, so a state is the same every time.
class SampleMapScene
{
public:
    static constexpr const char *kLevel = "QHV.HG.E";

    [[nodiscard]] static QStringList stateNames();
    /// Reads the floor and the walk graph from a campus folder (campusgen's output); nothing,
    /// with `error` set, when the floor is missing or has no rooms.
    [[nodiscard]] static std::optional<SampleMapScene> load(
        const QString &campusDir, QString *error = nullptr);

    /// The scene of a state (an unknown name gives the floor), for the look given.
    [[nodiscard]] MapSceneState state(const QString &name, bool dark, bool parchment) const;
    /// "route" walking on out of the building into the nearest other building of the campus's
    /// footprints, whose leg there (on another floor) is dimmed; the camera fits the whole route.
    /// Nothing when the campus has no other building.
    [[nodiscard]] std::optional<MapSceneState> routeIntoAnotherBuilding(bool dark, bool parchment) const;
    /// The main building's floors as a raised floor stack (the sample floor current, its first
    /// room the target, 120 points of bottom inset) in the look's slab and glow colours; no rooms,
    /// route, own position or camera command, so the stack's own camera frames it. Nothing when
    /// the campus index gives the building fewer than two floors.
    [[nodiscard]] std::optional<MapSceneState> floorStack(bool dark, bool parchment) const;
    /// Whether the state is drawn over the base map.
    [[nodiscard]] static bool wantsBaseMap(const QString &name) { return name != u"no-base-map"; }

    /// The route's points on the floor, start to end: the demo walks them.
    [[nodiscard]] const QList<NavLonLat> &walk() const { return m_walk; }
    [[nodiscard]] NavLonLat centre() const { return m_centre; }

private:
    QList<NavFeature> m_rooms;
    QList<NavLine> m_routeLines;
    QList<NavLine> m_dimmedLines;
    QList<NavLonLat> m_walk;
    NavLonLat m_centre;
    NavRing m_otherFootprint; ///< the building nearest to the route's end, other than the floor's
    QList<VenueIndex::Level> m_levels; ///< the main building's, from the campus index
};

} // namespace qvn
