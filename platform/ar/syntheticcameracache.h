// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"
#include "platform/ar/syntheticarscene.h"
#include "platform/ar/syntheticcamera.h"

#include <QImage>
#include <QSize>
#include <array>
#include <memory>
#include <mutex>

namespace qvn {

/// The last depth rays and the last picture of one synthetic camera, for the frames after it:
/// a camera that stands still sees the very same scene, and casting the rays and drawing the
/// picture are most of a frame's cost (a picture takes half a second in a sanitizer build). One
/// view each, keyed on the scene, the camera's transform and intrinsics and the sizes; a moving
/// camera just misses. What it returns is what castSyntheticDepthRays and drawSyntheticImage
/// return for the same view. Thread-safe: frames are made on the delegate queue, and their
/// pictures drawn wherever they are asked for.
class SyntheticCameraCache
{
public:
    using Scene = std::shared_ptr<const SyntheticArScene>;

    [[nodiscard]] std::shared_ptr<const SyntheticDepthRays> depthRays(const Scene &scene,
        const std::array<float, 16> &transform, const ArIntrinsics &intrinsics, QSize imageSize,
        QSize depthSize);
    [[nodiscard]] QImage picture(const Scene &scene, const std::array<float, 16> &transform,
        const ArIntrinsics &intrinsics, QSize imageSize);

private:
    /// Where a camera looks from and what it captures. The scene is held, so that its address is
    /// not taken by another scene while it is the key.
    struct View
    {
        Scene scene;
        std::array<float, 16> transform {};
        ArIntrinsics intrinsics;
        QSize imageSize;
        QSize depthSize;

        [[nodiscard]] bool operator==(const View &other) const;
    };

    std::mutex m_lock;
    View m_raysView;
    std::shared_ptr<const SyntheticDepthRays> m_rays;
    View m_pictureView;
    QImage m_picture;
};

} // namespace qvn
