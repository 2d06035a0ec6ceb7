// SPDX-License-Identifier: MIT
#include "guidance/fixtrace.h"

#include "core/geo/metresperdegree.h"
#include "platform/tracerecords/tracebeaconwindow.h"
#include "platform/tracerecords/traceheader.h"
#include "platform/tracerecords/tracereader.h"

#include <QJsonObject>
#include <cmath>
#include <numbers>
#include <random>

namespace qvn {

namespace {

// Reads a recorded walk into fixes and can add repeatable noise to them. Parsing and the lookup of
// vertical orders each run their own reader over the same bytes, so neither depends on the other
// having run. Noise is a separate pass over fixes already parsed.
std::optional<QString> levelOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool finiteNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

/// The source names a fix may carry (those of the location service's positions).
bool isSourceName(const QJsonValue &value)
{
    const QString text = value.toString();
    return value.isString() && (text == u"ble" || text == u"fused" || text == u"gps");
}

// Absent counts as not finite, so callers may dereference the value once this holds.
bool finite(const std::optional<double> &value)
{
    return value && std::isfinite(*value);
}

// Standard normal numbers by Box–Muller, independent of the library's distributions.
double gaussian(std::mt19937_64 &engine)
{
    // The shift leaves 53 bits, which a double holds exactly. Adding one half keeps u1 above 0,
    // where the logarithm would be infinite; u2 goes only into the cosine and may be 0.
    const double u1 = (double(engine() >> 11) + 0.5) / 9007199254740992.0;
    const double u2 = double(engine() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

} // namespace

QHash<QString, int> FixTrace::verticalOrders(const QByteArray &ndjson)
{
    QHash<QString, int> orders;
    TraceReader reader(ndjson);
    while (reader.next()) {
        if (reader.type() != QLatin1String("header"))
            continue;
        // Levels lacking an id or an order are left out, and for a repeated id the later entry
        // replaces the earlier one.
        for (const TraceHeader::Level &level : TraceHeader::from(reader.record()).levels)
            if (level.id && level.verticalOrder)
                orders.insert(*level.id, *level.verticalOrder);
        // Only the first header counts; nothing after it is read.
        break;
    }
    return orders;
}

std::optional<QList<TraceFix>> FixTrace::parse(const QByteArray &ndjson, QString *error)
{
    QList<TraceFix> fixes;
    TraceReader reader(ndjson);
    // Returning nullopt lets each check below record the reason with its line and leave parse in
    // one statement.
    const auto fail = [&reader, error](const QString &why) {
        if (error)
            *error = reader.lineError(why);
        return std::nullopt;
    };
    const QString needsPlace = QStringLiteral("a fix needs finite \"t\", \"lon\" and \"lat\"");
    while (reader.next()) {
        const QJsonObject &record = reader.record();
        // A type that is not a string also falls back to "fix".
        const QString type = record.value(QLatin1String("type")).toString(QStringLiteral("fix"));
        if (type == QLatin1String("beacons")) {
            // A campus walk trace: where the phone really was becomes the fix.
            const TraceBeaconWindow window = TraceBeaconWindow::from(record);
            if (!finite(window.t) || !finite(window.truth.lon) || !finite(window.truth.lat))
                return fail(needsPlace);
            // The values follow the field order of TraceFix; the last two, heading and source,
            // stay absent.
            fixes.append({ *window.t, *window.truth.lon, *window.truth.lat, window.truth.levelId,
                defaultAccuracyM, std::nullopt, std::nullopt });
            continue;
        }
        if (type != QLatin1String("fix"))
            continue;
        if (!finiteNumber(record.value(QLatin1String("t")))
            || !finiteNumber(record.value(QLatin1String("lon")))
            || !finiteNumber(record.value(QLatin1String("lat"))))
            return fail(needsPlace);
        TraceFix fix;
        fix.t = record.value(QLatin1String("t")).toDouble();
        fix.lon = record.value(QLatin1String("lon")).toDouble();
        fix.lat = record.value(QLatin1String("lat")).toDouble();
        // The text is kept as written, so "" and "OUT" are still present here; GuideFix is what
        // turns them into an absent level.
        fix.level = levelOf(record.value(QLatin1String("level")));
        const QJsonValue accuracy = record.value(QLatin1String("accuracy"));
        // Absent or null means the default, but a value of the wrong type fails the whole trace.
        if (!accuracy.isUndefined() && !accuracy.isNull() && !finiteNumber(accuracy))
            return fail(QStringLiteral("\"accuracy\" is not a finite number"));
        fix.accuracy = accuracy.toDouble(defaultAccuracyM);
        // Unlike accuracy, an unusable heading is dropped and the fix is kept.
        if (finiteNumber(record.value(QLatin1String("heading"))))
            fix.heading = record.value(QLatin1String("heading")).toDouble();
        const QJsonValue source = record.value(QLatin1String("source"));
        if (!source.isUndefined() && !source.isNull()) {
            if (!isSourceName(source))
                return fail(QStringLiteral("\"source\" is not \"ble\", \"fused\" or \"gps\""));
            fix.source = source.toString();
        }
        fixes.append(fix);
    }
    // The loop also ends on a line that cannot be read, so this tells failure from the end of the
    // input; fixes collected so far are discarded.
    if (reader.failed())
        return fail(QStringLiteral("not a JSON object"));
    return fixes;
}

QList<TraceFix> FixTrace::withNoise(QList<TraceFix> fixes, double sigmaM, quint64 seed)
{
    // Written so that a sigma that is not a number also leaves the fixes alone.
    if (!(sigmaM > 0))
        return fixes;
    std::mt19937_64 engine(seed);
    for (TraceFix &fix : fixes) {
        // East is drawn before north for each fix; changing the order or number of draws would
        // change the walk a seed gives.
        const double east = sigmaM * gaussian(engine);
        const double north = sigmaM * gaussian(engine);
        // Longitude moves first because dLon needs the latitude before it is shifted.
        fix.lon += geo::MetresPerDegree::dLon(east, fix.lat);
        fix.lat += geo::kMeanScale.dLat(north);
    }
    return fixes;
}

} // namespace qvn
