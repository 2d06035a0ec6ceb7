// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The kit components' haptics for QML (a light tap for the guide button, a selection tick for
/// chips), sent through `KitFeedback`. Main thread only.
class KitHaptics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void lightImpact() const;
    Q_INVOKABLE void selection() const;
};

} // namespace qvn
