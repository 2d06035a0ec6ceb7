// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QtCore/qobjectdefs.h>

namespace qvn {

/// One reading of the phone's current position, handed to the contribution code by a
/// position source (a function run on the main thread). All six fields are always present.
/// A gadget, so a QVariant holding one shows its fields (named as the members) to QML.
struct PositionSnapshot
{
    Q_GADGET
    Q_PROPERTY(QString levelId MEMBER levelId)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double lon MEMBER lon)
    Q_PROPERTY(double lat MEMBER lat)
    Q_PROPERTY(double spreadM MEMBER spreadM)

public:
    QString levelId; ///< dot-separated level identifier
    double x = 0; ///< metres east of the campus local frame's origin
    double y = 0; ///< metres north of that origin
    double lon = 0; ///< degrees
    double lat = 0; ///< degrees
    double spreadM = 0; ///< uncertainty of the position, metres

    friend bool operator==(const PositionSnapshot &, const PositionSnapshot &) = default;
};

/// A point on a floor plan in metres: the campus local frame, or the plane around a walk's
/// own origin. Compared and hashed by value (+0 and −0 hash alike, as they compare equal).
struct RoutePoint
{
    double x = 0; ///< metres east
    double y = 0; ///< metres north

    friend bool operator==(const RoutePoint &, const RoutePoint &) = default;
};

[[nodiscard]] inline size_t qHash(const RoutePoint &point, size_t seed = 0)
{
    // Adding 0.0 turns −0 into +0, so equal points hash alike.
    return qHashMulti(seed, point.x + 0.0, point.y + 0.0);
}

} // namespace qvn

Q_DECLARE_METATYPE(qvn::PositionSnapshot)
