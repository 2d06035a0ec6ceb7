// SPDX-License-Identifier: MIT
#include "tools/campusgen/scenariotrace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvn::campus {

namespace {

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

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
    return {};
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
    QByteArray out = line(header);

    // Merge sensors and windows by time; sensors first at equal times.
    qsizetype s = 0;
    for (qsizetype w = 0; w < beacons.windows.size(); ++w) {
        while (s < sensors.size() && sensors[s].t <= beacons.windows[w].t)
            out += line(sensorObject(sensors[s++]));
        QJsonObject record = QJsonDocument::fromJson(lines.value(w + 1)).object();
        record.insert(QStringLiteral("activity"), activities.value(w));
        out += line(record);
    }
    while (s < sensors.size())
        out += line(sensorObject(sensors[s++]));
    return out;
}

std::optional<ScenarioTrace> ScenarioTrace::fromNdjson(const QByteArray &text, QString *error)
{
    ScenarioTrace trace;
    const auto beacons = BeaconTrace::fromNdjson(text, error);
    if (!beacons)
        return std::nullopt;
    trace.beacons = *beacons;
    const QList<QByteArray> lines = text.split('\n');
    int lineNo = 0;
    for (const QByteArray &raw : lines) {
        ++lineNo;
        if (raw.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(raw).object();
        const QString type = o.value(QLatin1String("type")).toString();
        if (type == QLatin1String("header")) {
            trace.scenario = o.value(QLatin1String("scenario")).toString();
            trace.description = o.value(QLatin1String("description")).toString();
            trace.movedBeacon = o.value(QLatin1String("movedBeacon")).toString();
            for (const QJsonValue &v : o.value(QLatin1String("lifts")).toArray()) {
                const QJsonObject l = v.toObject();
                trace.lifts.append({ l.value(QLatin1String("levelId")).toString(),
                    l.value(QLatin1String("lon")).toDouble(), l.value(QLatin1String("lat")).toDouble(),
                    l.value(QLatin1String("areaM2")).toDouble() });
            }
            continue;
        }
        if (type == QLatin1String("beacons")) {
            trace.activities.append(o.value(QLatin1String("activity")).toString());
            continue;
        }
        Sensor s;
        QStringList need;
        if (type == QLatin1String("motion")) {
            s.kind = Sensor::Kind::Motion;
            need = { "t", "a" };
        } else if (type == QLatin1String("altimeter")) {
            s.kind = Sensor::Kind::Altimeter;
            need = { "t", "relAltM" };
        } else if (type == QLatin1String("heading")) {
            s.kind = Sensor::Kind::Heading;
            need = { "t", "deg", "accuracy" };
        } else if (type == QLatin1String("gps")) {
            s.kind = Sensor::Kind::Gps;
            need = { "t", "lat", "lon", "accuracy" };
        } else {
            continue; // a record type of a later version
        }
        for (const QString &key : need) {
            if (!o.value(key).isDouble()) {
                if (error)
                    *error = QStringLiteral("line %1: %2 record without a number \"%3\"")
                                 .arg(lineNo)
                                 .arg(type, key);
                return std::nullopt;
            }
        }
        s.t = o.value(QLatin1String("t")).toDouble();
        s.a = o.value(QLatin1String("a")).toDouble();
        s.relAltM = o.value(QLatin1String("relAltM")).toDouble();
        s.deg = o.value(QLatin1String("deg")).toDouble();
        s.accuracy = o.value(QLatin1String("accuracy")).toDouble();
        s.lat = o.value(QLatin1String("lat")).toDouble();
        s.lon = o.value(QLatin1String("lon")).toDouble();
        trace.sensors.append(s);
    }
    return trace;
}

std::optional<ScenarioTrace> ScenarioTrace::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(path);
        return std::nullopt;
    }
    return fromNdjson(file.readAll(), error);
}

} // namespace qvn::campus
