// SPDX-License-Identifier: MIT
#pragma once

#include "map/navmarker.h"
#include "navigate/navroutedisplay.h"
#include "navigate/routedrawing.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

namespace qvn {

class NavigateModel;

/// What the navigate map draws besides the floor plan, rebuilt whole from the model: the shown
/// route as full and dimmed lines (only the part ahead while guidance runs; in the parchment
/// theme too, where footprints walk on them), the stairs and lift rooms where it changes
/// floor on the shown floor (`routeUnitIds`), and every point marker. Without a route the
/// markers are the browse mode's (canteens, study places, friends) and the selected place;
/// with one, only the route's: its end, the footprints of the parchment theme, its floor
/// changes and the spot of a problem report.
///
/// Each rebuild writes the scene's lists whole and then raises their revision by 1, also when
/// nothing changed; the scene itself tells nobody about an equal list, and the room shapes are
/// redrawn only when `routeUnitIds` really changes. Marker ids keep their meaning across
/// rebuilds ("canteen-", "study-", "friend-", "selected", "route-end", "foot-", "transition-",
/// "report-segment"). Browse markers that would overlap at the zoom the map shows are gathered
/// (`MarkerDeclutter`: a "group-" marker counting them, or fanned out round one spot), again
/// whenever the zoom changes; a route's markers are drawn as they are. Degrees; metres along the
/// route. Part of `NavigateModel`, which owns it; main thread.
class NavRouteDrawing
{
public:
    explicit NavRouteDrawing(NavigateModel &model)
        : m(model)
    {
    }

    /// `routeUnitIds`, then the scene's `routeLines` and `routeDimmedLines`, then
    /// `routeRevision` += 1. A shown route turns the floor stack off.
    void refreshRouteLines();
    /// The scene's `markers`, then `markersRevision` += 1.
    void refreshMarkers();
    /// The map shows another zoom (the scene's `visibleZoom`): the browse markers gathered anew,
    /// written (and the revision raised) only when that changes what is drawn.
    void zoomChanged();
    /// The coordinates of the markers a group marker stands for; empty for any other id.
    [[nodiscard]] QList<NavLonLat> groupMembers(const QString &markerId) const
    {
        return m_groups.value(markerId);
    }
    /// The stairs and lift rooms of the route's floor changes on the shown floor, in route
    /// order; stored (and the room shapes redrawn) only when the list differs.
    void refreshRouteUnitIds();
    /// The floors the shown route walks on (not its stairs or lifts); empty without a route.
    [[nodiscard]] QSet<QString> routeLevelIds() const;

    /// How a piece of route on `levelId` of `kind` is drawn on the shown floor.
    [[nodiscard]] routedrawing::Emphasis routeLegEmphasis(
        const QString &kind, const std::optional<QString> &levelId) const;
    /// The parchment theme's footprints of the shown route, from the guidance progress on.
    [[nodiscard]] QList<NavMarker> footstepMarkers() const;
    /// The shown route's floor changes visible on the shown floor, numbered over all of them.
    [[nodiscard]] QList<NavMarker> transitionMarkers() const;

    static constexpr const char *kLiftTitle = "Lift";
    static constexpr const char *kStairsTitle = "Stairs";
    static constexpr const char *kFriendTitle = "Friend";
    static constexpr const char *kProblemTitle = "Problem here";

private:
    /// Guidance runs and has not ended: its progress `s`, else none.
    [[nodiscard]] std::optional<double> guideProgress() const;
    [[nodiscard]] QString buildingOfLevel(const QString &levelId) const;
    [[nodiscard]] NavRouteDisplay::LevelOrder levelOrder() const;
    [[nodiscard]] QList<NavRouteTransition> routeTransitions() const;
    [[nodiscard]] QString levelLabel(const std::optional<QString> &levelId) const;
    void appendBrowseMarkers(QList<NavMarker> &markers) const;
    void appendFriendMarkers(QList<NavMarker> &markers) const;
    void appendRouteMarkers(QList<NavMarker> &markers) const;
    /// The scene's markers: `m_markers` as they are on a route, else gathered for the zoom.
    void writeMarkers(bool always);

    NavigateModel &m;
    QList<NavMarker> m_markers; ///< the last rebuild's markers, before any gathering
    bool m_gathered = false; ///< `m_markers` are browse markers, drawn gathered
    QHash<QString, QList<NavLonLat>> m_groups; ///< group marker id → its members' coordinates
    double m_gatheredZoom = std::numeric_limits<double>::quiet_NaN(); ///< zoom of `m_groups`
};

} // namespace qvn
