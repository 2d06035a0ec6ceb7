// SPDX-License-Identifier: MIT
#include "platform/ar/syntheticcameracache.h"

namespace qvn {

// Remembers one depth cast and one drawing, each stored beside the view that produced it. A
// request builds its view and compares it under the lock. On a match the stored result is handed
// out; otherwise the work runs unlocked, and the lock is taken again to store view and result
// together.
bool SyntheticCameraCache::View::operator==(const View &other) const
{
    const auto sameIntrinsics = [](const ArIntrinsics &a, const ArIntrinsics &b) {
        return a.fx == b.fx && a.fy == b.fy && a.cx == b.cx && a.cy == b.cy;
    };
    // Scenes compare by pointer, so an equal scene held in another object is a miss; the numbers
    // must match exactly, with no tolerance.
    return scene == other.scene && transform == other.transform
        && sameIntrinsics(intrinsics, other.intrinsics) && imageSize == other.imageSize
        && depthSize == other.depthSize;
}

std::shared_ptr<const SyntheticDepthRays> SyntheticCameraCache::depthRays(const Scene &scene,
    const std::array<float, 16> &transform, const ArIntrinsics &intrinsics, QSize imageSize, QSize depthSize)
{
    const View view { scene, transform, intrinsics, imageSize, depthSize };
    {
        std::scoped_lock guard(m_lock);
        if (m_rays && m_raysView == view)
            return m_rays;
    }
    // Cast outside the lock: a picture asked for meanwhile on another thread need not wait.
    auto rays = std::make_shared<const SyntheticDepthRays>(
        castSyntheticDepthRays(*scene, transform, intrinsics, imageSize, depthSize));
    std::scoped_lock guard(m_lock);
    // Two threads that miss together both cast, and the later one to store stays.
    m_raysView = view;
    m_rays = rays;
    return rays;
}

QImage SyntheticCameraCache::picture(const Scene &scene, const std::array<float, 16> &transform,
    const ArIntrinsics &intrinsics, QSize imageSize)
{
    // A picture has no depth size, so that field keeps its default in both views compared.
    const View view { scene, transform, intrinsics, imageSize, {} };
    {
        std::scoped_lock guard(m_lock);
        if (!m_picture.isNull() && m_pictureView == view)
            return m_picture;
    }
    QImage image = drawSyntheticImage(*scene, transform, intrinsics, imageSize);
    std::scoped_lock guard(m_lock);
    m_pictureView = view;
    m_picture = image;
    return image;
}

} // namespace qvn
