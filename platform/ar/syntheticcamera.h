// SPDX-License-Identifier: MIT
#pragma once

// What a camera sees in a synthetic scene: its transform, a depth map cast against the walls,
// floor and ceiling, and a picture drawn in perspective. Pure; any thread.

#include "platform/ar/arframe.h"
#include "platform/ar/syntheticarscene.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

namespace qvn {

/// The camera-to-world transform of an upright phone (column-major; see ArFrame): the image
/// columns run down the world, the rows from right to left, as a phone's sensor lies.
[[nodiscard]] std::array<float, 16> syntheticCameraTransform(const SyntheticCameraPose &pose);

/// Intrinsics of the synthetic camera for a captured image size (about 64° across the long side).
[[nodiscard]] ArIntrinsics syntheticIntrinsics(QSize imageSize);

/// What the rays of a depth map meet, before the sensor's noise: for each pixel of a `size` map
/// (row-major) the depth along the viewing axis to the nearest wall, floor or ceiling (infinity
/// where the ray meets none) and its confidence, low at grazing angles.
struct SyntheticDepthRays
{
    QSize size;
    std::vector<float> depth;
    std::vector<uint8_t> confidence;
};

/// The rays of a `depthSize` map cast against the scene from the camera.
[[nodiscard]] SyntheticDepthRays castSyntheticDepthRays(const SyntheticArScene &scene,
    const std::array<float, 16> &transform, const ArIntrinsics &intrinsics, QSize imageSize, QSize depthSize);

/// The depth map a sensor reports for `rays`: the scene's seeded noise added to every hit (the
/// pixels in order), 0 where a ray met nothing. `frameKey` varies the noise.
[[nodiscard]] ArSceneDepth addSyntheticDepthNoise(
    const SyntheticArScene &scene, const SyntheticDepthRays &rays, unsigned frameKey);

/// Depth along the viewing axis for each pixel of a `depthSize` map, ray-cast against the scene
/// with the seeded noise: castSyntheticDepthRays, then addSyntheticDepthNoise.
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
