// SPDX-License-Identifier: MIT
#pragma once

#include <QQuick3DGeometry>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The stop marker's ring: a torus lying on the floor around its origin (the x–z plane),
/// ring radius 0.5 m, pipe radius 0.04 m. Positions only, indexed triangles. Main thread.
class RingGeometry : public QQuick3DGeometry
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RingGeometry(QQuick3DObject *parent = nullptr);

    static constexpr float kRingRadiusM = 0.5f;
    static constexpr float kPipeRadiusM = 0.04f;
    static constexpr int kRingSegments = 64;
    static constexpr int kPipeSegments = 12;
};

} // namespace qvn
