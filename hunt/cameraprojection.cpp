// SPDX-License-Identifier: MIT
#include "hunt/cameraprojection.h"

#include <algorithm>
#include <cmath>

namespace qvn {

std::optional<QPointF> projectToImage(const ArFrame &frame, const QVector3D &world)
{
    // Camera axes in the world: +x along the image's columns, +y against its rows, looking
    // along −z. The rotation is orthonormal, so its transpose takes the world into the camera.
    const QVector3D d = world - frame.position();
    const double xc = QVector3D::dotProduct(d, frame.column(0));
    const double yc = QVector3D::dotProduct(d, frame.column(1));
    const double depth = -double(QVector3D::dotProduct(d, frame.column(2)));
    if (!(depth > 1e-6))
        return std::nullopt;
    const ArIntrinsics &k = frame.intrinsics;
    const double u = double(k.cx) + double(k.fx) * xc / depth;
    const double v = double(k.cy) - double(k.fy) * yc / depth;
    if (!std::isfinite(u) || !std::isfinite(v) || k.fx == 0 || k.fy == 0)
        return std::nullopt;
    return QPointF(u, v);
}

QRectF aspectFillRect(const QSizeF &image, const QSizeF &view)
{
    if (image.isEmpty() || view.isEmpty())
        return {};
    const double scale = std::max(view.width() / image.width(), view.height() / image.height());
    const QSizeF shown = image * scale;
    return { (view.width() - shown.width()) / 2, (view.height() - shown.height()) / 2, shown.width(),
        shown.height() };
}

} // namespace qvn
