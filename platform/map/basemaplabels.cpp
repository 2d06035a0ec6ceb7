// SPDX-License-Identifier: MIT
#include "platform/map/basemaplabels.h"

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
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addText(QPointF(halo, halo + metrics.ascent()), font, label.text);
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

QList<qsizetype> BaseMapLabels::place(const MapCamera &camera) const
{
    QList<qsizetype> shown;
    if (!camera.isValid() || m_labels.isEmpty())
        return shown;
    std::vector<mapstyle::SymbolCandidate> candidates;
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const std::optional<QPointF> point = camera.pointForCoordinate(m_labels[i].coordinate);
        if (!point)
            continue;
        const QSizeF size = m_images[i].deviceIndependentSize();
        mapstyle::SymbolCandidate candidate;
        candidate.text
            = mapstyle::SymbolBox { QRectF(*point - QPointF(size.width() / 2, size.height() / 2), size), 2,
                  false, false, false };
        candidate.sortKey = m_labels[i].rank;
        candidate.avoidEdges = true;
        candidates.push_back(candidate);
        indices.append(i);
    }
    mapstyle::SymbolPlacement::Options options;
    options.edges = QRectF(QPointF(0, 0), camera.viewSize);
    const std::vector<mapstyle::SymbolPlacementResult> results
        = mapstyle::SymbolPlacement::place(candidates, options);
    for (std::size_t k = 0; k < results.size(); ++k) {
        if (results[k].text)
            shown.append(indices[qsizetype(k)]);
    }
    return shown;
}

} // namespace qvn::map
