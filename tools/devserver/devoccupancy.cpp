// SPDX-License-Identifier: MIT
#include "tools/devserver/devoccupancy.h"

#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>
#include <array>
#include <cmath>

namespace qvn::dev {

namespace {

// Keeps room records per building and renders them for a given instant. Records are stored with
// relative times, and records() turns these into absolute texts on a copy at each call, so the
// stored data doesn't age. loadFrom() fills the map and remembers the folder, reset() reads from
// it again, and changeOne() walks the rooms in map order to alter one band per call. Local times
// are worked out in the Europe/Zurich zone.
const QTimeZone &campusZone()
{
    static const QTimeZone zone("Europe/Zurich");
    return zone;
}

constexpr qint64 kRoundToS = 300;
// Counts older than a day are no live data; a larger age in the file is a mistake, not a date.
constexpr double kMaxWifiAgeS = 86400;

// The order is the cycle changeOne() follows; "full" wraps round to "empty".
const std::array<const char *, 4> kBands = { "empty", "quiet", "busy", "full" };

} // namespace

QString devFreeUntil(const QJsonObject &record, const QDateTime &now)
{
    QDateTime instant;
    if (record.value(QStringLiteral("free_until_at")).toString() == QStringLiteral("midnight")) {
        // The date has to be taken in the campus zone: at 22:30 UTC in summer it is already 00:30
        // of the next day in Zurich, so "tomorrow" lies one day further than the UTC date
        // suggests.
        const QDate tomorrow = now.toTimeZone(campusZone()).date().addDays(1);
        instant = QDateTime(tomorrow, QTime(0, 0), campusZone());
    } else if (record.value(QStringLiteral("free_for_min")).isDouble()) {
        const qint64 seconds
            = now.toSecsSinceEpoch() + qint64(record.value(QStringLiteral("free_for_min")).toDouble()) * 60;
        // Rounds up to the next five-minute mark: 10:02:00 plus 60 minutes is 11:02:00 and becomes
        // 11:05:00, while 11:05:00 stays as it is.
        const qint64 rounded = (seconds + kRoundToS - 1) / kRoundToS * kRoundToS;
        instant = QDateTime::fromSecsSinceEpoch(rounded, Qt::UTC);
    } else {
        return {};
    }
    if (record.value(QStringLiteral("free_until_zone")).toString() == QStringLiteral("utc"))
        return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
    // The zone-aware form carries its offset, such as +02:00 in summer.
    return instant.toTimeZone(campusZone()).toString(Qt::ISODate);
}

QString devWifiAsOf(const QJsonObject &record, const QDateTime &now)
{
    const QJsonValue age = record.value(QStringLiteral("wifi_age_s"));
    if (!age.isDouble() || !std::isfinite(age.toDouble()) || age.toDouble() < 0
        || age.toDouble() > kMaxWifiAgeS)
        return {};
    const qint64 at = now.toSecsSinceEpoch() - qint64(age.toDouble());
    return QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

bool DevOccupancy::loadFrom(const QString &campusDir)
{
    QFile in(campusDir + QStringLiteral("/occupancy/rooms.json"));
    if (campusDir.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject buildings
        = QJsonDocument::fromJson(in.readAll()).object().value(QStringLiteral("buildings")).toObject();
    // Checked before the map is cleared, so a file without buildings leaves the old records in
    // place.
    if (buildings.isEmpty())
        return false;
    m_buildings.clear();
    for (auto it = buildings.begin(); it != buildings.end(); ++it) {
        QList<QJsonObject> records;
        for (const QJsonValue &item : it.value().toArray()) {
            if (item.isObject())
                records.append(item.toObject());
        }
        m_buildings.insert(it.key(), records);
    }
    m_sourceDir = campusDir;
    return true;
}

void DevOccupancy::reset()
{
    // Cleared before the reload, so records set by replace() are gone even when the file can no
    // longer be read.
    m_buildings.clear();
    m_turn = 0;
    if (!m_sourceDir.isEmpty())
        (void)loadFrom(m_sourceDir);
}

QJsonArray DevOccupancy::records(const QString &building, const QDateTime &now) const
{
    QJsonArray out;
    // Each record is a copy; removing the helper keys here leaves the stored ones for the next
    // call.
    for (QJsonObject record : m_buildings.value(building)) {
        const QString freeUntil = devFreeUntil(record, now);
        const QString wifiAsOf = devWifiAsOf(record, now);
        for (const char *helper : { "free_for_min", "free_until_at", "free_until_zone", "wifi_age_s" })
            record.remove(QLatin1String(helper));
        // Without relative keys, a "free_until" already in the record passes through unchanged.
        if (!freeUntil.isEmpty())
            record.insert(QStringLiteral("free_until"), freeUntil);
        if (!wifiAsOf.isEmpty())
            record.insert(QStringLiteral("wifi_as_of"), wifiAsOf);
        out.append(record);
    }
    return out;
}

void DevOccupancy::replace(const QString &building, const QList<QJsonObject> &records)
{
    m_buildings.insert(building, records);
}

QString DevOccupancy::changeOne()
{
    qsizetype total = 0;
    for (const auto &records : std::as_const(m_buildings))
        total += records.size();
    if (total == 0)
        return {};
    // With buildings of 2 and 3 rooms, turn 3 gives index 3; the first building takes off 2, which
    // leaves index 1, the second room of the second building.
    qsizetype index = m_turn++ % total;
    for (auto it = m_buildings.begin(); it != m_buildings.end(); ++it) {
        if (index >= it.value().size()) {
            index -= it.value().size();
            continue;
        }
        QJsonObject &record = it.value()[index];
        const QString band = record.value(QStringLiteral("band")).toString();
        // A missing or unknown band matches nothing and so becomes "empty".
        std::size_t next = 0;
        for (std::size_t i = 0; i < kBands.size(); ++i) {
            if (band == QLatin1String(kBands[i]))
                next = (i + 1) % kBands.size();
        }
        record.insert(QStringLiteral("band"), QLatin1String(kBands[next]));
        return it.key();
    }
    return {};
}

} // namespace qvn::dev
