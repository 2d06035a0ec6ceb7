// SPDX-License-Identifier: MIT
#include "platform/tracerecords/traceheader.h"

#include "platform/tracerecords/tracejsonvalues.h"

#include <QJsonArray>

namespace qvn {

namespace {

QString textOrEmpty(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

TraceHeader TraceHeader::from(const QJsonObject &o)
{
    TraceHeader h;
    h.format = textOrEmpty(o, "format");
    // A fraction such as 1.5 is not rounded; toInt falls back to 0.
    h.version = o.value(QLatin1String("version")).toInt();
    h.campus = textOrEmpty(o, "campus");
    h.building = textOrEmpty(o, "building");
    const QJsonObject origin = o.value(QLatin1String("origin")).toObject();
    h.originLon = traceNumber(origin, "lon");
    h.originLat = traceNumber(origin, "lat");
    h.t0 = o.value(QLatin1String("t0")).toDouble();
    // Read as an integer, since a double would lose digits above 2^53. The cast wraps negative
    // values: -1 becomes 2^64 - 1.
    h.seed = quint64(o.value(QLatin1String("seed")).toInteger());
    for (const QJsonValue &v : o.value(QLatin1String("levels")).toArray()) {
        const QJsonObject l = v.toObject();
        Level level;
        // The type check keeps an id of "" present but empty, while a numeric id stays absent;
        // textOrEmpty alone would merge the two.
        if (l.value(QLatin1String("id")).isString())
            level.id = textOrEmpty(l, "id");
        level.index = l.value(QLatin1String("index")).toInt();
        // For 1.5 the check passes and toInt gives 0, so the order is present as 0, not absent.
        if (l.value(QLatin1String("verticalOrder")).isDouble())
            level.verticalOrder = l.value(QLatin1String("verticalOrder")).toInt();
        level.elevationM = l.value(QLatin1String("elevationM")).toDouble();
        h.levels.append(level);
    }
    h.scenario = textOrEmpty(o, "scenario");
    h.description = textOrEmpty(o, "description");
    h.movedBeacon = textOrEmpty(o, "movedBeacon");
    for (const QJsonValue &v : o.value(QLatin1String("lifts")).toArray()) {
        const QJsonObject l = v.toObject();
        // The values fill Lift by position. Three of them are doubles, so a swapped order would
        // still compile.
        h.lifts.append({ textOrEmpty(l, "levelId"), l.value(QLatin1String("lon")).toDouble(),
            l.value(QLatin1String("lat")).toDouble(), l.value(QLatin1String("areaM2")).toDouble() });
    }
    return h;
}

} // namespace qvn
