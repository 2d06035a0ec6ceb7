// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <QtCore/qobjectdefs.h>

namespace qvn {

/// The last floor-change hint of the motion source as the position provider publishes it.
/// A plain value and a gadget: a QVariant holding one shows `direction` and `at` to QML.
struct FloorChange
{
    Q_GADGET
    Q_PROPERTY(qint64 direction MEMBER direction)
    Q_PROPERTY(double at MEMBER at)

public:
    qint64 direction = 0; ///< +1 up a floor, −1 down
    double at = 0; ///< when the hint arrived: seconds since 1970 on the provider's clock
    friend bool operator==(const FloorChange &, const FloorChange &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::FloorChange)
