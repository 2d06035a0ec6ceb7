// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navedgeinsets.h"
#include "map/navfollow.h"
#include "platform/map/mapcamera.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace qvn {

/// How the map back ends frame what matters inside the free area that the screen's chrome
/// leaves (`NavEdgeInsets`). Points are view points (top-left origin); zooms are web zooms.
/// Pure functions; the cameras are `map::MapCamera`s, the projection both back ends draw with.
struct MapFraming
{
    /// Room between a framed point and the free area's edge. A pin stands up to 56 points above
    /// its point, so the top keeps more.
    static constexpr double kMarginTop = 64;
    static constexpr double kMarginSide = 40;
    static constexpr double kMarginBottom = 28;
    /// The zooms a follow that keeps points in view stays within.
    static constexpr double kMinKeepZoom = 17;
    static constexpr double kMaxKeepZoom = 19.8;
    /// Room left between a box that fills the free area and the area's edges.
    static constexpr double kFillMargin = 12;

    /// The padding a box is fitted into: the insets plus the margins.
    [[nodiscard]] static QMarginsF fitPadding(const NavEdgeInsets &insets);

    /// Where the followed position shows: across, the view's middle (the side columns are
    /// narrow and the dot stays where a user looks for it); down, the free area's middle, lowered
    /// by `topInsetFraction` (non-finite: 0) of half the free area's height.
    [[nodiscard]] static QPointF followPoint(
        QSizeF view, const NavEdgeInsets &insets, double topInsetFraction);

    /// The zoom at which every point of `keep` lies inside the free area less the margins while
    /// `at` shows at `followPoint` and the camera is turned to `bearing` degrees, clamped to
    /// [kMinKeepZoom, kMaxKeepZoom]. Non-finite points are left out. Nothing when no point is
    /// left, or the view has no size or no room around the point.
    [[nodiscard]] static std::optional<double> keepZoom(NavLonLat at, const QList<NavLonLat> &keep,
        double bearing, QSizeF view, const NavEdgeInsets &insets, double topInsetFraction);

    /// The zoom at which the box round `fill` (its points as the camera turned to `bearing`
    /// degrees shows them) is as large as the free area less `kFillMargin` on every side, across
    /// or down, whichever is reached first: a building's floor plan filling the screen wherever
    /// in it the followed position stands. Clamped to [kMinKeepZoom, kMaxKeepZoom]; non-finite
    /// points are left out. Nothing without two distinct points, a view size or a free area
    /// larger than the margins.
    [[nodiscard]] static std::optional<double> fillZoom(
        const QList<NavLonLat> &fill, double bearing, QSizeF view, const NavEdgeInsets &insets);

    /// The zoom a recentre of `follow` takes with `at` followed and the camera turned to
    /// `bearing`: `fillZoom` of its `keepInView` when it fills the free area, else `keepZoom`.
    /// Nothing when that gives none (the follow's own zoom then holds).
    [[nodiscard]] static std::optional<double> recentreZoom(
        NavLonLat at, const NavFollow &follow, double bearing, QSizeF view, const NavEdgeInsets &insets);

    /// Where a place the camera is centred on shows: across, the view's middle (as
    /// `followPoint`: the side columns are narrow floating controls, and a campus or a place
    /// centred between them and the far edge would look pushed aside); down, the free area's
    /// middle, clear of the bars and sheets above and below.
    [[nodiscard]] static QPointF placePoint(QSizeF view, const NavEdgeInsets &insets);

    /// `camera` (its size, zoom and bearing kept, pitch 0) moved so that `at` shows at
    /// `followPoint`.
    [[nodiscard]] static map::MapCamera following(
        map::MapCamera camera, NavLonLat at, const NavEdgeInsets &insets, double topInsetFraction);

    /// `camera` (its size, zoom and bearing kept, pitch 0) moved so that `at` shows at
    /// `placePoint`.
    [[nodiscard]] static map::MapCamera centredInFreeArea(
        map::MapCamera camera, NavLonLat at, const NavEdgeInsets &insets);
};

} // namespace qvn
