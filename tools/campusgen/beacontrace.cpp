// SPDX-License-Identifier: MIT
#include "tools/campusgen/beacontrace.h"

#include "platform/tracerecords/tracebeaconwindow.h"
#include "platform/tracerecords/traceheader.h"
#include "platform/tracerecords/tracereader.h"
#include "tools/campusgen/ndjsonline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvn::campus {

// Writes the header first, as fromNdjson requires, then the windows in list order. Nothing is
// sorted or checked here: the caller supplies readings strongest first and times already rounded.
QByteArray BeaconTrace::toNdjson() const
{
    QJsonArray levels;
    for (const Level &l : header.levels)
        levels.append(QJsonObject { { "id", l.id }, { "index", l.index },
            { "verticalOrder", l.verticalOrder }, { "elevationM", l.elevationM } });
    // The format name must stay equal to the one fromNdjson tests. The version is written as
    // stored, while the reader accepts only 1.
    QByteArray out = ndjsonLine(QJsonObject { { "type", "header" }, { "format", "qvn-trace" },
        { "version", header.version }, { "campus", header.campus }, { "building", header.building },
        { "origin", QJsonObject { { "lon", header.originLon }, { "lat", header.originLat } } },
        { "t0", header.t0 }, { "seed", QJsonValue(qint64(header.seed)) }, { "levels", levels } });
    for (const Window &w : windows) {
        QJsonArray readings;
        for (const Reading &r : w.readings)
            readings.append(QJsonObject { { "key", r.key }, { "rssi", r.rssi } });
        QJsonObject record { { "type", "beacons" }, { "t", w.t }, { "readings", readings } };
        // The member is left out altogether rather than written empty, because with
        // TruthRule::Optional its mere presence tells the reader that a truth follows.
        if (w.hasTruth)
            record.insert(QStringLiteral("truth"),
                QJsonObject { { "x", w.truth.x }, { "y", w.truth.y }, { "lon", w.truth.lon },
                    { "lat", w.truth.lat }, { "levelId", w.truth.levelId }, { "room", w.truth.room } });
        out += ndjsonLine(record);
    }
    return out;
}

// Reads record by record in one pass: the first must be the header, after which only "beacons"
// records add windows. The first bad record ends the reading, so a caller gets a whole trace or
// nothing.
std::optional<BeaconTrace> BeaconTrace::fromNdjson(
    const QByteArray &text, QString *error, TruthRule truthRule)
{
    TraceReader reader(text);
    // Returns nullopt so that each check can report and leave in one statement. The reader adds
    // the line it has reached, so fail must be called before moving on.
    const auto fail = [&reader, error](const QString &why) {
        if (error)
            *error = reader.lineError(why);
        return std::nullopt;
    };
    BeaconTrace trace;
    bool haveHeader = false;
    while (reader.next()) {
        const QString type = reader.type();
        if (!haveHeader) {
            const TraceHeader h = TraceHeader::from(reader.record());
            if (type != QLatin1String("header") || h.format != QLatin1String("qvn-trace"))
                return fail(QStringLiteral("the first record must be a qvn-trace header"));
            trace.header.version = h.version;
            if (trace.header.version != 1)
                return fail(QStringLiteral("unknown trace version %1").arg(trace.header.version));
            trace.header.campus = h.campus;
            trace.header.building = h.building;
            // Without an origin the x and y of the truths could not be placed on the map, so it is
            // mandatory. A level without id or verticalOrder is still accepted, with an empty id
            // or 0.
            if (!h.originLon || !h.originLat)
                return fail(QStringLiteral("header without origin"));
            trace.header.originLon = *h.originLon;
            trace.header.originLat = *h.originLat;
            trace.header.t0 = h.t0;
            trace.header.seed = h.seed;
            for (const TraceHeader::Level &l : h.levels)
                trace.header.levels.append(
                    { l.id.value_or(QString()), l.index, l.verticalOrder.value_or(0), l.elevationM });
            haveHeader = true;
            continue;
        }
        // A second header is passed over here as well, and the first stays in force.
        if (type != QLatin1String("beacons"))
            continue; // a later sensor type
        const TraceBeaconWindow record = TraceBeaconWindow::from(reader.record());
        // Under Required this is true even when the member is absent, so the next test refuses the
        // record. Under Optional a record without truth passes, but one with a partial truth still
        // fails.
        const bool hasTruth
            = truthRule == TruthRule::Required || reader.record().contains(QLatin1String("truth"));
        if (!record.t || !record.readings
            || (hasTruth && (!record.truth.x || !record.truth.y || !record.truth.levelId)))
            return fail(QStringLiteral("beacons record without t, readings or truth"));
        Window w;
        w.t = *record.t;
        for (const TraceBeaconWindow::Reading &r : *record.readings) {
            // One incomplete reading rejects the whole trace; it is not dropped quietly.
            if (!r.key || !r.rssi)
                return fail(QStringLiteral("reading without key or rssi"));
            w.readings.append({ *r.key, *r.rssi });
        }
        w.hasTruth = hasTruth;
        // Only x, y and levelId were required above; a missing lon or lat becomes 0.
        if (hasTruth)
            w.truth = { *record.truth.x, *record.truth.y, record.truth.lon.value_or(0),
                record.truth.lat.value_or(0), *record.truth.levelId, record.truth.room };
        trace.windows.append(w);
    }
    // next() also returns false on a broken line, so this must come before the header test.
    // Otherwise a broken first line would be reported as an empty trace.
    if (reader.failed())
        return fail(QStringLiteral("not a JSON object"));
    if (!haveHeader)
        return fail(QStringLiteral("empty trace"));
    return trace;
}

// Always applies TruthRule::Required, the default of fromNdjson. For a recorded walk without
// truth, call fromNdjson with Optional on the file's bytes instead.
std::optional<BeaconTrace> BeaconTrace::load(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = TraceReader::readFile(path, error);
    if (!bytes)
        return std::nullopt;
    return fromNdjson(*bytes, error);
}

} // namespace qvn::campus
