// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A sensor trace in the campus generator's NDJSON format, read through platform/tracerecords:
/// "header" (building, origin, t0), "beacons" (one 1-s window: "t", "readings" with "key"
/// "major:minor" and "rssi"), "motion" ("a": vertical user acceleration, m/s², up),
/// "altimeter" ("relAltM"), "heading" ("deg", "accuracy"), "gps" ("lat", "lon", "accuracy"),
/// "pedometer" ("steps", optional "distanceM"). Unknown types and members are skipped; times
/// are seconds since 1970. Records are kept sorted by time (stable).
struct SensorTrace
{
    struct Beacon
    {
        int major = 0;
        int minor = 0;
        int rssi = 0;
    };
    struct Record
    {
        enum class Kind { Beacons, Motion, Altimeter, Heading, Gps, Pedometer };
        Kind kind = Kind::Beacons;
        double t = 0;
        QList<Beacon> beacons; ///< Beacons
        double value = 0; ///< Motion: a; Altimeter: relAltM; Heading: deg
        double accuracy = -1; ///< Heading: degrees; Gps: metres
        double lat = 0, lon = 0;
        qint64 steps = 0; ///< Pedometer
        std::optional<double> distanceM; ///< Pedometer
    };

    QString building;
    double originLon = 0;
    double originLat = 0;
    double t0 = 0;
    QList<Record> records;

    [[nodiscard]] bool has(Record::Kind kind) const;

    /// Reads a trace; nothing (and `error` set) when the file cannot be read, a line is not a
    /// JSON object, or a record lacks its time. Beacon keys that are not "major:minor" with
    /// numbers 0…65535 are skipped.
    [[nodiscard]] static std::optional<SensorTrace> read(const QString &path, QString *error = nullptr);
    [[nodiscard]] static std::optional<SensorTrace> parse(const QByteArray &ndjson, QString *error = nullptr);
};

} // namespace qvn
