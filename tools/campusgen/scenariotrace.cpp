// SPDX-License-Identifier: MIT
#include "tools/campusgen/scenariotrace.h"

#include "platform/tracerecords/tracebeaconwindow.h"
#include "platform/tracerecords/traceheader.h"
#include "platform/tracerecords/tracereader.h"
#include "platform/tracerecords/tracesensorrecord.h"
#include "tools/campusgen/ndjsonline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvn::campus {

namespace {

// Turns a scenario trace into newline-delimited JSON and back. Writing takes the header and window
// lines that BeaconTrace produces, adds the scenario's own members to them and merges the sensor
// records in by time. Reading goes over the text twice: BeaconTrace::fromNdjson checks it and
// yields the beacon part, then a TraceReader pass collects the header extras, the activities and
// the sensors. Loading from a path reads the bytes and hands them to the same parser.
QJsonObject sensorObject(const ScenarioTrace::Sensor &s)
{
    using Kind = ScenarioTrace::Sensor::Kind;
    switch (s.kind) {
    case Kind::Motion:
        return { { "type", "motion" }, { "t", s.t }, { "a", s.a } };
    case Kind::Altimeter:
        return { { "type", "altimeter" }, { "t", s.t }, { "relAltM", s.relAltM } };
    case Kind::Heading:
        return { { "type", "heading" }, { "t", s.t }, { "deg", s.deg }, { "accuracy", s.accuracy } };
    case Kind::Gps:
        return { { "type", "gps" }, { "t", s.t }, { "lat", s.lat }, { "lon", s.lon },
            { "accuracy", s.accuracy } };
    }
    // Reached only when kind holds a value outside the enum. With no default in the switch, a
    // compiler can warn about a Kind that has no case.
    return {};
}

// The scenario's kind of a sensor record; nothing for those it does not carry (pedometer).
std::optional<ScenarioTrace::Sensor::Kind> scenarioKind(TraceSensorRecord::Kind kind)
{
    using Kind = ScenarioTrace::Sensor::Kind;
    switch (kind) {
    case TraceSensorRecord::Kind::Motion:
        return Kind::Motion;
    case TraceSensorRecord::Kind::Altimeter:
        return Kind::Altimeter;
    case TraceSensorRecord::Kind::Heading:
        return Kind::Heading;
    case TraceSensorRecord::Kind::Gps:
        return Kind::Gps;
    case TraceSensorRecord::Kind::Pedometer:
        break;
    }
    return std::nullopt;
}

} // namespace

QByteArray ScenarioTrace::toNdjson() const
{
    const QList<QByteArray> lines = beacons.toNdjson().split('\n');
    QJsonObject header = QJsonDocument::fromJson(lines.value(0)).object();
    QJsonArray liftArray;
    for (const LiftFootprint &l : lifts)
        liftArray.append(QJsonObject {
            { "levelId", l.levelId }, { "lon", l.lon }, { "lat", l.lat }, { "areaM2", l.areaM2 } });
    header.insert(QStringLiteral("scenario"), scenario);
    header.insert(QStringLiteral("description"), description);
    header.insert(QStringLiteral("movedBeacon"), movedBeacon);
    header.insert(QStringLiteral("lifts"), liftArray);
    QByteArray out = ndjsonLine(header);

    // Merge sensors and windows by time; sensors first at equal times.
    qsizetype s = 0;
    // Both lists must already be in time order, as nothing is sorted here. With sensors at 0.5,
    // 1.0 and 1.2 and a window at 1.0, the first two sensors go out, then the window, and 1.2
    // waits for the next window or the loop at the end.
    for (qsizetype w = 0; w < beacons.windows.size(); ++w) {
        while (s < sensors.size() && sensors[s].t <= beacons.windows[w].t)
            out += ndjsonLine(sensorObject(sensors[s++]));
        QJsonObject record = QJsonDocument::fromJson(lines.value(w + 1)).object();
        // value() gives an empty activity when the list is shorter than the windows, where
        // operator[] would be out of range.
        record.insert(QStringLiteral("activity"), activities.value(w));
        out += ndjsonLine(record);
    }
    // Sensors later than the last window, or all of them when there are no windows.
    while (s < sensors.size())
        out += ndjsonLine(sensorObject(sensors[s++]));
    return out;
}

std::optional<ScenarioTrace> ScenarioTrace::fromNdjson(
    const QByteArray &text, QString *error, BeaconTrace::TruthRule truth)
{
    ScenarioTrace trace;
    const auto beacons = BeaconTrace::fromNdjson(text, error, truth);
    if (!beacons)
        return std::nullopt;
    trace.beacons = *beacons;
    // Every line is a JSON object: the beacon reader has checked.
    TraceReader reader(text);
    while (reader.next()) {
        const QString type = reader.type();
        if (type == QLatin1String("header")) {
            const TraceHeader h = TraceHeader::from(reader.record());
            trace.scenario = h.scenario;
            trace.description = h.description;
            trace.movedBeacon = h.movedBeacon;
            for (const TraceHeader::Lift &l : h.lifts)
                trace.lifts.append({ l.levelId, l.lon, l.lat, l.areaM2 });
            continue;
        }
        if (type == QLatin1String("beacons")) {
            // One entry per "beacons" record in file order; toNdjson pairs activity and window by
            // this index.
            trace.activities.append(TraceBeaconWindow::from(reader.record()).activity);
            continue;
        }
        const std::optional<TraceSensorRecord> record = TraceSensorRecord::from(type, reader.record());
        // Empty both for a type that TraceSensorRecord does not know and for a pedometer record;
        // either is skipped without an error.
        const std::optional<Sensor::Kind> kind = record ? scenarioKind(record->kind) : std::nullopt;
        if (!kind)
            continue; // a record type of a later version
        // Comes after the kind check, so a skipped record cannot fail the read. One incomplete
        // record rejects the whole trace.
        if (const QString missing = record->missingMember(); !missing.isEmpty()) {
            if (error)
                *error = reader.lineError(
                    QStringLiteral("%1 record without a number \"%2\"").arg(type, missing));
            return std::nullopt;
        }
        Sensor s;
        s.kind = *kind;
        // Read without a fallback, so it relies on the missing-member check above.
        s.t = *record->t;
        // Members the record does not carry become 0, the default in Sensor, so a trace whose
        // unused members were left alone compares equal after a round trip.
        s.a = record->a.value_or(0);
        s.relAltM = record->relAltM.value_or(0);
        s.deg = record->deg.value_or(0);
        s.accuracy = record->accuracy.value_or(0);
        s.lat = record->lat.value_or(0);
        s.lon = record->lon.value_or(0);
        // Kept in file order; the time order that toNdjson needs has to come from the file.
        trace.sensors.append(s);
    }
    return trace;
}

std::optional<ScenarioTrace> ScenarioTrace::load(
    const QString &path, QString *error, BeaconTrace::TruthRule truth)
{
    const std::optional<QByteArray> bytes = TraceReader::readFile(path, error);
    if (!bytes)
        return std::nullopt;
    return fromNdjson(*bytes, error, truth);
}

} // namespace qvn::campus
