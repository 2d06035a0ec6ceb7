// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"
#include "contribute/records/positionsnapshot.h"
#include "positioning/armapalignment.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// What the camera path view draws, worked out from the walk: the chevrons along the route to
/// the next stop, where the stop's marker stands, how high the floor is and the stop's short
/// name, and how the camera picture and the view's camera fit a view.
///
/// Frames: the map frame is the campus local frame (x east, y north, metres); the AR frame is
/// the camera session's world (metres; y up and gravity-aligned, x and z horizontal, −z the
/// direction the camera first looked). An `ARMapAlignment` takes AR (x, −z) to map (x, y); this
/// goes the other way. Pure functions; QtCore only; any thread.
struct ARWalkPlan
{
    /// A point of the AR frame, metres.
    struct ArPoint
    {
        double x = 0;
        double y = 0;
        double z = 0;

        friend bool operator==(const ArPoint &, const ArPoint &) = default;
    };

    /// One chevron on the floor: its centre, and its turn about the vertical axis in radians
    /// (counter-clockwise seen from above; 0 points its tip along −z, so the tip follows the route).
    struct Chevron
    {
        ArPoint position;
        double heading = 0;
    };

    /// How the upright camera picture and the view's camera fit a view: the picture's rectangle
    /// in view points (it covers the view, its principal point on the view's centre, so a
    /// symmetric frustum lines up with it) and the camera's vertical field of view, degrees.
    struct CameraFit
    {
        QRectF picture;
        double fieldOfViewDeg = 0;
    };

    static constexpr double kFirstChevronM = 0.8; ///< along the route ahead
    static constexpr double kChevronStepM = 1.0;
    static constexpr double kChevronReachM = 30.0; ///< none further along: at most 30
    static constexpr double kShortestSegmentM = 1e-6; ///< shorter segments are skipped
    /// A horizontal plane counts as the floor only strictly between these depths below the camera.
    static constexpr float kFloorNearestM = 0.7f;
    static constexpr float kFloorFarthestM = 2.2f;
    static constexpr double kFloorSmoothing = 0.3; ///< share of a new plane's height taken per tick
    static constexpr double kAssumedFloorM = 1.35; ///< below the camera, until a plane is found
    static constexpr double kChevronLiftM = 0.02; ///< above the floor, so they never sink into it

    /// The AR point of a map point (x, y) at `height` (AR y).
    [[nodiscard]] static ArPoint toAR(const ARMapAlignment &alignment, const RoutePoint &map, double height);

    /// The chevrons along `route` (map points in walking order) at `height`: the first 0.8 m
    /// along it, then one every 1.0 m up to 30 m; segments of 1e-6 m or less (or not finite)
    /// are skipped; each turned along its segment. None for a route of fewer than two points.
    [[nodiscard]] static std::vector<Chevron> chevrons(
        const std::vector<RoutePoint> &route, const ARMapAlignment &alignment, double height);

    /// The floor height after one frame: of the horizontal planes' heights (AR y) strictly
    /// between 2.2 m and 0.7 m below the camera at `cameraY`, the lowest is taken (at once the
    /// first time, then 0.3 of the way from the height so far); without one it stays as it was.
    [[nodiscard]] static std::optional<double> floorAfter(
        std::optional<double> floorY, const std::vector<float> &planeHeights, float cameraY);

    /// Where the chevrons and the marker stand (AR y): 2 cm above the floor, or above a floor
    /// assumed 1.35 m below the camera while none is known.
    [[nodiscard]] static double markerHeight(std::optional<double> floorY, double cameraY);

    /// The stop's name without a bracketed remark: the text up to its first "(" (after the
    /// bracket when the text starts with one), spaces and tabs trimmed at both ends.
    [[nodiscard]] static QString shortLabel(const QString &text);
    /// The label over a stop: the short form of its door ("stop_at"), or of its label when it
    /// names no door. Shown as plain text.
    [[nodiscard]] static QString stopLabel(const ContributeCheckpoint &stop);

    /// The fit of an upright picture of `picture` pixels with its principal point at
    /// `principal` (pixels) and its vertical focal length `focalPx` into a view of `view`
    /// points; none when a size or the focal length is not positive.
    [[nodiscard]] static std::optional<CameraFit> cameraFit(
        QSizeF picture, QPointF principal, double focalPx, QSizeF view);
};

} // namespace qvn
