// SPDX-License-Identifier: MIT
#include "tools/guidereplay/fixtrace.h"

#include "core/geo/metresperdegree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <numbers>
#include <random>

namespace qvn {

namespace {

// Reads newline-delimited JSON traces into position fixes and can shift those fixes by repeatable
// random noise. Parsing is strict: one bad record rejects the trace with its line number, while
// record types that carry no position are passed over. The level table is read separately and
// leniently from the header. A level that is not a string becomes no level, which still counts as
// a valid fix.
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

// Standard normal numbers by Box–Muller, independent of the library's distributions.
double gaussian(std::mt19937_64 &engine)
{
    // The shift keeps 53 random bits and the divisor is 2^53, so the quotient stays within 0 to 1.
    // Adding 0.5 keeps u1 above zero, where the logarithm would be infinite.
    const double u1 = (double(engine() >> 11) + 0.5) / 9007199254740992.0;
    const double u2 = double(engine() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

} // namespace

// Lines that do not parse become empty objects and are skipped, so a trace without a header gives
// an empty table.
QHash<QString, int> FixTrace::verticalOrders(const QByteArray &ndjson)
{
    QHash<QString, int> orders;
    for (const QByteArray &line : ndjson.split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value(QLatin1String("type")).toString() != QLatin1String("header"))
            continue;
        for (const QJsonValue &level : record.value(QLatin1String("levels")).toArray()) {
            const QJsonObject object = level.toObject();
            const QJsonValue order = object.value(QLatin1String("verticalOrder"));
            if (object.value(QLatin1String("id")).isString() && order.isDouble())
                orders.insert(object.value(QLatin1String("id")).toString(), order.toInt());
        }
        // Only the first header counts.
        break;
    }
    return orders;
}

std::optional<QList<TraceFix>> FixTrace::parse(const QByteArray &ndjson, QString *error)
{
    QList<TraceFix> fixes;
    const QList<QByteArray> lines = ndjson.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // Numbers lines from 1 and counts blank ones, so the message matches an editor. Fixes
        // already read are dropped.
        auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
        if (!doc.isObject())
            return fail(QStringLiteral("not a JSON object"));
        const QJsonObject record = doc.object();
        const QString type = record.value(QLatin1String("type")).toString(QStringLiteral("fix"));
        QJsonObject where = record;
        // A beacon record keeps its position in "truth" but its time outside, so both are merged
        // into the shape of a plain fix. Without "truth", the coordinate check below fails.
        if (type == QLatin1String("beacons")) {
            where = record.value(QLatin1String("truth")).toObject();
            where.insert(QStringLiteral("t"), record.value(QLatin1String("t")));
            where.insert(QStringLiteral("level"), where.value(QLatin1String("levelId")));
        } else if (type != QLatin1String("fix")) {
            continue;
        }
        if (!finiteNumber(where.value(QLatin1String("t"))) || !finiteNumber(where.value(QLatin1String("lon")))
            || !finiteNumber(where.value(QLatin1String("lat"))))
            return fail(QStringLiteral("a fix needs finite \"t\", \"lon\" and \"lat\""));
        TraceFix fix;
        fix.t = where.value(QLatin1String("t")).toDouble();
        fix.lon = where.value(QLatin1String("lon")).toDouble();
        fix.lat = where.value(QLatin1String("lat")).toDouble();
        fix.level = levelOf(where.value(QLatin1String("level")));
        const QJsonValue accuracy = where.value(QLatin1String("accuracy"));
        // Absent or null accuracy takes the default; a string such as "5" is an error.
        if (!accuracy.isUndefined() && !accuracy.isNull() && !finiteNumber(accuracy))
            return fail(QStringLiteral("\"accuracy\" is not a finite number"));
        fix.accuracy = accuracy.toDouble(defaultAccuracyM);
        // Unlike accuracy, an unusable heading is ignored and the fix kept.
        if (finiteNumber(where.value(QLatin1String("heading"))))
            fix.heading = where.value(QLatin1String("heading")).toDouble();
        fixes.append(fix);
    }
    return fixes;
}

QList<TraceFix> FixTrace::withNoise(QList<TraceFix> fixes, double sigmaM, quint64 seed)
{
    // Written as a negation so that NaN also returns the fixes unchanged.
    if (!(sigmaM > 0))
        return fixes;
    std::mt19937_64 engine(seed);
    for (TraceFix &fix : fixes) {
        const double east = sigmaM * gaussian(engine);
        const double north = sigmaM * gaussian(engine);
        // Longitude moves first, so its scale comes from the latitude before noise.
        fix.lon += geo::MetresPerDegree::dLon(east, fix.lat);
        fix.lat += geo::kMeanScale.dLat(north);
    }
    return fixes;
}

} // namespace qvn
