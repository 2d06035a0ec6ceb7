// SPDX-License-Identifier: MIT
#include "contribute/screens/ringgeometry.h"

#include <QByteArray>
#include <QVector3D>
#include <cmath>
#include <numbers>

namespace qvn {

// Builds the ring's mesh once, in the constructor: a grid of vertices around the ring and the
// pipe, then indices joining neighbours into triangles. The vertex order and the index formula
// must match, with the pipe step running fastest.
RingGeometry::RingGeometry(QQuick3DObject *parent)
    : QQuick3DGeometry(parent)
{
    const auto angle = [](int k, int of) { return 2 * std::numbers::pi_v<float> * float(k) / float(of); };
    QByteArray vertices;
    vertices.reserve(kRingSegments * kPipeSegments * 3 * qsizetype(sizeof(float)));
    for (int i = 0; i < kRingSegments; ++i) {
        const float around = angle(i, kRingSegments);
        for (int j = 0; j < kPipeSegments; ++j) {
            const float pipe = angle(j, kPipeSegments);
            const float r = kRingRadiusM + kPipeRadiusM * std::cos(pipe);
            const float v[3] = { r * std::cos(around), kPipeRadiusM * std::sin(pipe), r * std::sin(around) };
            vertices.append(reinterpret_cast<const char *>(v), sizeof v);
        }
    }
    QByteArray indices;
    // The modulo joins the last segment to the first, so no vertex is doubled: at(64, 0) is 0
    // again. The highest index is 63 * 12 + 11 = 767, which fits 16 bits; far more segments would
    // need a wider index type.
    const auto at
        = [](int i, int j) { return quint16((i % kRingSegments) * kPipeSegments + (j % kPipeSegments)); };
    for (int i = 0; i < kRingSegments; ++i) {
        for (int j = 0; j < kPipeSegments; ++j) {
            // Two triangles per grid cell, sharing the diagonal from (i, j) to (i + 1, j + 1).
            const quint16 quad[6]
                = { at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1) };
            indices.append(reinterpret_cast<const char *>(quad), sizeof quad);
        }
    }
    setVertexData(vertices);
    setIndexData(indices);
    // Three tightly packed floats per vertex; another attribute would change the stride and the
    // offsets.
    setStride(3 * sizeof(float));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U16Type);
    const float outer = kRingRadiusM + kPipeRadiusM;
    setBounds(QVector3D(-outer, -kPipeRadiusM, -outer), QVector3D(outer, kPipeRadiusM, outer));
}

} // namespace qvn

#include "moc_ringgeometry.cpp"
