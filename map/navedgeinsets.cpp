// SPDX-License-Identifier: MIT
#include "map/navedgeinsets.h"

#include <algorithm>
#include <cmath>

namespace qvn {
namespace {

/// Shrinks `a` and `b` in proportion so that at least `minFree` of `extent` stays between them.
void leaveRoom(double &a, double &b, double extent)
{
    // A view smaller than kMinFree asks for its whole extent, which brings both insets to 0.
    const double minFree = std::min(NavEdgeInsets::kMinFree, extent);
    const double covered = a + b;
    if (covered <= extent - minFree || covered <= 0)
        return;
    // With extent 600 and insets 100 and 500, the scale is 480 / 600 = 0.8: they become 80 and
    // 400, leaving 120 free.
    const double scale = (extent - minFree) / covered;
    a *= scale;
    b *= scale;
}

} // namespace

NavEdgeInsets NavEdgeInsets::fromChrome(QSizeF view, const QList<QRectF> &chrome)
{
    NavEdgeInsets insets;
    const double w = view.width(), h = view.height();
    // Written as negated comparisons so that a NaN size is turned away too.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return insets;
    const QRectF bounds(0, 0, w, h);
    for (const QRectF &rect : chrome) {
        if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
            || !std::isfinite(rect.height()))
            continue;
        // Normalizing comes first, as a rectangle may carry a negative width or height.
        const QRectF r = rect.normalized().intersected(bounds);
        if (r.isEmpty())
            continue;
        if (r.width() >= w / 2) {
            // The middle is that of the clipped rectangle, so parts outside the view do not sway
            // the choice. Bands on the same edge overlap rather than add up: the deepest one
            // counts.
            if (r.center().y() < h / 2)
                insets.top = std::max(insets.top, r.bottom());
            else
                insets.bottom = std::max(insets.bottom, h - r.top());
        } else if (r.center().x() < w / 2) {
            insets.left = std::max(insets.left, r.right());
        } else {
            insets.right = std::max(insets.right, w - r.left());
        }
    }
    // Runs after the loop, because the scale depends on the final pair of insets.
    leaveRoom(insets.top, insets.bottom, h);
    leaveRoom(insets.left, insets.right, w);
    return insets;
}

double NavEdgeInsets::bottomChromeTop(QSizeF view, const QList<QRectF> &chrome)
{
    const double w = view.width(), h = view.height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return INFINITY;
    // Half a point of slack: a sheet's measured bottom may land a rounding step above the edge.
    constexpr double kTouch = 0.5;
    double top = h;
    for (const QRectF &rect : chrome) {
        if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
            || !std::isfinite(rect.height()))
            continue;
        const QRectF r = rect.normalized().intersected(QRectF(0, 0, w, h));
        // The slack matters for a full-height sheet: in a view 800 high, one from 0 to 799.6 has
        // its middle at 399.8, in the upper half, yet still counts as touching the bottom.
        if (r.isEmpty() || r.width() < w / 2 || (r.center().y() < h / 2 && r.bottom() < h - kTouch))
            continue;
        top = std::min(top, r.top());
    }
    return top;
}

QRectF NavEdgeInsets::freeArea(QSizeF view) const
{
    return QRectF(left, top, view.width() - left - right, view.height() - top - bottom);
}

} // namespace qvn
