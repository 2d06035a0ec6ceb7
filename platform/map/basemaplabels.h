// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemapstyle.h"
#include "platform/map/mapcamera.h"

#include <QImage>
#include <QList>
#include <optional>
#include <vector>

namespace qvn::map {

/// A base-map name shown through a camera: which label, where its picture's centre goes and
/// how it is turned (degrees clockwise on screen; 0 for a point of interest).
struct BaseMapLabelPlacement
{
    qsizetype index = 0;
    MapCoordinate coordinate;
    double rotation = 0;
    friend bool operator==(const BaseMapLabelPlacement &, const BaseMapLabelPlacement &) = default;
};

/// The base map's names as pictures, and which of them fit a camera: each name is drawn once
/// (text in the label colour with a halo, at `devicePixelRatio`), and `place` hands their boxes
/// to the style engine's symbol placement, which shows a name only where it overlaps none placed
/// before it (rank order) and lies wholly inside the view. A road's name is written along the
/// longest segment of its line on screen that holds it, kept upright; a road with no such
/// segment shows no name. Main thread (QPainter on QImage).
class BaseMapLabels
{
public:
    BaseMapLabels() = default;
    BaseMapLabels(QList<BaseMapLabel> labels, const BaseMapColors &colors, qreal devicePixelRatio);

    [[nodiscard]] const QList<BaseMapLabel> &labels() const { return m_labels; }
    [[nodiscard]] const QImage &image(qsizetype index) const { return m_images[index]; }
    /// The names shown through `camera`, in rank order.
    [[nodiscard]] QList<BaseMapLabelPlacement> place(const MapCamera &camera) const;

private:
    [[nodiscard]] std::optional<BaseMapLabelPlacement> placeOne(
        qsizetype index, const MapCamera &camera) const;

    QList<BaseMapLabel> m_labels;
    QList<QImage> m_images;
};

} // namespace qvn::map
