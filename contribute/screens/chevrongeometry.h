// SPDX-License-Identifier: MIT
#pragma once

#include <QQuick3DGeometry>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// A flat chevron for the camera path, lying on the floor with its tip along −z: the outline
/// (−0.22, 0.12) → (0, −0.16) → (0.22, 0.12) → (0, 0) in (x, z) metres, 0.01 m thick (from
/// y = 0 up). Positions only: the view draws it unlit, both sides. Main thread.
class ChevronGeometry : public QQuick3DGeometry
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChevronGeometry(QQuick3DObject *parent = nullptr);

    static constexpr float kHalfWidthM = 0.22f;
    static constexpr float kTipM = 0.16f; ///< ahead of the centre
    static constexpr float kTailM = 0.12f; ///< behind it
    static constexpr float kThicknessM = 0.01f;
};

} // namespace qvn
