// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The caller's resting heights of a sheet, in logical pixels. Nothing enforces an order
/// among them: `SheetMath::restingHeight` derives the heights the sheet actually rests at.
/// QML sees it as the value type `detentHeights`.
struct DetentHeights
{
    Q_GADGET
    QML_VALUE_TYPE(detentHeights)
    Q_PROPERTY(double collapsed MEMBER collapsed)
    Q_PROPERTY(double half MEMBER half)
    Q_PROPERTY(double full MEMBER full)

public:
    double collapsed = 0;
    double half = 0;
    double full = 0;

    friend bool operator==(const DetentHeights &, const DetentHeights &) = default;
};

} // namespace qvn
