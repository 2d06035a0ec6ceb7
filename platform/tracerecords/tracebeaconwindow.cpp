// SPDX-License-Identifier: MIT
#include "platform/tracerecords/tracebeaconwindow.h"

#include "platform/tracerecords/tracejsonvalues.h"

#include <QJsonArray>

namespace qvn {

std::optional<std::pair<int, int>> TraceBeaconWindow::Reading::majorMinor() const
{
    if (!key)
        return std::nullopt;
    const QStringList parts = key->split(u':');
    // Exactly one colon is required: "101" gives one part and "1:2:3" gives three, and both are
    // refused.
    if (parts.size() != 2)
        return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    // toInt returns 0 on failure, so only the flags tell "x:3" from a genuine "0:3".
    if (!okMajor || !okMinor || major < 0 || major > 65535 || minor < 0 || minor > 65535)
        return std::nullopt;
    return std::pair(major, minor);
}

TraceBeaconWindow TraceBeaconWindow::from(const QJsonObject &o)
{
    TraceBeaconWindow w;
    w.t = traceNumber(o, "t");
    const QJsonValue readings = o.value(QLatin1String("readings"));
    if (readings.isArray()) {
        // Created before the loop, so that an empty array gives a present, empty list instead of
        // an absent one.
        w.readings.emplace();
        for (const QJsonValue &v : readings.toArray()) {
            // An entry that is not an object becomes an empty one and is still appended, with key
            // and rssi absent, which keeps count and order.
            const QJsonObject r = v.toObject();
            w.readings->append({ traceText(r, "key"), traceNumber(r, "rssi") });
        }
    }
    // Without a "truth" object this is empty, and every read below finds nothing.
    const QJsonObject truth = o.value(QLatin1String("truth")).toObject();
    w.truth.x = traceNumber(truth, "x");
    w.truth.y = traceNumber(truth, "y");
    w.truth.lon = traceNumber(truth, "lon");
    w.truth.lat = traceNumber(truth, "lat");
    w.truth.levelId = traceText(truth, "levelId");
    w.truth.room = truth.value(QLatin1String("room")).toString();
    w.activity = o.value(QLatin1String("activity")).toString();
    return w;
}

} // namespace qvn
