// SPDX-License-Identifier: MIT
#include "platform/replay/sensortrace.h"

#include "platform/tracerecords/tracebeaconwindow.h"
#include "platform/tracerecords/traceheader.h"
#include "platform/tracerecords/tracereader.h"
#include "platform/tracerecords/tracesensorrecord.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Turns NDJSON trace text into one time-sorted list of records that a SensorReplay can play.
// Reading a file loads its bytes and hands them to the parser, which takes one line at a time: a
// header fills the trace's own fields, beacon windows and sensor records are appended. One bad
// line or untimed record rejects the whole trace, so a caller never gets part of one.
bool SensorTrace::has(Record::Kind kind) const
{
    return std::any_of(records.begin(), records.end(), [kind](const Record &r) { return r.kind == kind; });
}

std::optional<SensorTrace> SensorTrace::read(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = TraceReader::readFile(path, error);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes, error);
}

std::optional<SensorTrace> SensorTrace::parse(const QByteArray &ndjson, QString *error)
{
    using Kind = Record::Kind;
    SensorTrace trace;
    TraceReader reader(ndjson);
    const auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("trace ") + why;
        return std::nullopt;
    };
    while (reader.next()) {
        const QString type = reader.type();
        // A header is not a record; if several appear, the last one wins.
        if (type == u"header") {
            const TraceHeader header = TraceHeader::from(reader.record());
            trace.building = header.building;
            trace.originLon = header.originLon.value_or(0);
            trace.originLat = header.originLat.value_or(0);
            trace.t0 = header.t0;
            continue;
        }
        Record r;
        if (type == u"beacons") {
            const TraceBeaconWindow window = TraceBeaconWindow::from(reader.record());
            if (!window.t)
                return fail(reader.lineError(QStringLiteral("record without a time")));
            r.kind = Kind::Beacons;
            r.t = *window.t;
            // A window without readings is still kept: it replays as an empty batch, which tells
            // receivers that no beacon was heard.
            for (const TraceBeaconWindow::Reading &reading :
                window.readings.value_or(QList<TraceBeaconWindow::Reading>()))
                if (const auto key = reading.majorMinor())
                    r.beacons.append({ key->first, key->second, int(std::lround(reading.rssi.value_or(0))) });
            trace.records.append(std::move(r));
            continue;
        }
        const std::optional<TraceSensorRecord> sensor = TraceSensorRecord::from(type, reader.record());
        // Tested before the time, so an unknown type without a time does not reject the trace.
        if (!sensor)
            continue; // a record type this replay does not play
        if (!sensor->t)
            return fail(reader.lineError(QStringLiteral("record without a time")));
        r.t = *sensor->t;
        switch (sensor->kind) {
        case TraceSensorRecord::Kind::Motion:
            r.kind = Kind::Motion;
            r.value = sensor->a.value_or(0);
            break;
        case TraceSensorRecord::Kind::Altimeter:
            r.kind = Kind::Altimeter;
            r.value = sensor->relAltM.value_or(0);
            break;
        case TraceSensorRecord::Kind::Heading:
            r.kind = Kind::Heading;
            r.value = sensor->deg.value_or(0);
            // -1 marks an accuracy that the trace does not give, as 0 would read as a perfect one.
            r.accuracy = sensor->accuracy.value_or(-1);
            break;
        case TraceSensorRecord::Kind::Gps:
            r.kind = Kind::Gps;
            r.lat = sensor->lat.value_or(0);
            r.lon = sensor->lon.value_or(0);
            r.accuracy = sensor->accuracy.value_or(-1);
            break;
        case TraceSensorRecord::Kind::Pedometer:
            r.kind = Kind::Pedometer;
            r.steps = sensor->steps.value_or(0);
            r.distanceM = sensor->distanceM;
            break;
        }
        trace.records.append(std::move(r));
    }
    // The loop also ends when the reader fails, so without this check a broken trace would pass as
    // a shorter one.
    if (reader.failed())
        return fail(reader.error());
    // SensorReplay finds its start by binary search and takes the last record as the trace's end,
    // so both need this order. Records with equal times, such as beacons and altimeter at 1001,
    // stay in file order.
    std::stable_sort(trace.records.begin(), trace.records.end(),
        [](const Record &a, const Record &b) { return a.t < b.t; });
    // A t0 of 0 counts as not given. This must follow the sort, so that the first record is the
    // earliest: with records from 1000.04 on, t0 becomes 1000.04, and the replay's boot time is
    // derived from it.
    if (trace.t0 == 0 && !trace.records.isEmpty())
        trace.t0 = trace.records.first().t;
    return trace;
}

} // namespace qvn
