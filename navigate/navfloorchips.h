// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The floor switcher's rules for QML (`NavFloorChips`): its height for a number of floors and
/// a chip's look. Stateless; any thread.
class NavFloorChips : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// `navFloorSwitcherHeight`: 38 per floor and 6, at most 236.
    Q_INVOKABLE static double height(int levels);
    /// "selected", "highlighted" or "plain"; selection wins.
    Q_INVOKABLE static QString chipState(bool selected, bool highlighted);
};

} // namespace qvn
