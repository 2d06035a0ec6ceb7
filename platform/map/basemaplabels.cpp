// SPDX-License-Identifier: MIT
#include "platform/map/basemaplabels.h"

#include "platform/map/linelabelplacement.h"
#include "platform/mapstyle/symbolplacement.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace qvn::map {
namespace {

// Turns base-map names into pictures once and then decides, for each camera, which of them are
// shown. `m_images` runs parallel to `m_labels`, and a placement carries that shared index.
// `place` asks `placeOne` for a position and angle, projects the position to the screen to get the
// box the picture covers, and lets the symbol placement settle collisions. Names without a usable
// position drop out before that step.
QColor toQColor(const MapColor &c)
{
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

QImage drawLabel(const BaseMapLabel &label, const BaseMapColors &colors, qreal dpr)
{
    QFont font;
    font.setPointSizeF(label.pointOfInterest ? 11 : 10);
    font.setItalic(label.pointOfInterest);
    const QFontMetricsF metrics(font);
    constexpr qreal halo = 2;
    const QSizeF size(
        std::ceil(metrics.horizontalAdvance(label.text) + 2 * halo), std::ceil(metrics.height() + 2 * halo));
    // An advance of 40 gives a label 44 wide, which is 88 pixels at a ratio of 2. The ratio is set
    // before the painter opens, so the drawing below stays in label units.
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addText(QPointF(halo, halo + metrics.ascent()), font, label.text);
    // The pen is 4 wide and centred on the outline, so 2 units of halo show outside the glyphs,
    // the margin left in `size`. The fill comes second to cover the inner half.
    painter.strokePath(
        path, QPen(toQColor(colors.labelHalo), 2 * halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, toQColor(colors.label));
    return image;
}

} // namespace

BaseMapLabels::BaseMapLabels(QList<BaseMapLabel> labels, const BaseMapColors &colors, qreal devicePixelRatio)
    : m_labels(std::move(labels))
{
    m_images.reserve(m_labels.size());
    for (const BaseMapLabel &label : m_labels)
        m_images.append(drawLabel(label, colors, devicePixelRatio));
}

QList<BaseMapLabelPlacement> BaseMapLabels::place(const MapCamera &camera) const
{
    QList<BaseMapLabelPlacement> shown;
    if (!camera.isValid() || m_labels.isEmpty())
        return shown;
    std::vector<mapstyle::SymbolCandidate> candidates;
    QList<BaseMapLabelPlacement> pending;
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const std::optional<BaseMapLabelPlacement> placement = placeOne(i, camera);
        if (!placement)
            continue;
        const QSizeF size = m_images[i].deviceIndependentSize();
        const std::optional<QPointF> centre = camera.pointForCoordinate(placement->coordinate);
        // Skipping happens before either list grows: `candidates` and `pending` must stay in step,
        // as results are matched to them by position.
        if (!centre)
            continue;
        mapstyle::SymbolCandidate candidate;
        candidate.text = mapstyle::SymbolBox { rotatedLabelBounds(*centre, size, placement->rotation), 2,
            false, false, false };
        candidate.sortKey = m_labels[i].rank;
        candidate.avoidEdges = true;
        candidates.push_back(candidate);
        pending.append(*placement);
    }
    mapstyle::SymbolPlacement::Options options;
    options.edges = QRectF(QPointF(0, 0), camera.viewSize);
    const std::vector<mapstyle::SymbolPlacementResult> results
        = mapstyle::SymbolPlacement::place(candidates, options);
    for (std::size_t k = 0; k < results.size(); ++k) {
        if (results[k].text)
            shown.append(pending[qsizetype(k)]);
    }
    return shown;
}

std::optional<BaseMapLabelPlacement> BaseMapLabels::placeOne(qsizetype index, const MapCamera &camera) const
{
    const BaseMapLabel &label = m_labels[index];
    if (label.line.size() < 2)
        return BaseMapLabelPlacement { index, label.coordinate, 0 };
    QList<QPointF> screen;
    screen.reserve(label.line.size());
    for (const MapCoordinate &c : label.line) {
        const std::optional<QPointF> point = camera.pointForCoordinate(c);
        // A point the camera cannot show breaks the line there; its segments carry no name.
        screen.append(point.value_or(QPointF(qQNaN(), qQNaN())));
    }
    // Measured on screen against the picture's width, so a road can gain or lose its name as the
    // camera zooms.
    const std::optional<LineLabelPlacement> along
        = placeAlongLongestSegment(screen, m_images[index].deviceIndependentSize().width());
    if (!along)
        return std::nullopt;
    // Placements are kept as coordinates, so the centre found on screen is converted back; where
    // that gives no coordinate, the name is left out.
    const std::optional<MapCoordinate> centre = camera.coordinateForPoint(along->centre);
    if (!centre)
        return std::nullopt;
    return BaseMapLabelPlacement { index, *centre, along->angleDegrees };
}

} // namespace qvn::map
