// SPDX-License-Identifier: MIT
#pragma once

// A walk as position fixes, newline-delimited JSON (UTF-8, one object per line). Lines of
// type "fix" (or without a type) are fixes:
//   {"type":"fix","t":1767225600.0,"lon":11.00012,"lat":48.00003,"level":"QHV.HG.1",
//    "accuracy":4.0,"heading":87.5}
//   t: seconds since 1970; lon/lat: degrees (WGS 84); level: level id, absent, null, "" or
//   "OUT" outdoors; accuracy: radius in metres (default 5); heading: degrees clockwise from
//   north, optional; source: which positioning produced the fix, "ble" (beacons), "fused"
//   (beacons with motion) or "gps", optional (any other text is an error).
// Campus walk traces (campusgen's "beacons" records) are read too: their "truth" becomes a
// fix at "t" with the default accuracy, and their header's "levels" give each level's
// vertical order (so a route's stairs read "up" or "down" correctly). Blank lines, the "header" line and
// other types are skipped; a line that is not a JSON object, or a fix without finite t, lon and lat, is an
// error naming its line. Lines, headers and beacon windows are read by platform/tracerecords (QtCore
// only: reading fixes pulls in no sensor layer).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

struct TraceFix
{
    double t = 0;
    double lon = 0;
    double lat = 0;
    std::optional<QString> level;
    double accuracy = 5;
    std::optional<double> heading;
    /// "ble", "fused" or "gps" when the trace names the fix's source (the names the location
    /// service's own position record uses for its sources).
    std::optional<QString> source;

    friend bool operator==(const TraceFix &, const TraceFix &) = default;
};

class FixTrace
{
public:
    static constexpr double defaultAccuracyM = 5.0;

    /// Vertical order of each level id named in a "header" line's "levels" (campus walk
    /// traces carry one); empty when there is none.
    static QHash<QString, int> verticalOrders(const QByteArray &ndjson);

    /// Parses a trace; on failure returns nothing and sets `error` ("line 3: …").
    static std::optional<QList<TraceFix>> parse(const QByteArray &ndjson, QString *error = nullptr);

    /// The fixes moved by Gaussian noise of `sigmaM` metres on each axis (east, north), drawn
    /// from `seed`; the same seed gives the same walk on every machine. σ 0 changes nothing.
    static QList<TraceFix> withNoise(QList<TraceFix> fixes, double sigmaM, quint64 seed);
};

} // namespace qvn
