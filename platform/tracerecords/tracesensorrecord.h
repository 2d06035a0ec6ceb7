// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <optional>

namespace qvn {

/// A motion-side record of a sensor trace, read as far as it goes (checking what a record must
/// have is the caller's policy). Times are seconds since 1970.
///   {"type":"motion","t":…,"a":…}            vertical user acceleration along gravity, m/s², up
///   {"type":"altimeter","t":…,"relAltM":…}    barometric altitude relative to the start, metres
///   {"type":"heading","t":…,"deg":…,"accuracy":…}   compass heading clockwise from north, degrees
///   {"type":"gps","t":…,"lat":…,"lon":…,"accuracy":…}  location fix; accuracy in metres
///   {"type":"pedometer","t":…,"steps":…,"distanceM":…}  steps since the start; distance optional
/// Every numeric member is read whatever the type, each only when it is a number.
struct TraceSensorRecord
{
    enum class Kind { Motion, Altimeter, Heading, Gps, Pedometer };

    Kind kind = Kind::Motion;
    std::optional<double> t;
    std::optional<double> a;
    std::optional<double> relAltM;
    std::optional<double> deg;
    std::optional<double> accuracy;
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<qint64> steps; ///< 0 when the number is not whole
    std::optional<double> distanceM;

    /// The record of a line of type `type`; nothing for the other types ("header", "beacons",
    /// later ones).
    [[nodiscard]] static std::optional<TraceSensorRecord> from(QStringView type, const QJsonObject &record);

    /// The first member this kind needs that is not a number, "t" first ("a"; "relAltM";
    /// "deg", "accuracy"; "lat", "lon", "accuracy"; "steps"), or empty when none is missing.
    [[nodiscard]] QString missingMember() const;
};

} // namespace qvn
