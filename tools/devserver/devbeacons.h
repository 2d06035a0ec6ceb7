// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace qvn::dev {

/// The dev server's beacon hunt: the beacons it knows (with their true places, which only it
/// sees), the sightings and placements users send, the points they earn and the leaderboard.
///
/// Seeded from the campus folder's "beacons/hunt.json" ({"beacons": [{key, building, level_id,
/// lon, lat, z, status, hint {lon, lat, radius_m}, placed_by}], "points": [{user_id, kind,
/// points}]}); a beacon's lon/lat there are its true place. Without the file it knows no
/// beacon, and a sighting of an unknown key makes one ("heard", no true place).
///
/// Its judging of a placement (the order matters): "no_sightings" when the user sent no
/// sighting of that beacon in the last hour, "weak_signal" when their best of those is below
/// −80 dBm, "distance_to_peak" when the body says the placed point is over 8 m from where the
/// strongest signal was heard, "too_far" when the point is over 3 m from the true place; else
/// valid. A valid placement makes the beacon "placed", or "confirmed" when another user's
/// valid placement lies within 1 m (both earn the confirmation points).
///
/// Points: a first sighting 1 (of a beacon nobody has heard: unknown to the server or seeded
/// "unknown"), a placement 5, a confirmation 10, the first placed beacon of a building 20 more; at most 60 a
/// user and campus day (what goes over is cut, a cut to 0 drops the award). Seeded points count for the week
/// and for all time, not for today.
///
/// Not thread-safe: the state's mutex guards it, like the rest of DevState.
class DevBeacons
{
public:
    static constexpr int kFirstSighting = 1;
    static constexpr int kPlacement = 5;
    static constexpr int kConfirmation = 10;
    static constexpr int kFirstInBuilding = 20;
    static constexpr int kDailyCap = 60;

    struct Hint
    {
        double lon = 0;
        double lat = 0;
        double radiusM = 0;
    };
    struct Placement
    {
        QString id;
        QString userId;
        QString levelId;
        double lon = 0;
        double lat = 0;
        std::optional<double> z;
        qint64 atMs = 0;
    };
    struct Beacon
    {
        QString key;
        QString building;
        QString levelId;
        std::optional<double> trueLon; ///< the true place; none for a beacon first heard here
        std::optional<double> trueLat;
        double z = 0;
        QString status = QStringLiteral("unknown");
        std::optional<Hint> hint;
        QList<Placement> placements; ///< valid ones, oldest first
        std::optional<qint64> confirmedAtMs;
    };
    struct Sighting
    {
        QString userId;
        QString sessionId;
        QJsonObject item; ///< as sent
        QString key;
        double rssi = 0;
        qint64 atMs = 0; ///< when it arrived (the server's clock)
    };
    struct Award
    {
        QString userId;
        QString kind;
        QString key;
        int points = 0;
        qint64 atMs = 0;
        bool seed = false;
    };
    /// An answer: the status and its body (a 400's "detail" inside).
    struct Outcome
    {
        int status = 200;
        QJsonObject answer;
    };

    /// The server's clock in ms since 1970; tests replace it. The machine's clock when unset.
    std::function<qint64()> nowMs;

    /// Reads "<campusDir>/beacons/hunt.json"; false (and nothing known) when missing or unreadable.
    bool loadFrom(const QString &campusDir);
    /// Forgets every sighting, placement and award and reads the seed again.
    void reset();
    /// Replaces the beacons and seed points with a "hunt.json"-shaped object (tests, admin).
    void seed(const QJsonObject &hunt);

    /// GET "/api/beacons/hunt" for the user with the query's values; a beacon placed only by
    /// this user is left out (someone else has to confirm it).
    [[nodiscard]] Outcome hunt(const QString &userId, std::optional<double> lon, std::optional<double> lat,
        const QString &level, const QString &building, int limit) const;
    /// POST "/api/beacons/sightings" with the body's JSON.
    Outcome sightings(const QString &userId, const QJsonObject &body);
    /// POST "/api/beacons/placements" with the body's JSON.
    Outcome placement(const QString &userId, const QJsonObject &body);
    /// GET "/api/beacons/leaderboard" for a period ("day", "week", "all"); `usernames` by id.
    [[nodiscard]] Outcome leaderboard(
        const QString &userId, const QString &period, const QHash<QString, QString> &usernames) const;
    /// What arrived: {"sightings", "placements", "awards", "beacons"} (the admin hook).
    [[nodiscard]] QJsonObject dump() const;

    [[nodiscard]] const QList<Sighting> &received() const { return m_sightings; }

private:
    [[nodiscard]] qint64 now() const;
    [[nodiscard]] QJsonObject beaconJson(const Beacon &beacon) const;
    [[nodiscard]] QJsonObject itemJson(const QString &userId, const Beacon &beacon, std::optional<double> lon,
        std::optional<double> lat, const QString &level) const;
    /// The user's best RSSI for a key since `sinceMs`; none without a sighting.
    [[nodiscard]] std::optional<double> bestOf(
        const QString &userId, const QString &key, qint64 sinceMs) const;
    /// Records an award cut to what the user's day still allows; the award as given, or none.
    std::optional<Award> award(const QString &userId, const QString &kind, const QString &key, int points);
    [[nodiscard]] int earnedToday(const QString &userId) const;
    [[nodiscard]] bool buildingHasPlacement(const QString &building) const;
    [[nodiscard]] QString judge(
        const QString &userId, const Beacon &beacon, const QJsonObject &body, double lon, double lat) const;

    QMap<QString, Beacon> m_beacons; ///< by key
    QList<Sighting> m_sightings;
    QList<Award> m_awards;
    QList<QJsonObject> m_placementsSent; ///< every placement body with its verdict
    QJsonObject m_seed;
    QString m_sourceDir;
    int m_nextPlacement = 1;
};

} // namespace qvn::dev
