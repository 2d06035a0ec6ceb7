// SPDX-License-Identifier: MIT
#pragma once

#include "ui/detentheights.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// Sheet geometry for QML bindings (`SheetHeights.panel(height)`); the maths is `SheetMath`.
class SheetHeights : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Resting heights of the titled list panel for the height it may occupy.
    Q_INVOKABLE qvn::DetentHeights panel(double availableHeight) const;
    /// The sheet's rubber band, for components that stretch alike.
    Q_INVOKABLE double rubberBand(double x, double lower, double upper) const;
};

} // namespace qvn
