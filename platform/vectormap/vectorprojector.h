// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/map/webmercator.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn::vectormap {

/// The view core's projection (MapCamera), extended by height: ground offsets turned into view
/// axes, the ground tilted about the focal point, the eye 1.5 view heights away, and heights
/// standing along the ground's normal (h metres rise h / metresPerPoint points towards the eye).
/// Made once per camera, then cheap per point: the extrusions project every vertex with it.
/// Plain value.
struct VectorProjector
{
    static constexpr double kEyeHeights = 1.5; ///< MapCamera's eye distance in view heights

    map::MercatorPoint centre;
    double world = 0;
    double cosB = 1, sinB = 0, cosP = 1, sinP = 0;
    double eye = 1; ///< eye distance, points
    double pointsPerMetre = 0;
    QPointF focal;

    explicit VectorProjector(const map::MapCamera &camera)
        : centre(map::WebMercator::project(camera.centre))
        , world(map::WebMercator::worldSize(camera.zoom))
        , cosB(std::cos(camera.bearing * (std::numbers::pi / 180.0)))
        , sinB(std::sin(camera.bearing * (std::numbers::pi / 180.0)))
        , cosP(std::cos(camera.pitch * (std::numbers::pi / 180.0)))
        , sinP(std::sin(camera.pitch * (std::numbers::pi / 180.0)))
        , eye(kEyeHeights * std::max(camera.viewSize.height(), 1.0))
        , pointsPerMetre(1.0 / camera.metresPerPoint())
        , focal(camera.focalPoint())
    {
    }

    /// Ground point in view axes (points, y towards the viewer).
    [[nodiscard]] QPointF ground(map::MercatorPoint m) const
    {
        const double dx = (m.x - centre.x) * world;
        const double dy = (m.y - centre.y) * world;
        return { dx * cosB + dy * sinB, -dx * sinB + dy * cosB };
    }

    /// View point and depth of a ground point `s` raised `metres`; false behind the eye.
    bool project(QPointF s, double metres, QPointF &out, double &depth) const
    {
        const double h = metres * pointsPerMetre;
        const double x = s.x();
        const double y = s.y() * cosP - h * sinP;
        const double z = s.y() * sinP + h * cosP;
        depth = eye - z;
        if (!(depth > 1e-6 * eye))
            return false;
        out = { focal.x() + x * eye / depth, focal.y() + y * eye / depth };
        return true;
    }

    /// Where the eye stands over the ground, in view axes.
    [[nodiscard]] QPointF eyeGround() const { return { 0, eye * sinP }; }
};

} // namespace qvn::vectormap
