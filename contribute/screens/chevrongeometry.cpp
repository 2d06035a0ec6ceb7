// SPDX-License-Identifier: MIT
#include "contribute/screens/chevrongeometry.h"

#include <QByteArray>
#include <QVector3D>
#include <array>

namespace qvn {

ChevronGeometry::ChevronGeometry(QQuick3DObject *parent)
    : QQuick3DGeometry(parent)
{
    // The outline in order; the notch (the last corner) makes it concave, so the face is the
    // two triangles either side of the line from the tip to the notch.
    const std::array<QVector3D, 4> outline { QVector3D(-kHalfWidthM, 0, kTailM), QVector3D(0, 0, -kTipM),
        QVector3D(kHalfWidthM, 0, kTailM), QVector3D(0, 0, 0) };
    const QVector3D up(0, kThicknessM, 0);
    QList<QVector3D> vertices;
    for (const QVector3D &lift : { QVector3D(), up }) {
        vertices << outline[0] + lift << outline[1] + lift << outline[3] + lift;
        vertices << outline[3] + lift << outline[1] + lift << outline[2] + lift;
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const QVector3D a = outline[i];
        const QVector3D b = outline[(i + 1) % outline.size()];
        vertices << a << b << b + up << a << b + up << a + up;
    }
    QByteArray data(qsizetype(vertices.size() * 3 * sizeof(float)), Qt::Uninitialized);
    auto *out = reinterpret_cast<float *>(data.data());
    for (const QVector3D &v : vertices) {
        *out++ = v.x();
        *out++ = v.y();
        *out++ = v.z();
    }
    setVertexData(data);
    setStride(3 * sizeof(float));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    setBounds(QVector3D(-kHalfWidthM, 0, -kTipM), QVector3D(kHalfWidthM, kThicknessM, kTailM));
}

} // namespace qvn

#include "moc_chevrongeometry.cpp"
