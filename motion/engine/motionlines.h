// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One device-motion sample as a "motion" line holds it: user acceleration and gravity in g
/// along the device axes, the attitude quaternion (w first) in a frame with vertical Z.
struct MotionLineSample
{
    double ax = 0, ay = 0, az = 0;
    double gx = 0, gy = 0, gz = 0;
    double qw = 1, qx = 0, qy = 0, qz = 0;
};

/// One ranged beacon of a "ble" line.
struct MotionLineBeacon
{
    QString uuid; ///< proximity UUID, canonical hyphenated text (written upper-case)
    int major = 0;
    int minor = 0;
    int rssi = 0; ///< dBm; 0 when the platform has no measurement
    double accuracyM = -1; ///< distance estimate; negative when unknown (written as it is)
};

/// The data lines of a "qvn-motion/1" recording, each one compact JSON object without its line
/// feed, keys in the format's fixed order ("type" first, "t" second). Built by concatenation:
/// a sensor callback at 50 Hz pays for a few number conversions and nothing else.
///
/// `t` is seconds since the recording's start (see `relativeT`), written with 3 decimals.
/// Pure functions; any thread.
class MotionLines
{
public:
    MotionLines() = delete;

    /// `moment − start`, both on the uptime clock; 0 for a moment before the start.
    [[nodiscard]] static double relativeT(double moment, double start);

    [[nodiscard]] static QByteArray baro(double t, double relAltM, double pressureKPa);
    [[nodiscard]] static QByteArray motion(double t, const MotionLineSample &sample);
    /// Missing floors or cadence are written as null.
    [[nodiscard]] static QByteArray ped(double t, qint64 steps, std::optional<int> floorsUp,
        std::optional<int> floorsDown, std::optional<double> cadence);
    /// `level` none: null. `mode`: "ble", "fused" or "gps".
    [[nodiscard]] static QByteArray fused(double t, double lon, double lat,
        const std::optional<QString> &level, double accuracyM, bool inLift, const QString &mode);
    [[nodiscard]] static QByteArray gps(double t, double lon, double lat, double accuracyM, double altitudeM);
    /// A negative `trueHeading` (the platform's "unknown") is written as null.
    [[nodiscard]] static QByteArray heading(double t, double trueHeading, double magnetic, double accuracy);
    [[nodiscard]] static QByteArray ble(double t, const QList<MotionLineBeacon> &beacons);
    /// The "level" key only for a level that is given and not empty, and then last.
    [[nodiscard]] static QByteArray mark(double t, const QString &label, const std::optional<QString> &level);
    [[nodiscard]] static QByteArray footer(double t, const QDateTime &endedAt);

    /// "yyyy-MM-ddTHH:mm:ss.zzzZ" in UTC: the header's "started_at" and the footer's "ended_at".
    [[nodiscard]] static QString isoTimestamp(const QDateTime &time);
};

} // namespace qvn
