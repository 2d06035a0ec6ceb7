// SPDX-License-Identifier: MIT
#pragma once

// A recorded (or simulated) walk with ground truth, as newline-delimited JSON (UTF-8, one
// object per line, "\n" line ends). Every line has a "type"; readers skip types they do not
// know and members they do not know, so later sensors (motion, barometer, compass, GPS) are
// added as new types without breaking older readers.
//
// Line 1, type "header":
//   {"type":"header","format":"qvn-trace","version":1,"campus":"tavrin","building":"HG",
//    "origin":{"lon":…,"lat":…},"t0":…,"seed":1,
//    "levels":[{"id":"QHV.HG.E","index":1,"verticalOrder":0,"elevationM":541.5},…]}
//   origin: the metric frame of every "x"/"y" below (x metres east, y metres north; 111320 ×
//   cos(origin latitude) m per degree of longitude, 110574 m per degree of latitude — the
//   positioning engine's LocalFrame). t0: time of the first record. Times are seconds since
//   1970 (UTC), rounded to milliseconds.
//
// Type "beacons": one beacon window of 1 s ending at "t":
//   {"type":"beacons","t":…,"readings":[{"key":"101:3","rssi":-71},…],
//    "truth":{"x":…,"y":…,"lon":…,"lat":…,"levelId":"QHV.HG.E","room":"QHV.HG.E.C"}}
//   readings: the beacons heard in the window, strongest first, "key" = "major:minor",
//   "rssi" in whole dBm (negative). truth: where the phone really was at "t". A recorded walk
//   has no truth: its windows leave out "truth" (read only with TruthRule::Optional).
//
// Reserved for later versions (same time base, "t" on every record): "motion", "altimeter",
// "pedometer", "heading", "gps".

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qvn::campus {

class BeaconTrace
{
public:
    struct Level
    {
        QString id;
        int index = 0;
        int verticalOrder = 0;
        double elevationM = 0;
        friend bool operator==(const Level &, const Level &) = default;
    };
    struct Header
    {
        int version = 1;
        QString campus;
        QString building;
        double originLon = 0;
        double originLat = 0;
        double t0 = 0;
        quint64 seed = 0;
        QList<Level> levels;
        friend bool operator==(const Header &, const Header &) = default;
    };
    struct Reading
    {
        QString key;
        double rssi = 0;
        friend bool operator==(const Reading &, const Reading &) = default;
    };
    struct Truth
    {
        double x = 0, y = 0, lon = 0, lat = 0;
        QString levelId;
        QString room;
        friend bool operator==(const Truth &, const Truth &) = default;
    };
    struct Window
    {
        double t = 0;
        QList<Reading> readings;
        Truth truth; ///< all empty when !hasTruth
        bool hasTruth = true;
        friend bool operator==(const Window &, const Window &) = default;
    };

    Header header;
    QList<Window> windows; ///< the "beacons" records in file order

    /// Whether a "beacons" record must carry its truth. A record with a "truth" member must
    /// always carry a complete one.
    enum class TruthRule { Required, Optional };

    /// The NDJSON text described above.
    [[nodiscard]] QByteArray toNdjson() const;
    /// Reads a trace through platform/tracerecords; unknown record types and members are
    /// skipped. Nothing, with the line number and reason in `error`, when a line is not a JSON
    /// object, the first line is no header of a known version, or a "beacons" record lacks a
    /// member it needs.
    [[nodiscard]] static std::optional<BeaconTrace> fromNdjson(
        const QByteArray &text, QString *error = nullptr, TruthRule truth = TruthRule::Required);
    [[nodiscard]] static std::optional<BeaconTrace> load(const QString &path, QString *error = nullptr);

    friend bool operator==(const BeaconTrace &, const BeaconTrace &) = default;
};

} // namespace qvn::campus
