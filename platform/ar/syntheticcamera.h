// SPDX-License-Identifier: MIT
#pragma once

// What a camera sees in a synthetic scene: its transform, a depth map cast against the walls,
// floor and ceiling, and a picture drawn in perspective. Pure; any thread.

#include "platform/ar/arframe.h"
#include "platform/ar/syntheticarscene.h"

#include <QImage>
#include <array>

namespace qvn {

/// The camera-to-world transform of an upright phone (column-major; see ArFrame): the image
/// columns run down the world, the rows from right to left, as a phone's sensor lies.
[[nodiscard]] std::array<float, 16> syntheticCameraTransform(const SyntheticCameraPose &pose);

/// Intrinsics of the synthetic camera for a captured image size (about 64° across the long side).
[[nodiscard]] ArIntrinsics syntheticIntrinsics(QSize imageSize);

/// Depth along the viewing axis for each pixel of a `depthSize` map, ray-cast against the scene
/// with the seeded noise; the confidence is low at grazing angles. `frameKey` varies the noise.
[[nodiscard]] ArSceneDepth castSyntheticDepth(const SyntheticArScene &scene,
    const std::array<float, 16> &transform, const ArIntrinsics &intrinsics, QSize imageSize, QSize depthSize,
    unsigned frameKey);

/// Metres along `direction` (normalised) from `origin` to the nearest wall or the floor of the
/// scene; none when the ray meets neither.
[[nodiscard]] std::optional<float> castSyntheticRay(
    const SyntheticArScene &scene, const QVector3D &origin, const QVector3D &direction);

/// The captured image: floor, walls, ceiling (its tiles and lights), doors and plates drawn in
/// perspective, in the sensor's orientation (turn it a quarter clockwise to see it upright).
[[nodiscard]] QImage drawSyntheticImage(const SyntheticArScene &scene, const std::array<float, 16> &transform,
    const ArIntrinsics &intrinsics, QSize imageSize);

} // namespace qvn
