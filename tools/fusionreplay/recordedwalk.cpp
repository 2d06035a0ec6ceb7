// SPDX-License-Identifier: MIT
#include "tools/fusionreplay/recordedwalk.h"

#include "positioning/gzip.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Turns the recorder's accelerations, given in g, into m/s²: 0.1 g becomes 0.981.
constexpr double kGravity = 9.81;

using Sensor = campus::ScenarioTrace::Sensor;

/// The first `count` columns of a row as numbers; nothing when the row is shorter or one of
/// them is no number.
std::optional<std::vector<double>> numbers(const QJsonValue &row, int count)
{
    // toArray() gives an empty array for a value that is no array. Columns after `count` are not
    // looked at, so a row may be longer and even end in null; within `count`, a null, string or
    // boolean refuses the row.
    const QJsonArray a = row.toArray();
    if (!row.isArray() || a.size() < count)
        return std::nullopt;
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        if (!a[i].isDouble())
            return std::nullopt;
        out.push_back(a[i].toDouble());
    }
    return out;
}

} // namespace

// Decodes the chunks one by one into a single trace and sorts it by time at the end. The first bad
// chunk, row or scan ends the whole reading, so no partly read walk is returned.
std::optional<campus::ScenarioTrace> RecordedWalk::fromChunks(
    const QList<QByteArray> &chunks, const QStringList &names, QString *error)
{
    campus::ScenarioTrace trace;
    for (qsizetype c = 0; c < chunks.size(); ++c) {
        // Falls back to the position when no name was given: the first chunk is then "chunk 0".
        const QString name = names.value(c, QStringLiteral("chunk %1").arg(c));
        const auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, why);
            return std::nullopt;
        };
        const std::optional<QByteArray> text = Gzip::decompress(chunks[c]);
        if (!text)
            return fail(QStringLiteral("not a gzip member"));
        const QJsonDocument doc = QJsonDocument::fromJson(*text);
        if (!doc.isObject())
            return fail(QStringLiteral("not a JSON object"));
        const QJsonObject chunk = doc.object();
        // Each stream: the columns it needs and what a row becomes.
        struct Stream
        {
            const char *key;
            int columns;
        };
        for (const Stream &s : { Stream { "motion", 11 }, Stream { "altimeter", 2 }, Stream { "headings", 4 },
                 Stream { "locations", 4 } }) {
            // A missing stream reads as an empty array and adds nothing, so a chunk need not hold
            // all four.
            const QJsonArray rows = chunk.value(QLatin1String(s.key)).toArray();
            for (qsizetype r = 0; r < rows.size(); ++r) {
                const auto v = numbers(rows[r], s.columns);
                if (!v)
                    return fail(
                        QStringLiteral("%1 row %2 lacks its numbers").arg(QLatin1String(s.key)).arg(r));
                Sensor sensor;
                sensor.t = (*v)[0];
                // The string_view makes this compare characters; comparing two plain pointers
                // would test addresses.
                if (s.key == std::string_view("motion")) {
                    // Length of the gravity vector. A row whose gravity is nearly zero gives no
                    // direction for up and would be divided by almost nothing, so it is skipped
                    // without an error.
                    const double g = std::hypot((*v)[8], (*v)[9], (*v)[10]);
                    if (!(g > 0.1))
                        continue;
                    sensor.kind = Sensor::Kind::Motion;
                    // Projects the user acceleration on gravity and flips the sign, since gravity
                    // points down. Phone lying flat: gravity (0, 0, -1), user (0, 0, 0.1) gives
                    // -9.81 × (0.1 × -1) / 1 = +0.981, upwards.
                    sensor.a = -kGravity * ((*v)[5] * (*v)[8] + (*v)[6] * (*v)[9] + (*v)[7] * (*v)[10]) / g;
                } else if (s.key == std::string_view("altimeter")) {
                    sensor.kind = Sensor::Kind::Altimeter;
                    sensor.relAltM = (*v)[1];
                } else if (s.key == std::string_view("headings")) {
                    sensor.kind = Sensor::Kind::Heading;
                    // A negative true heading marks it as invalid, and the magnetic one is used:
                    // magnetic 12, true -1 gives 12.
                    sensor.deg = (*v)[2] >= 0 ? (*v)[2] : (*v)[1];
                    sensor.accuracy = (*v)[3];
                } else {
                    sensor.kind = Sensor::Kind::Gps;
                    sensor.lat = (*v)[1];
                    sensor.lon = (*v)[2];
                    sensor.accuracy = (*v)[3];
                }
                trace.sensors.append(sensor);
            }
        }
        const QJsonArray scans = chunk.value(QLatin1String("beacon_scans")).toArray();
        for (qsizetype r = 0; r < scans.size(); ++r) {
            const QJsonObject scan = scans[r].toObject();
            const QJsonValue t = scan.value(QLatin1String("t"));
            // Also catches an entry that is no object, since that reads as an empty object without
            // "t".
            if (!t.isDouble())
                return fail(QStringLiteral("beacon_scans record %1 without a time").arg(r));
            campus::BeaconTrace::Window w;
            w.t = t.toDouble();
            w.hasTruth = false;
            const QJsonArray rows = scan.value(QLatin1String("b")).toArray();
            for (qsizetype b = 0; b < rows.size(); ++b) {
                const auto v = numbers(rows[b], 3);
                if (!v)
                    return fail(
                        QStringLiteral("beacon_scans record %1 row %2 lacks its numbers").arg(r).arg(b));
                // Rebuilds the key from whole numbers: columns 101 and 3 give "101:3", the form
                // the traces use.
                w.readings.append(
                    { QStringLiteral("%1:%2").arg(qint64((*v)[0])).arg(qint64((*v)[1])), (*v)[2] });
            }
            trace.beacons.windows.append(w);
            // Keeps one entry per window. All are empty, so sorting the windows below cannot
            // mismatch them.
            trace.activities.append(QString());
        }
    }
    // Stable, so records with equal times keep the order in which they were read.
    std::stable_sort(trace.sensors.begin(), trace.sensors.end(),
        [](const Sensor &a, const Sensor &b) { return a.t < b.t; });
    std::stable_sort(trace.beacons.windows.begin(), trace.beacons.windows.end(),
        [](const auto &a, const auto &b) { return a.t < b.t; });
    if (!trace.beacons.windows.isEmpty())
        trace.beacons.header.t0 = trace.beacons.windows.first().t;
    trace.scenario = QStringLiteral("recorded");
    return trace;
}

std::optional<campus::ScenarioTrace> RecordedWalk::load(const QString &dir, QString *error)
{
    const QDir folder(dir);
    // The zero-padded numbers make name order the recording order. As fromChunks() sorts by time,
    // this order decides only ties and which bad chunk is named first.
    const QStringList names
        = folder.entryList({ QStringLiteral("chunk-*.json.gz") }, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: no chunk-*.json.gz files").arg(dir);
        return std::nullopt;
    }
    QList<QByteArray> chunks;
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: cannot read").arg(file.fileName());
            return std::nullopt;
        }
        // All files are read before any is decoded, so an unreadable file is reported ahead of a
        // damaged one.
        chunks.append(file.readAll());
    }
    return fromChunks(chunks, names, error);
}

} // namespace qvn
