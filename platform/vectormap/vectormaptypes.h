// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcoordinate.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>

namespace qvn::vectormap {

using map::MapCoordinate;

/// Why what the vector map shows is about to change, as bits (the component's camera change
/// reasons): a move from code, a reset to north, or one of the user's gestures.
enum VectorCameraChangeReason : std::uint32_t {
    ReasonNone = 0,
    ReasonProgrammatic = 1u << 0,
    ReasonResetNorth = 1u << 1,
    ReasonGesturePan = 1u << 2,
    ReasonGesturePinch = 1u << 3,
    ReasonGestureRotate = 1u << 4,
    ReasonGestureZoomIn = 1u << 5,
    ReasonGestureZoomOut = 1u << 6,
    ReasonGestureOneFingerZoom = 1u << 7,
    ReasonGestureTilt = 1u << 8,
    ReasonTransitionCancelled = 1u << 16,
};

/// Every gesture bit (pan, pinch, rotate, zoom in, zoom out, one-finger zoom, tilt): 0x1FC.
inline constexpr std::uint32_t kGestureReasons = 0x1FC;

/// A camera as the component describes one: the point looked at, the eye's altitude above it in
/// metres, the tilt (degrees from straight down) and the heading (degrees clockwise from north
/// that points up the view). Plain value.
struct VectorCamera
{
    MapCoordinate centre;
    double altitude = 0;
    double pitch = 0;
    double heading = 0;

    friend bool operator==(const VectorCamera &, const VectorCamera &) = default;
};

/// One feature a point query found: the style layer it is drawn by and its GeoJSON properties
/// as JSON gave them (texts, numbers, Booleans, lists, maps). Plain value.
struct VectorFeature
{
    QString layer;
    QVariantMap attributes;

    /// The property `key`, or an invalid QVariant when the feature has none.
    [[nodiscard]] QVariant attribute(const QString &key) const { return attributes.value(key); }
};

/// Edge insets in view points. Plain value.
struct VectorInsets
{
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const VectorInsets &, const VectorInsets &) = default;
};

} // namespace qvn::vectormap
