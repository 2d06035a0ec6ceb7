// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector3D>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qvn {

/// Camera tracking quality of one frame.
enum class ArTrackingState { NotAvailable, Limited, Normal };
/// Why tracking is limited (only meaningful with `ArTrackingState::Limited`).
enum class ArTrackingReason {
    None,
    Initializing,
    ExcessiveMotion,
    InsufficientFeatures,
    Relocalizing,
    Other
};

/// Pinhole intrinsics in pixels of the captured image.
struct ArIntrinsics
{
    float fx = 0;
    float fy = 0;
    float cx = 0;
    float cy = 0;
};

/// A scene depth map: metres along the camera's viewing axis per pixel, row-major, with an
/// optional confidence byte per pixel (0 low, 1 medium, 2 high). Its own size, usually smaller
/// than the captured image's.
struct ArSceneDepth
{
    QSize size;
    std::vector<float> depth;
    std::vector<uint8_t> confidence; // empty: no confidence map
};

/// A detected horizontal plane: its centre in the world frame and its extent in metres.
struct ArPlaneAnchor
{
    QString id;
    QVector3D centre;
    float extentX = 0;
    float extentZ = 0;
};

/// One camera frame. The camera transform is 4×4, column-major (`transform[col * 4 + row]`),
/// camera to world, y up and gravity-aligned; the camera looks along its −z axis, its +x runs
/// along the captured image's columns and +y against its rows. Copies are cheap: the depth
/// and the image maker are shared.
struct ArFrame
{
    double timestamp = 0; // seconds of system uptime
    std::array<float, 16> transform { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    ArTrackingState tracking = ArTrackingState::NotAvailable;
    ArTrackingReason reason = ArTrackingReason::None;
    ArIntrinsics intrinsics;
    QSize imageSize;
    std::shared_ptr<const ArSceneDepth> depth; // none without scene depth
    QList<ArPlaneAnchor> planes;
    /// Makes the captured image on demand (drawing or loading it is costly); may be empty.
    /// Callable from any thread.
    std::function<QImage()> image;

    [[nodiscard]] QVector3D column(int c) const
    {
        return { transform[size_t(c * 4)], transform[size_t(c * 4 + 1)], transform[size_t(c * 4 + 2)] };
    }
    [[nodiscard]] QVector3D position() const { return column(3); }
};

} // namespace qvn
