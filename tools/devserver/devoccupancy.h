// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace qvn::dev {

/// The dev server's room occupancy: per building, the records "/api/occupancy" answers with.
/// Seeded from the campus folder's "occupancy/rooms.json" (campusgen's "occupancy" writer,
/// whose header describes the file); a test or `/__dev/occupancy` replaces a building's records.
/// Not thread-safe: the state's mutex guards it, like the rest of DevState.
class DevOccupancy
{
public:
    /// Reads "<campusDir>/occupancy/rooms.json". A missing or unreadable file keeps what was
    /// there and gives false; a building entry that is not a list of objects is skipped.
    bool loadFrom(const QString &campusDir);
    /// Forgets everything but where the records came from, and reads them again from there.
    void reset();

    /// The building's records in wire form at `now`: the file's relative times become
    /// "free_until" and "wifi_as_of" texts, their helper keys dropped. An unknown building gives an empty
    /// list.
    [[nodiscard]] QJsonArray records(const QString &building, const QDateTime &now) const;
    /// Replaces a building's records (kept as given, relative-time keys included).
    void replace(const QString &building, const QList<QJsonObject> &records);
    /// Moves one room to the next band, taking the rooms in turn across buildings; returns the
    /// room's building, or an empty text when there are no records.
    QString changeOne();

    [[nodiscard]] QStringList buildings() const { return m_buildings.keys(); }

private:
    QMap<QString, QList<QJsonObject>> m_buildings;
    QString m_sourceDir;
    int m_turn = 0;
};

/// "free_until" of a record at `now`, from its relative keys (see the "occupancy" writer):
/// empty when it has none. Exposed for the routes' tests.
[[nodiscard]] QString devFreeUntil(const QJsonObject &record, const QDateTime &now);
/// "wifi_as_of" of a record at `now`: `now` less the record's "wifi_age_s" seconds (0 to one
/// day; whole seconds, UTC, "…Z"); empty without a usable age.
[[nodiscard]] QString devWifiAsOf(const QJsonObject &record, const QDateTime &now);

} // namespace qvn::dev
