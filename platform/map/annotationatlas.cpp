// SPDX-License-Identifier: MIT
#include "platform/map/annotationatlas.h"

#include <QPainter>
#include <QSet>
#include <algorithm>

namespace qvn::map {

namespace {
// Packs pictures in two passes: the first gives each distinct picture a place on a shelf and finds
// the size of the sheet, the second draws them and records their texture rectangles.
// `QImage::cacheKey` is the identity throughout, so equal pixels in separately made images count
// as two pictures, and an image altered after `build` is no longer found.
constexpr int maxWidth = 2048;
constexpr int padding = 1;
} // namespace

void AnnotationAtlas::build(const QList<QImage> &images)
{
    m_rects.clear();
    QList<QImage> distinct;
    QSet<qint64> seen;
    for (const QImage &image : images) {
        if (image.isNull() || seen.contains(image.cacheKey()))
            continue;
        seen.insert(image.cacheKey());
        distinct.append(image);
    }
    // Tallest first keeps the shelves full.
    std::stable_sort(distinct.begin(), distinct.end(),
        [](const QImage &a, const QImage &b) { return a.height() > b.height(); });
    QList<QPoint> places;
    int x = 0, y = 0, shelf = 0, width = 1;
    for (const QImage &image : distinct) {
        const int w = std::min(image.width(), maxWidth - 2 * padding) + 2 * padding;
        const int h = image.height() + 2 * padding;
        // Widths 1000, 1000 and 100 take 1002, 1002 and 102 with padding: the third would end at
        // 2106, so it opens a new shelf.
        if (x + w > maxWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        places.append({ x + padding, y + padding });
        x += w;
        shelf = std::max(shelf, h);
        width = std::max(width, x);
    }
    m_pictures = distinct;
    // At least 1, like `width`, so an empty list still gives a valid 1 × 1 image.
    const int height = std::max(1, y + shelf);
    m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        QImage picture = distinct[i];
        // A ratio of 2 would make the painter draw the picture at half size, out of step with the
        // pixel rectangle below.
        picture.setDevicePixelRatio(1);
        painter.drawImage(places[i], picture);
        const QRectF pixels(places[i], picture.size());
        m_rects.insert(distinct[i].cacheKey(),
            QRectF(
                pixels.x() / width, pixels.y() / height, pixels.width() / width, pixels.height() / height));
    }
}

bool AnnotationAtlas::holds(const QList<QImage> &images) const
{
    return std::all_of(images.begin(), images.end(),
        [this](const QImage &image) { return image.isNull() || m_rects.contains(image.cacheKey()); });
}

} // namespace qvn::map
