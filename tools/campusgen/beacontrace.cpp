// SPDX-License-Identifier: MIT
#include "tools/campusgen/beacontrace.h"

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

bool isNumber(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).isDouble();
}

} // namespace

QByteArray BeaconTrace::toNdjson() const
{
    QJsonArray levels;
    for (const Level &l : header.levels)
        levels.append(QJsonObject { { "id", l.id }, { "index", l.index },
            { "verticalOrder", l.verticalOrder }, { "elevationM", l.elevationM } });
    QByteArray out = line(QJsonObject { { "type", "header" }, { "format", "qvn-trace" },
        { "version", header.version }, { "campus", header.campus }, { "building", header.building },
        { "origin", QJsonObject { { "lon", header.originLon }, { "lat", header.originLat } } },
        { "t0", header.t0 }, { "seed", QJsonValue(qint64(header.seed)) }, { "levels", levels } });
    for (const Window &w : windows) {
        QJsonArray readings;
        for (const Reading &r : w.readings)
            readings.append(QJsonObject { { "key", r.key }, { "rssi", r.rssi } });
        const QJsonObject truth { { "x", w.truth.x }, { "y", w.truth.y }, { "lon", w.truth.lon },
            { "lat", w.truth.lat }, { "levelId", w.truth.levelId }, { "room", w.truth.room } };
        out += line(QJsonObject {
            { "type", "beacons" }, { "t", w.t }, { "readings", readings }, { "truth", truth } });
    }
    return out;
}

std::optional<BeaconTrace> BeaconTrace::fromNdjson(const QByteArray &text, QString *error)
{
    const auto fail = [error](int lineNo, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
        return std::nullopt;
    };
    BeaconTrace trace;
    bool haveHeader = false;
    int lineNo = 0;
    for (const QByteArray &raw : text.split('\n')) {
        ++lineNo;
        if (raw.trimmed().isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
        if (!doc.isObject())
            return fail(lineNo,
                parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                             : QStringLiteral("not an object"));
        const QJsonObject o = doc.object();
        const QString type = o.value(QLatin1String("type")).toString();
        if (!haveHeader) {
            if (type != QLatin1String("header")
                || o.value(QLatin1String("format")).toString() != QLatin1String("qvn-trace"))
                return fail(lineNo, QStringLiteral("the first record must be a qvn-trace header"));
            trace.header.version = o.value(QLatin1String("version")).toInt();
            if (trace.header.version != 1)
                return fail(lineNo, QStringLiteral("unknown trace version %1").arg(trace.header.version));
            trace.header.campus = o.value(QLatin1String("campus")).toString();
            trace.header.building = o.value(QLatin1String("building")).toString();
            const QJsonObject origin = o.value(QLatin1String("origin")).toObject();
            if (!isNumber(origin, "lon") || !isNumber(origin, "lat"))
                return fail(lineNo, QStringLiteral("header without origin"));
            trace.header.originLon = origin.value(QLatin1String("lon")).toDouble();
            trace.header.originLat = origin.value(QLatin1String("lat")).toDouble();
            trace.header.t0 = o.value(QLatin1String("t0")).toDouble();
            trace.header.seed = quint64(o.value(QLatin1String("seed")).toInteger());
            for (const QJsonValue &v : o.value(QLatin1String("levels")).toArray()) {
                const QJsonObject l = v.toObject();
                trace.header.levels.append({ l.value(QLatin1String("id")).toString(),
                    l.value(QLatin1String("index")).toInt(), l.value(QLatin1String("verticalOrder")).toInt(),
                    l.value(QLatin1String("elevationM")).toDouble() });
            }
            haveHeader = true;
            continue;
        }
        if (type != QLatin1String("beacons"))
            continue; // a later sensor type
        const QJsonObject truth = o.value(QLatin1String("truth")).toObject();
        if (!isNumber(o, "t") || !o.value(QLatin1String("readings")).isArray() || !isNumber(truth, "x")
            || !isNumber(truth, "y") || !truth.value(QLatin1String("levelId")).isString())
            return fail(lineNo, QStringLiteral("beacons record without t, readings or truth"));
        Window w;
        w.t = o.value(QLatin1String("t")).toDouble();
        for (const QJsonValue &v : o.value(QLatin1String("readings")).toArray()) {
            const QJsonObject r = v.toObject();
            if (!r.value(QLatin1String("key")).isString() || !isNumber(r, "rssi"))
                return fail(lineNo, QStringLiteral("reading without key or rssi"));
            w.readings.append(
                { r.value(QLatin1String("key")).toString(), r.value(QLatin1String("rssi")).toDouble() });
        }
        w.truth = { truth.value(QLatin1String("x")).toDouble(), truth.value(QLatin1String("y")).toDouble(),
            truth.value(QLatin1String("lon")).toDouble(), truth.value(QLatin1String("lat")).toDouble(),
            truth.value(QLatin1String("levelId")).toString(), truth.value(QLatin1String("room")).toString() };
        trace.windows.append(w);
    }
    if (!haveHeader)
        return fail(lineNo, QStringLiteral("empty trace"));
    return trace;
}

std::optional<BeaconTrace> BeaconTrace::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return fromNdjson(file.readAll(), error);
}

} // namespace qvn::campus
