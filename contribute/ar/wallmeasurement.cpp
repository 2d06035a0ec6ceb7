// SPDX-License-Identifier: MIT
#include "contribute/ar/wallmeasurement.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Turns one depth map into side wall distances: measureWalls projects a sparse grid of depth
// pixels into space, sorts the points by sideways offset from the heading and hands each side's
// distances to lowerDecile. The two sample buffers persist per thread, so they are cleared before
// sampling.
std::optional<double> lowerDecile(std::vector<float> &values)
{
    if (values.size() < 6)
        return std::nullopt;
    // The lower tenth, not the minimum: a stray near sample (a hand, a door frame) is ignored.
    std::sort(values.begin(), values.end());
    // With 25 samples this is index 2, the third smallest; with 6 to 9 it is the minimum.
    return double(values[values.size() / 10]);
}

namespace {

bool positiveFinite(float v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

std::optional<WallMeasurement> measureWalls(const ArFrame &frame, const ArSceneDepth &depth)
{
    const QVector3D c0 = frame.column(0), c1 = frame.column(1), c2 = frame.column(2);
    // The camera looks along its negative z column. With y dropped, the length is the cosine of
    // the pitch, so the 0.2 limit lies near 78 degrees up or down.
    QVector3D forward(-c2.x(), 0, -c2.z());
    const float horizontal = forward.length();
    if (!(horizontal > 0.2f))
        return std::nullopt;
    forward /= horizontal;
    const QVector3D right(-forward.z(), 0, forward.x());

    const ArIntrinsics &k = frame.intrinsics;
    if (frame.imageSize.width() <= 0 || frame.imageSize.height() <= 0 || !positiveFinite(k.fx)
        || !positiveFinite(k.fy) || !std::isfinite(k.cx) || !std::isfinite(k.cy))
        return std::nullopt;
    const int width = depth.size.width(), height = depth.size.height();
    // The intrinsics are in image pixels, so they are scaled to the depth map's resolution before
    // use.
    const float sx = float(width) / float(frame.imageSize.width());
    const float sy = float(height) / float(frame.imageSize.height());
    const float fx = sx * k.fx, fy = sy * k.fy, cx = sx * k.cx, cy = sy * k.cy;

    thread_local std::vector<float> left, right_;
    left.clear();
    right_.clear();
    const size_t pixels = size_t(std::max(0, width)) * size_t(std::max(0, height));
    // A map that is too small or mismatched skips the loop and yields a result with zero counts,
    // not nullopt.
    const bool sized = width >= 5 && height >= 5 && depth.depth.size() == pixels;
    const bool withConfidence = depth.confidence.size() == pixels;
    for (int row = 4; sized && row < height; row += 8) {
        for (int col = 4; col < width; col += 8) {
            const size_t i = size_t(row) * size_t(width) + size_t(col);
            if (withConfidence && depth.confidence[i] == 0)
                continue;
            const float d = depth.depth[i];
            // Written as a negated range so that a NaN depth is skipped too.
            if (!(d > 0.2f && d < 5.0f))
                continue;
            const float x = (float(col) - cx) * d / fx;
            // Rows grow downward while the camera's y points up, hence the swapped subtraction.
            const float y = (cy - float(row)) * d / fy;
            const QVector3D offset = c0 * x + c1 * y - c2 * d;
            const float ahead = QVector3D::dotProduct(forward, offset);
            if (!(ahead > 0.3f && ahead < 3.0f) || !(std::abs(offset.y()) < 0.8f))
                continue;
            const float lateral = QVector3D::dotProduct(right, offset);
            if (lateral < -0.3f)
                left.push_back(-lateral);
            else if (lateral > 0.3f)
                right_.push_back(lateral);
        }
    }
    WallMeasurement result;
    result.leftCount = int(left.size());
    result.rightCount = int(right_.size());
    result.left = lowerDecile(left);
    result.right = lowerDecile(right_);
    return result;
}

} // namespace qvn
