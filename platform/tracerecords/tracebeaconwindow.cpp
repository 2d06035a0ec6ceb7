// SPDX-License-Identifier: MIT
#include "platform/tracerecords/tracebeaconwindow.h"

#include <QJsonArray>

namespace qvn {

namespace {

std::optional<double> number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

std::optional<QString> text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

} // namespace

std::optional<std::pair<int, int>> TraceBeaconWindow::Reading::majorMinor() const
{
    if (!key)
        return std::nullopt;
    const QStringList parts = key->split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    if (!okMajor || !okMinor || major < 0 || major > 65535 || minor < 0 || minor > 65535)
        return std::nullopt;
    return std::pair(major, minor);
}

TraceBeaconWindow TraceBeaconWindow::from(const QJsonObject &o)
{
    TraceBeaconWindow w;
    w.t = number(o, "t");
    const QJsonValue readings = o.value(QLatin1String("readings"));
    if (readings.isArray()) {
        w.readings.emplace();
        for (const QJsonValue &v : readings.toArray()) {
            const QJsonObject r = v.toObject();
            w.readings->append({ text(r, "key"), number(r, "rssi") });
        }
    }
    const QJsonObject truth = o.value(QLatin1String("truth")).toObject();
    w.truth.x = number(truth, "x");
    w.truth.y = number(truth, "y");
    w.truth.lon = number(truth, "lon");
    w.truth.lat = number(truth, "lat");
    w.truth.levelId = text(truth, "levelId");
    w.truth.room = truth.value(QLatin1String("room")).toString();
    w.activity = o.value(QLatin1String("activity")).toString();
    return w;
}

} // namespace qvn
