// SPDX-License-Identifier: MIT
#include "platform/map/mapannotationnode.h"

#include <QQuickWindow>
#include <QSGTextureMaterial>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qvn::map {

namespace {

/// Pictures an atlas may hold for `wanted` annotations: the ones shown and as many again
/// (labels that just left the view), so panning about a floor rarely packs a new one.
qsizetype keptPictures(qsizetype wanted)
{
    return 2 * wanted + 32;
}

} // namespace

MapAnnotationNode::MapAnnotationNode()
{
    auto *geometry = new QSGGeometry(
        QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
    setGeometry(geometry);
    auto *material = new QSGTextureMaterial;
    material->setFlag(QSGMaterial::Blending); // pictures have transparent parts
    setMaterial(material);
    setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
}

MapAnnotationNode::~MapAnnotationNode()
{
    delete m_texture;
}

void MapAnnotationNode::sync(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window)
{
    const QList<MapAnnotationId> order = content.annotationOrder();
    if (content.annotationSetRevision() != m_annotationRevision || !m_texture) {
        m_annotationRevision = content.annotationSetRevision();
        QList<QImage> images;
        images.reserve(order.size());
        for (MapAnnotationId id : order)
            images.append(content.annotation(id)->image);
        // Labels placed anew as the camera moves come back with the same pictures: when the
        // atlas has them all, packing and uploading it again would only cost a software
        // rasteriser several milliseconds a frame.
        if (!m_texture || !m_atlas.holds(images) || m_atlas.pictures().size() > keptPictures(images.size()))
            rebuildAtlas(images, window);
    }
    syncQuads(content, camera, order);
}

void MapAnnotationNode::rebuildAtlas(const QList<QImage> &images, QQuickWindow *window)
{
    // The pictures that left stay packed while the atlas stays small, so a label that comes
    // back into view on the next frames needs no new atlas.
    QList<QImage> packed = images;
    if (m_texture && m_atlas.pictures().size() + images.size() <= keptPictures(images.size()))
        packed += m_atlas.pictures();
    m_atlas.build(packed);
    delete m_texture;
    // A material without a texture stops the renderer from drawing the frame at all, so a
    // view without annotations gets a transparent pixel.
    QImage atlas = m_atlas.image();
    if (atlas.isNull()) {
        atlas = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        atlas.fill(Qt::transparent);
    }
    m_texture = window->createTextureFromImage(atlas);
    m_texture->setFiltering(QSGTexture::Linear);
    static_cast<QSGTextureMaterial *>(material())->setTexture(m_texture);
    markDirty(QSGNode::DirtyMaterial);
}

void MapAnnotationNode::syncQuads(
    const MapViewContent &content, const MapCamera &camera, const QList<MapAnnotationId> &order)
{
    // Quads whose picture lies wholly outside the view are left out.
    struct Quad
    {
        QPointF centre;
        QSizeF size;
        double angle = 0;
        QRectF uv;
    };
    std::vector<Quad> quads;
    quads.reserve(std::size_t(order.size()));
    const QRectF view(QPointF(0, 0), camera.viewSize);
    for (MapAnnotationId id : order) {
        const MapAnnotation a = *content.annotation(id);
        const std::optional<QPointF> centre = content.annotationCentre(a, camera);
        const QRectF uv = m_atlas.textureRect(a.image);
        // Behind the eye of a tilted view, or no picture.
        if (!centre || uv.isEmpty())
            continue;
        const QSizeF size = a.image.deviceIndependentSize();
        const double reach = std::hypot(size.width(), size.height()) / 2;
        if (!QRectF(*centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).intersects(view))
            continue;
        quads.push_back({ *centre, size, a.viewRotation(camera.bearing) * std::numbers::pi / 180.0, uv });
    }
    QSGGeometry *geometry = this->geometry();
    if (quads.empty()) {
        // Qt 6.4's renderer never batches a node whose geometry was empty when it came, so
        // annotations added later would stay undrawn: one empty quad far outside the view
        // stands in.
        geometry->allocate(4, 6);
        for (int k = 0; k < 4; ++k)
            geometry->vertexDataAsTexturedPoint2D()[k].set(-1e6f, -1e6f, 0, 0);
        const std::uint32_t quad[6] = { 0, 1, 2, 1, 3, 2 };
        std::copy(std::begin(quad), std::end(quad), geometry->indexDataAsUInt());
        markDirty(QSGNode::DirtyGeometry);
        return;
    }
    geometry->allocate(int(quads.size() * 4), int(quads.size() * 6));
    QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
    std::uint32_t *indices = geometry->indexDataAsUInt();
    for (std::size_t q = 0; q < quads.size(); ++q) {
        const Quad &quad = quads[q];
        const auto base = std::uint32_t(q * 4);
        const std::uint32_t corners6[6] = { base, base + 1, base + 2, base + 1, base + 3, base + 2 };
        std::copy(std::begin(corners6), std::end(corners6), indices + q * 6);
        const double w = quad.size.width() / 2, h = quad.size.height() / 2;
        const double c = std::cos(quad.angle), s = std::sin(quad.angle);
        const std::array<QPointF, 4> corners
            = { QPointF(-w, -h), QPointF(w, -h), QPointF(-w, h), QPointF(w, h) };
        const std::array<QPointF, 4> texture
            = { quad.uv.topLeft(), quad.uv.topRight(), quad.uv.bottomLeft(), quad.uv.bottomRight() };
        for (int k = 0; k < 4; ++k) {
            const QPointF p = corners[k];
            vertices[base + k].set(float(quad.centre.x() + p.x() * c - p.y() * s),
                float(quad.centre.y() + p.x() * s + p.y() * c), float(texture[k].x()), float(texture[k].y()));
        }
    }
    markDirty(QSGNode::DirtyGeometry);
}

} // namespace qvn::map
