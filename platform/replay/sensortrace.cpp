// SPDX-License-Identifier: MIT
#include "platform/replay/sensortrace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace qvn {

namespace {

std::optional<SensorTrace::Beacon> beaconFrom(const QJsonObject &reading)
{
    const QStringList parts = reading.value(QStringLiteral("key")).toString().split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    if (!okMajor || !okMinor || major < 0 || major > 65535 || minor < 0 || minor > 65535)
        return std::nullopt;
    const double rssi = reading.value(QStringLiteral("rssi")).toDouble(0);
    return SensorTrace::Beacon { major, minor, int(std::lround(rssi)) };
}

} // namespace

bool SensorTrace::has(Record::Kind kind) const
{
    return std::any_of(records.begin(), records.end(), [kind](const Record &r) { return r.kind == kind; });
}

std::optional<SensorTrace> SensorTrace::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<SensorTrace> SensorTrace::parse(const QByteArray &ndjson, QString *error)
{
    using Kind = Record::Kind;
    SensorTrace trace;
    int lineNumber = 0;
    for (const QByteArray &line : ndjson.split('\n')) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        const QJsonObject o = doc.object();
        const auto fail = [&](const char *why) {
            if (error)
                *error = QStringLiteral("trace line %1: %2").arg(lineNumber).arg(QLatin1String(why));
            return std::nullopt;
        };
        if (!doc.isObject())
            return fail("not a JSON object");
        const QString type = o.value(QStringLiteral("type")).toString();
        if (type == u"header") {
            trace.building = o.value(QStringLiteral("building")).toString();
            trace.originLon
                = o.value(QStringLiteral("origin")).toObject().value(QStringLiteral("lon")).toDouble();
            trace.originLat
                = o.value(QStringLiteral("origin")).toObject().value(QStringLiteral("lat")).toDouble();
            trace.t0 = o.value(QStringLiteral("t0")).toDouble();
            continue;
        }
        static const QHash<QString, Kind> kinds { { QStringLiteral("beacons"), Kind::Beacons },
            { QStringLiteral("motion"), Kind::Motion }, { QStringLiteral("altimeter"), Kind::Altimeter },
            { QStringLiteral("heading"), Kind::Heading }, { QStringLiteral("gps"), Kind::Gps },
            { QStringLiteral("pedometer"), Kind::Pedometer } };
        if (!kinds.contains(type))
            continue;
        if (!o.value(QStringLiteral("t")).isDouble())
            return fail("record without a time");
        Record r;
        r.kind = kinds.value(type);
        r.t = o.value(QStringLiteral("t")).toDouble();
        switch (r.kind) {
        case Kind::Beacons:
            for (const QJsonValue &v : o.value(QStringLiteral("readings")).toArray())
                if (const auto b = beaconFrom(v.toObject()))
                    r.beacons.append(*b);
            break;
        case Kind::Motion:
            r.value = o.value(QStringLiteral("a")).toDouble();
            break;
        case Kind::Altimeter:
            r.value = o.value(QStringLiteral("relAltM")).toDouble();
            break;
        case Kind::Heading:
            r.value = o.value(QStringLiteral("deg")).toDouble();
            r.accuracy = o.value(QStringLiteral("accuracy")).toDouble(-1);
            break;
        case Kind::Gps:
            r.lat = o.value(QStringLiteral("lat")).toDouble();
            r.lon = o.value(QStringLiteral("lon")).toDouble();
            r.accuracy = o.value(QStringLiteral("accuracy")).toDouble(-1);
            break;
        case Kind::Pedometer:
            r.steps = o.value(QStringLiteral("steps")).toInteger();
            if (o.value(QStringLiteral("distanceM")).isDouble())
                r.distanceM = o.value(QStringLiteral("distanceM")).toDouble();
            break;
        }
        trace.records.append(std::move(r));
    }
    std::stable_sort(trace.records.begin(), trace.records.end(),
        [](const Record &a, const Record &b) { return a.t < b.t; });
    if (trace.t0 == 0 && !trace.records.isEmpty())
        trace.t0 = trace.records.first().t;
    return trace;
}

} // namespace qvn
