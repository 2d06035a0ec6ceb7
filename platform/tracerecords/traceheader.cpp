// SPDX-License-Identifier: MIT
#include "platform/tracerecords/traceheader.h"

#include <QJsonArray>

namespace qvn {

namespace {

std::optional<double> number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

TraceHeader TraceHeader::from(const QJsonObject &o)
{
    TraceHeader h;
    h.format = text(o, "format");
    h.version = o.value(QLatin1String("version")).toInt();
    h.campus = text(o, "campus");
    h.building = text(o, "building");
    const QJsonObject origin = o.value(QLatin1String("origin")).toObject();
    h.originLon = number(origin, "lon");
    h.originLat = number(origin, "lat");
    h.t0 = o.value(QLatin1String("t0")).toDouble();
    h.seed = quint64(o.value(QLatin1String("seed")).toInteger());
    for (const QJsonValue &v : o.value(QLatin1String("levels")).toArray()) {
        const QJsonObject l = v.toObject();
        Level level;
        if (l.value(QLatin1String("id")).isString())
            level.id = text(l, "id");
        level.index = l.value(QLatin1String("index")).toInt();
        if (l.value(QLatin1String("verticalOrder")).isDouble())
            level.verticalOrder = l.value(QLatin1String("verticalOrder")).toInt();
        level.elevationM = l.value(QLatin1String("elevationM")).toDouble();
        h.levels.append(level);
    }
    h.scenario = text(o, "scenario");
    h.description = text(o, "description");
    h.movedBeacon = text(o, "movedBeacon");
    for (const QJsonValue &v : o.value(QLatin1String("lifts")).toArray()) {
        const QJsonObject l = v.toObject();
        h.lifts.append({ text(l, "levelId"), l.value(QLatin1String("lon")).toDouble(),
            l.value(QLatin1String("lat")).toDouble(), l.value(QLatin1String("areaM2")).toDouble() });
    }
    return h;
}

} // namespace qvn
