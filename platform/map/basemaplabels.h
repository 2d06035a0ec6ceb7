// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemapstyle.h"
#include "platform/map/mapcamera.h"

#include <QImage>
#include <QList>
#include <vector>

namespace qvn::map {

/// The base map's names as pictures, and which of them fit a camera: each name is drawn once
/// (text in the label colour with a halo, at `devicePixelRatio`), and `place` hands their boxes
/// to the style engine's symbol placement, which shows a name only where it overlaps none placed
/// before it (rank order) and lies wholly inside the view. Main thread (QPainter on QImage).
class BaseMapLabels
{
public:
    BaseMapLabels() = default;
    BaseMapLabels(QList<BaseMapLabel> labels, const BaseMapColors &colors, qreal devicePixelRatio);

    [[nodiscard]] const QList<BaseMapLabel> &labels() const { return m_labels; }
    [[nodiscard]] const QImage &image(qsizetype index) const { return m_images[index]; }
    /// The indices of the names shown through `camera`, in rank order.
    [[nodiscard]] QList<qsizetype> place(const MapCamera &camera) const;

private:
    QList<BaseMapLabel> m_labels;
    QList<QImage> m_images;
};

} // namespace qvn::map
