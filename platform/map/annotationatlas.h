// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>

namespace qvn::map {

/// The distinct pictures of a map's annotations packed into one image, so that every
/// annotation draws from one texture in one draw call. Shelf packing, rows of at most 2048
/// pixels, a pixel of transparent space around each picture so linear filtering does not bleed.
/// Plain value; build it again when it lacks a picture (`holds`).
class AnnotationAtlas
{
public:
    /// Packs `images` (duplicates by cache key are packed once; null images are skipped).
    void build(const QList<QImage> &images);
    /// Whether every picture of `images` is in the atlas (null images need no place).
    [[nodiscard]] bool holds(const QList<QImage> &images) const;
    /// The distinct pictures packed, tallest first.
    [[nodiscard]] const QList<QImage> &pictures() const { return m_pictures; }

    [[nodiscard]] const QImage &image() const { return m_image; }
    /// Where a picture lies in the atlas, in texture coordinates 0–1; an empty rectangle for a
    /// picture that is not in it.
    [[nodiscard]] QRectF textureRect(const QImage &picture) const
    {
        return m_rects.value(picture.cacheKey());
    }

private:
    QImage m_image;
    QList<QImage> m_pictures;
    QHash<qint64, QRectF> m_rects;
};

} // namespace qvn::map
