// SPDX-License-Identifier: MIT
#include "tools/devserver/devbeacons.h"

#include "tools/devserver/devhttp.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace qvn::dev {

namespace {

// Keeps a beacon hunt in memory and answers its requests with an HTTP status and a JSON object.
// seed sets the beacons and the starting points; after that, sightings and placement add to the
// shared lists of readings, placements and awards. A beacon goes from unknown to heard on a
// sighting, to placed on its first accepted placement, and to confirmed when another user's
// placement agrees. Sightings have to come first, because a placement is refused unless the same
// user has a recent, strong enough reading. hunt, leaderboard and dump read this state without
// changing it.
constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kWeekMs = 7 * 24 * kHourMs;
// Each limit still passes at its own value: a best reading of -80, a peak 8 m away, an error of 3
// m and a gap of 1 m are accepted, and the checks refuse only what lies beyond.
constexpr double kWeakestDbm = -80;
constexpr double kMaxPeakDistanceM = 8;
constexpr double kMaxErrorM = 3;
constexpr double kAgreeM = 1;

// The spellings that placement accepts. Its 400 answer repeats them as text and has to change
// together with this list.
const QStringList kMethods
    = { QStringLiteral("arkit_lidar"), QStringLiteral("arkit_plane"), QStringLiteral("manual") };

// Days follow the campus clock, summer time included, so the daily cap starts again at local
// midnight: 22:30 UTC on 1 July already belongs to 2 July.
QDate campusDay(qint64 ms)
{
    static const QTimeZone zone("Europe/Zurich");
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toTimeZone(zone).date();
}

// The time is built in UTC, which makes the Z added by hand true. Milliseconds are dropped.
QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

/// North and east metres from (lon1, lat1) to (lon2, lat2), in a plane around them.
std::pair<double, double> offsetM(double lon1, double lat1, double lon2, double lat2)
{
    // A degree of longitude shrinks with the cosine of the latitude, taken midway between the
    // points. At latitude 47.4 the factor is about 0.677, so 0.0001 degrees is about 7.5 m
    // eastwards but 11.1 m northwards. The flat plane holds for short distances only.
    const double k = std::cos((lat1 + lat2) / 2 * M_PI / 180);
    return { (lat2 - lat1) * 111132, (lon2 - lon1) * k * 111320 };
}

double distanceM(double lon1, double lat1, double lon2, double lat2)
{
    const auto [north, east] = offsetM(lon1, lat1, lon2, lat2);
    return std::hypot(north, east);
}

double round1(double value)
{
    return std::round(value * 10) / 10;
}

bool finiteNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

QJsonObject awardJson(const DevBeacons::Award &award)
{
    QJsonObject out { { QStringLiteral("kind"), award.kind }, { QStringLiteral("points"), award.points } };
    // Points from the seed carry no beacon key, so the field is left out for them.
    if (!award.key.isEmpty())
        out.insert(QStringLiteral("key"), award.key);
    return out;
}

/// Why a sightings item cannot be taken, or an empty text.
QString itemProblem(const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("is not an object");
    const QJsonObject item = value.toObject();
    if (item.value(QStringLiteral("key")).toString().isEmpty())
        return QStringLiteral("needs a key");
    if (!finiteNumber(item.value(QStringLiteral("rssi"))))
        return QStringLiteral("needs a finite rssi");
    if (!finiteNumber(item.value(QStringLiteral("ts"))))
        return QStringLiteral("needs a finite ts");
    for (const char *key : { "lon", "lat", "spread_m" }) {
        const QJsonValue v = item.value(QLatin1String(key));
        // These three are optional, and null counts as absent. A number sent as text still fails
        // the item.
        if (!v.isUndefined() && !v.isNull() && !finiteNumber(v))
            return QStringLiteral("has a %1 that is not a finite number").arg(QLatin1String(key));
    }
    return {};
}

} // namespace

// The hour for readings, the campus day and the week all take their time from here, so setting
// nowMs moves them together.
qint64 DevBeacons::now() const
{
    return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
}

bool DevBeacons::loadFrom(const QString &campusDir)
{
    m_sourceDir = campusDir;
    QFile in(campusDir + QStringLiteral("/beacons/hunt.json"));
    // The empty directory is tested before the file is opened, or the path would start at the root
    // of the file system. Either failure still seeds an empty hunt, so nothing of an earlier
    // campus remains.
    if (campusDir.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        seed({});
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    seed(document.object());
    return document.isObject();
}

void DevBeacons::reset()
{
    // A copy, because seed takes its argument by reference and assigns m_seed.
    const QJsonObject again = m_seed;
    seed(again);
}

// Drops everything the requests have added and starts the placement ids at bp-1 again. A record
// without a key is skipped, and of two records with the same key the later one stays.
void DevBeacons::seed(const QJsonObject &hunt)
{
    m_seed = hunt;
    m_beacons.clear();
    m_sightings.clear();
    m_awards.clear();
    m_placementsSent.clear();
    m_nextPlacement = 1;
    for (const QJsonValue &value : hunt.value(QStringLiteral("beacons")).toArray()) {
        const QJsonObject record = value.toObject();
        Beacon beacon;
        beacon.key = record.value(QStringLiteral("key")).toString();
        if (beacon.key.isEmpty())
            continue;
        beacon.building = record.value(QStringLiteral("building")).toString();
        beacon.levelId = record.value(QStringLiteral("level_id")).toString();
        // Both coordinates are set together or not at all, which is why other methods test trueLon
        // alone before they read trueLat.
        if (finiteNumber(record.value(QStringLiteral("lon")))
            && finiteNumber(record.value(QStringLiteral("lat")))) {
            beacon.trueLon = record.value(QStringLiteral("lon")).toDouble();
            beacon.trueLat = record.value(QStringLiteral("lat")).toDouble();
        }
        beacon.z = record.value(QStringLiteral("z")).toDouble();
        beacon.status = record.value(QStringLiteral("status")).toString(QStringLiteral("unknown"));
        const QJsonObject hint = record.value(QStringLiteral("hint")).toObject();
        if (finiteNumber(hint.value(QStringLiteral("lon")))
            && finiteNumber(hint.value(QStringLiteral("lat"))))
            beacon.hint = Hint { hint.value(QStringLiteral("lon")).toDouble(),
                hint.value(QStringLiteral("lat")).toDouble(),
                hint.value(QStringLiteral("radius_m")).toDouble(8) };
        // A named placer gives the beacon a starting placement at its true position, with which a
        // later hunter can agree. Without coordinates there is no spot to agree with, and the name
        // is not used.
        const QString placedBy = record.value(QStringLiteral("placed_by")).toString();
        if (!placedBy.isEmpty() && beacon.trueLon)
            beacon.placements.append({ QStringLiteral("seed-") + beacon.key, placedBy, beacon.levelId,
                *beacon.trueLon, *beacon.trueLat, beacon.z, 0 });
        m_beacons.insert(beacon.key, beacon);
    }
    for (const QJsonValue &value : hunt.value(QStringLiteral("points")).toArray()) {
        const QJsonObject record = value.toObject();
        // The seed mark, not the time 0, decides how these points count: they appear in the week
        // and all rankings but stay out of the day ranking and the daily cap.
        m_awards.append({ record.value(QStringLiteral("user_id")).toString(),
            record.value(QStringLiteral("kind")).toString(), {},
            record.value(QStringLiteral("points")).toInt(), 0, true });
    }
}

// An empty userId asks for anyone's reading, and the start time is inclusive, so 0 searches the
// whole list. The strongest reading is the greatest number: -62 beats -75. No match gives nullopt,
// which cannot be mistaken for a reading.
std::optional<double> DevBeacons::bestOf(const QString &userId, const QString &key, qint64 sinceMs) const
{
    std::optional<double> best;
    for (const Sighting &s : m_sightings) {
        if (s.key == key && (userId.isEmpty() || s.userId == userId) && s.atMs >= sinceMs
            && (!best || s.rssi > *best))
            best = s.rssi;
    }
    return best;
}

int DevBeacons::earnedToday(const QString &userId) const
{
    const QDate today = campusDay(now());
    int sum = 0;
    for (const Award &a : m_awards) {
        if (a.userId == userId && !a.seed && campusDay(a.atMs) == today)
            sum += a.points;
    }
    return sum;
}

std::optional<DevBeacons::Award> DevBeacons::award(
    const QString &userId, const QString &kind, const QString &key, int points)
{
    // The last award of a day may be cut short: with 3 points left, a request for 5 records 3. At
    // the cap nothing is recorded, so callers report the returned award and not the points they
    // asked for.
    const int granted = std::min(points, kDailyCap - earnedToday(userId));
    if (granted <= 0)
        return std::nullopt;
    m_awards.append({ userId, kind, key, granted, now(), false });
    return m_awards.last();
}

bool DevBeacons::buildingHasPlacement(const QString &building) const
{
    return std::any_of(m_beacons.cbegin(), m_beacons.cend(), [&](const Beacon &b) {
        return b.building == building
            && (b.status == QStringLiteral("placed") || b.status == QStringLiteral("confirmed"));
    });
}

QJsonObject DevBeacons::beaconJson(const Beacon &beacon) const
{
    QJsonObject out { { QStringLiteral("key"), beacon.key }, { QStringLiteral("status"), beacon.status },
        { QStringLiteral("n_placements"), beacon.placements.size() } };
    if (!beacon.building.isEmpty())
        out.insert(QStringLiteral("building"), beacon.building);
    if (!beacon.levelId.isEmpty())
        out.insert(QStringLiteral("level_id"), beacon.levelId);
    // The reported position is the plain mean of the placements: longitudes 8.5000 and 8.5002 give
    // 8.5001. The height is not averaged; it comes from the newest placement, or from the beacon
    // when that one has none.
    if (!beacon.placements.isEmpty()) {
        double lon = 0, lat = 0;
        for (const Placement &p : beacon.placements) {
            lon += p.lon;
            lat += p.lat;
        }
        out.insert(QStringLiteral("lon"), lon / beacon.placements.size());
        out.insert(QStringLiteral("lat"), lat / beacon.placements.size());
        out.insert(QStringLiteral("z"), beacon.placements.last().z.value_or(beacon.z));
    } else if (beacon.status == QStringLiteral("confirmed") && beacon.trueLon) {
        // The true position is used here just for a confirmed beacon without placements. In any
        // other state it would give hunters the answer.
        out.insert(QStringLiteral("lon"), *beacon.trueLon);
        out.insert(QStringLiteral("lat"), *beacon.trueLat);
        out.insert(QStringLiteral("z"), beacon.z);
    }
    // A set, so a user who sent both sightings and placements counts once. Sightings are appended
    // as they arrive, which makes the last match the newest.
    QSet<QString> users;
    const Sighting *last = nullptr;
    for (const Sighting &s : m_sightings) {
        if (s.key != beacon.key)
            continue;
        users.insert(s.userId);
        last = &s;
    }
    for (const Placement &p : beacon.placements)
        users.insert(p.userId);
    out.insert(QStringLiteral("n_users"), users.size());
    if (last) {
        out.insert(QStringLiteral("last_heard_at"), timeText(last->atMs));
        out.insert(QStringLiteral("last_rssi"), last->rssi);
    }
    if (beacon.confirmedAtMs)
        out.insert(QStringLiteral("confirmed_at"), timeText(*beacon.confirmedAtMs));
    return out;
}

QJsonObject DevBeacons::itemJson(const QString &userId, const Beacon &beacon, std::optional<double> lon,
    std::optional<double> lat, const QString &level) const
{
    // A beacon seeded as placed but without a placement has no spot to check, so its goal stays
    // place.
    const bool toConfirm = beacon.status == QStringLiteral("placed") && !beacon.placements.isEmpty();
    QJsonObject item { { QStringLiteral("key"), beacon.key }, { QStringLiteral("status"), beacon.status },
        { QStringLiteral("goal"), toConfirm ? QStringLiteral("confirm") : QStringLiteral("place") } };
    if (!beacon.building.isEmpty())
        item.insert(QStringLiteral("building"), beacon.building);
    if (!beacon.levelId.isEmpty())
        item.insert(QStringLiteral("level_id"), beacon.levelId);
    std::optional<Hint> hint = beacon.hint;
    QString source = QStringLiteral("sightings");
    if (toConfirm) {
        const Placement &p = beacon.placements.last();
        // The newest placement replaces the seeded hint, with the radius inside which a second
        // placement has to fall to confirm it.
        hint = Hint { p.lon, p.lat, kAgreeM };
        source = QStringLiteral("placement");
    }
    if (hint) {
        item.insert(QStringLiteral("hint"),
            QJsonObject { { QStringLiteral("lon"), hint->lon }, { QStringLiteral("lat"), hint->lat },
                { QStringLiteral("radius_m"), hint->radiusM }, { QStringLiteral("source"), source } });
        if (lon && lat) {
            const auto [north, east] = offsetM(*lon, *lat, hint->lon, hint->lat);
            // East goes first, which makes the angle run clockwise from north: due east gives 90,
            // and due west gives -90, which becomes 270.
            double bearing = std::atan2(east, north) * 180 / M_PI;
            if (bearing < 0)
                bearing += 360;
            item.insert(QStringLiteral("distance_m"), round1(std::hypot(north, east)));
            item.insert(QStringLiteral("bearing_deg"), round1(bearing));
        }
    }
    if (!level.isEmpty())
        item.insert(QStringLiteral("same_level"), beacon.levelId == level);
    const Sighting *best = nullptr;
    const Sighting *last = nullptr;
    int count = 0;
    for (const Sighting &s : m_sightings) {
        if (s.key != beacon.key)
            continue;
        ++count;
        last = &s;
        if (!best || s.rssi > best->rssi)
            best = &s;
    }
    item.insert(QStringLiteral("n_sightings"), count);
    if (best) {
        item.insert(QStringLiteral("best_rssi"), best->rssi);
        // Coordinates are optional in a sighting. If the strongest reading has none, best_at is
        // left out, and a weaker reading with a place does not stand in for it.
        if (best->item.value(QStringLiteral("lon")).isDouble()
            && best->item.value(QStringLiteral("lat")).isDouble()) {
            QJsonObject at { { QStringLiteral("lon"), best->item.value(QStringLiteral("lon")) },
                { QStringLiteral("lat"), best->item.value(QStringLiteral("lat")) } };
            if (best->item.value(QStringLiteral("level_id")).isString())
                at.insert(QStringLiteral("level_id"), best->item.value(QStringLiteral("level_id")));
            item.insert(QStringLiteral("best_at"), at);
        }
        // last is set whenever best is, so it can be read without its own test.
        item.insert(QStringLiteral("last_heard_at"), timeText(last->atMs));
    }
    if (const auto mine = bestOf(userId, beacon.key, 0))
        item.insert(QStringLiteral("my_best_rssi"), *mine);
    QJsonObject points { { QStringLiteral("place"), kPlacement },
        { QStringLiteral("confirm"), kConfirmation } };
    // Offered while no beacon of the building is placed or confirmed, the same test that placement
    // makes before it pays the bonus.
    if (!beacon.building.isEmpty() && !buildingHasPlacement(beacon.building))
        points.insert(QStringLiteral("building_bonus"), kFirstInBuilding);
    item.insert(QStringLiteral("points"), points);
    return item;
}

DevBeacons::Outcome DevBeacons::hunt(const QString &userId, std::optional<double> lon,
    std::optional<double> lat, const QString &level, const QString &building, int limit) const
{
    struct Candidate
    {
        // Points into m_beacons, which this const method leaves unchanged, so the pointers hold
        // through the sort and the building of the answer.
        const Beacon *beacon;
        bool sameLevel;
        double distance;
    };
    QList<Candidate> candidates;
    for (const Beacon &beacon : m_beacons) {
        if (beacon.status == QStringLiteral("confirmed"))
            continue;
        // A user cannot confirm their own placement: it waits for someone else.
        if (!beacon.placements.isEmpty()
            && std::all_of(beacon.placements.cbegin(), beacon.placements.cend(),
                [&](const Placement &p) { return p.userId == userId; }))
            continue;
        if (!building.isEmpty() && beacon.building != building)
            continue;
        // Infinity puts a beacon without a hint behind those with a known distance. When the user
        // sends no position, every distance is infinite and the key decides within each level
        // group.
        double distance = std::numeric_limits<double>::infinity();
        const std::optional<Hint> hint = beacon.placements.isEmpty()
            ? beacon.hint
            : std::optional<Hint>(
                Hint { beacon.placements.last().lon, beacon.placements.last().lat, kAgreeM });
        if (hint && lon && lat)
            distance = distanceM(*lon, *lat, hint->lon, hint->lat);
        // Without a requested level every beacon counts as being on it, so the level drops out of
        // the order. With one, a beacon 40 m away on that level comes before one 5 m away on
        // another.
        candidates.append({ &beacon, level.isEmpty() || beacon.levelId == level, distance });
    }
    // Keys are unique, so the order is total: the same place gives the same list every time.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return std::tuple(!a.sameLevel, a.distance, a.beacon->key)
            < std::tuple(!b.sameLevel, b.distance, b.beacon->key);
    });
    QJsonArray items;
    // The limit is forced into 1 to 50: 0 or a negative number still asks for one item, and 500
    // for 50.
    for (const Candidate &c : candidates.mid(0, std::clamp(limit, 1, 50)))
        items.append(itemJson(userId, *c.beacon, lon, lat, level));
    const QJsonArray tips { QStringLiteral("Walk slowly: the signal needs a few seconds to settle."),
        QStringLiteral("Beacons usually hang high on walls, above doors or on the ceiling."),
        QStringLiteral("Another hunter's placement within 1 m confirms a beacon.") };
    return { 200, { { QStringLiteral("items"), items }, { QStringLiteral("tips"), tips } } };
}

DevBeacons::Outcome DevBeacons::sightings(const QString &userId, const QJsonObject &body)
{
    const QJsonValue items = body.value(QStringLiteral("items"));
    if (!items.isArray())
        return { 400, detailBody(QStringLiteral("items must be a list")) };
    const QJsonArray list = items.toArray();
    // The whole list is checked before anything is stored, so a bad items[3] refuses the batch
    // without leaving the three before it recorded.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString problem = itemProblem(list.at(i));
        if (!problem.isEmpty())
            return { 400, detailBody(QStringLiteral("items[%1] %2").arg(i).arg(problem)) };
    }
    // One server time for the whole batch. The ts of an item is kept in its JSON but does not
    // decide which readings are recent.
    const qint64 at = now();
    const QString sessionId = body.value(QStringLiteral("session_id")).toString();
    QJsonArray newBeacons;
    QJsonArray points;
    for (const QJsonValue &value : list) {
        const QJsonObject item = value.toObject();
        const QString key = item.value(QStringLiteral("key")).toString();
        // A seeded beacon that is heard, placed or confirmed has been heard before, though not
        // by this server: only an unknown one can be heard first.
        const auto known = m_beacons.constFind(key);
        // Has to be worked out before the sighting is appended, or bestOf would find the new
        // reading itself and no beacon would be first. For a key sent twice in one batch, the
        // second item finds the reading of the first.
        const bool firstEver = (known == m_beacons.cend() || known->status == QStringLiteral("unknown"))
            && !bestOf({}, key, 0).has_value();
        if (!m_beacons.contains(key)) {
            // A beacon created from a sighting has no true position, so judge skips the distance
            // error for its placements.
            Beacon beacon;
            beacon.key = key;
            beacon.building = item.value(QStringLiteral("building")).toString();
            beacon.levelId = item.value(QStringLiteral("level_id")).toString();
            m_beacons.insert(key, beacon);
        }
        Beacon &beacon = m_beacons[key];
        if (beacon.status == QStringLiteral("unknown"))
            beacon.status = QStringLiteral("heard");
        m_sightings.append(
            { userId, sessionId, item, key, item.value(QStringLiteral("rssi")).toDouble(), at });
        if (!firstEver)
            continue;
        // The key is listed as new even when the daily cap leaves no points to grant.
        newBeacons.append(key);
        if (const auto granted = award(userId, QStringLiteral("first_sighting"), key, kFirstSighting))
            points.append(awardJson(*granted));
    }
    return { 200,
        { { QStringLiteral("accepted"), list.size() }, { QStringLiteral("new_beacons"), newBeacons },
            { QStringLiteral("points"), points } } };
}

// Gives the first reason that applies, or an empty text for a valid placement, so a later problem
// stays hidden behind an earlier one. The user's own readings of the last hour count; another
// hunter's strong signal, or one from 61 minutes ago, does not help.
QString DevBeacons::judge(
    const QString &userId, const Beacon &beacon, const QJsonObject &body, double lon, double lat) const
{
    const std::optional<double> best = bestOf(userId, beacon.key, now() - kHourMs);
    if (!best)
        return QStringLiteral("no_sightings");
    if (*best < kWeakestDbm)
        return QStringLiteral("weak_signal");
    // A missing value, or one that is not a number, skips this check instead of failing it.
    const QJsonValue toPeak = body.value(QStringLiteral("distance_to_peak_m"));
    if (toPeak.isDouble() && toPeak.toDouble() > kMaxPeakDistanceM)
        return QStringLiteral("distance_to_peak");
    if (beacon.trueLon && distanceM(lon, lat, *beacon.trueLon, *beacon.trueLat) > kMaxErrorM)
        return QStringLiteral("too_far");
    return {};
}

DevBeacons::Outcome DevBeacons::placement(const QString &userId, const QJsonObject &body)
{
    const QString key = body.value(QStringLiteral("key")).toString();
    const QString levelId = body.value(QStringLiteral("level_id")).toString();
    if (key.isEmpty() || levelId.isEmpty())
        return { 400, detailBody(QStringLiteral("a placement needs a key and a level_id")) };
    if (!finiteNumber(body.value(QStringLiteral("lon"))) || !finiteNumber(body.value(QStringLiteral("lat"))))
        return { 400, detailBody(QStringLiteral("a placement needs finite lon and lat")) };
    if (!kMethods.contains(body.value(QStringLiteral("method")).toString()))
        return { 400, detailBody(QStringLiteral("method must be arkit_lidar, arkit_plane or manual")) };
    // The test comes before operator[], which would otherwise create an empty beacon for a missing
    // key.
    if (!m_beacons.contains(key))
        return { 404, detailBody(QStringLiteral("unknown beacon")) };
    Beacon &beacon = m_beacons[key];
    const double lon = body.value(QStringLiteral("lon")).toDouble();
    const double lat = body.value(QStringLiteral("lat")).toDouble();
    // A refused placement uses up a number too: if bp-1 is refused, the next one is still bp-2.
    const QString placementId = QStringLiteral("bp-%1").arg(m_nextPlacement++);
    const QString reason = judge(userId, beacon, body, lon, lat);
    QJsonObject answer { { QStringLiteral("placement_id"), placementId },
        { QStringLiteral("valid"), reason.isEmpty() } };
    QJsonObject sent = body;
    sent.insert(QStringLiteral("user_id"), userId);
    sent.insert(QStringLiteral("verdict"), reason.isEmpty() ? QStringLiteral("valid") : reason);
    // Kept for dump before the verdict is acted on, so refused placements show there as well. The
    // server's user_id and verdict replace fields of the same names in the body.
    m_placementsSent.append(sent);
    // A refusal is an ordinary 200 answer with valid set to false. The beacon, its placements and
    // the awards stay as they were.
    if (!reason.isEmpty()) {
        answer.insert(QStringLiteral("reason"), reason);
        answer.insert(QStringLiteral("beacon"), beaconJson(beacon));
        return { 200, answer };
    }
    // Has to be read before the next statement removes the user's earlier placement. It keeps a
    // hunter who moves a placement from being paid for it again.
    const bool placedBefore = std::any_of(beacon.placements.cbegin(), beacon.placements.cend(),
        [&](const Placement &p) { return p.userId == userId; });
    // Removing the old placement before the search for agreement keeps a hunter from confirming a
    // beacon by placing it twice.
    beacon.placements.removeIf([&](const Placement &p) { return p.userId == userId; });
    const auto agreeing = std::find_if(beacon.placements.cbegin(), beacon.placements.cend(),
        [&](const Placement &p) { return distanceM(lon, lat, p.lon, p.lat) <= kAgreeM; });
    // The id is copied out because the append below can move the list and leave the iterator
    // invalid.
    const QString other = agreeing == beacon.placements.cend() ? QString() : agreeing->userId;
    // Taken before the status changes to placed, since this beacon would then itself count as the
    // building's placement.
    const bool firstInBuilding = !beacon.building.isEmpty() && !buildingHasPlacement(beacon.building);
    const bool firstPlacement = beacon.placements.isEmpty();
    std::optional<double> z;
    if (finiteNumber(body.value(QStringLiteral("z"))))
        z = body.value(QStringLiteral("z")).toDouble();
    beacon.placements.append({ placementId, userId, levelId, lon, lat, z, now() });
    QJsonArray points;
    // Collects the caller's points for the answer. The award to the other hunter below goes into
    // m_awards but not into this answer.
    const auto give = [&](const QString &kind, int value) {
        if (const auto granted = award(userId, kind, key, value))
            points.append(awardJson(*granted));
    };
    if (!other.isEmpty()) {
        // For example, A places first and gets the placement points. B places 0.6 m away: the
        // beacon is confirmed, and both are due confirmation points. If C then also places within
        // 1 m, C is due points, but the earlier hunter is not paid again and the confirmation time
        // stays.
        if (beacon.status != QStringLiteral("confirmed")) {
            beacon.status = QStringLiteral("confirmed");
            beacon.confirmedAtMs = now();
            (void)award(other, QStringLiteral("confirmation"), key, kConfirmation);
        }
        if (!placedBefore)
            give(QStringLiteral("confirmation"), kConfirmation);
    } else if (firstPlacement) {
        // A hunter who moves the sole placement comes here again, but placedBefore holds the
        // points back. A placement that is neither the first nor within 1 m of another reaches
        // neither branch: it is kept, without points or a new status.
        beacon.status = QStringLiteral("placed");
        if (!placedBefore)
            give(QStringLiteral("placement"), kPlacement);
        if (firstInBuilding)
            give(QStringLiteral("first_in_building"), kFirstInBuilding);
    }
    answer.insert(QStringLiteral("beacon"), beaconJson(beacon));
    answer.insert(QStringLiteral("points"), points);
    return { 200, answer };
}

DevBeacons::Outcome DevBeacons::leaderboard(
    const QString &userId, const QString &period, const QHash<QString, QString> &usernames) const
{
    if (period != QStringLiteral("day") && period != QStringLiteral("week")
        && period != QStringLiteral("all"))
        return { 400, detailBody(QStringLiteral("period must be day, week or all")) };
    const qint64 at = now();
    const QDate today = campusDay(at);
    struct Row
    {
        QString userId;
        int points = 0, placements = 0, confirmations = 0, firstSightings = 0;
    };
    QMap<QString, Row> rows;
    for (const Award &a : m_awards) {
        // The week is a sliding 168 hours, while the day is the campus calendar day. Just after
        // midnight the day ranking starts empty, though the week still holds yesterday's points.
        const bool counts = period == QStringLiteral("all")
            || (period == QStringLiteral("week") && (a.seed || a.atMs >= at - kWeekMs))
            || (period == QStringLiteral("day") && !a.seed && campusDay(a.atMs) == today);
        if (!counts)
            continue;
        Row &row = rows[a.userId];
        row.userId = a.userId;
        row.points += a.points;
        // Each comparison adds 0 or 1. A first_in_building award raises the points but none of the
        // three counts.
        row.placements += a.kind == QStringLiteral("placement");
        row.confirmations += a.kind == QStringLiteral("confirmation");
        row.firstSightings += a.kind == QStringLiteral("first_sighting");
    }
    QList<Row> ranked = rows.values();
    // The map yields rows in user id order, and the stable sort keeps that order for equal points,
    // so ties are listed the same way each time. Ranks are list positions: two leaders with 20
    // points each get 1 and 2.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const Row &a, const Row &b) { return a.points > b.points; });
    QJsonArray items;
    // today ignores the requested period. A user without a counted award keeps 0 points here and
    // gets no rank field.
    QJsonObject me { { QStringLiteral("today"), earnedToday(userId) },
        { QStringLiteral("daily_cap"), kDailyCap }, { QStringLiteral("points"), 0 } };
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        const Row &row = ranked[i];
        QJsonObject item { { QStringLiteral("rank"), i + 1 }, { QStringLiteral("user_id"), row.userId },
            { QStringLiteral("points"), row.points }, { QStringLiteral("placements"), row.placements },
            { QStringLiteral("confirmations"), row.confirmations },
            { QStringLiteral("first_sightings"), row.firstSightings },
            { QStringLiteral("is_me"), row.userId == userId } };
        if (usernames.contains(row.userId))
            item.insert(QStringLiteral("username"), usernames.value(row.userId));
        items.append(item);
        if (row.userId == userId) {
            me.insert(QStringLiteral("rank"), i + 1);
            me.insert(QStringLiteral("points"), row.points);
        }
    }
    const QJsonObject rules { { QStringLiteral("first_sighting"), kFirstSighting },
        { QStringLiteral("placement"), kPlacement }, { QStringLiteral("confirmation"), kConfirmation },
        { QStringLiteral("first_in_building"), kFirstInBuilding },
        { QStringLiteral("daily_cap"), kDailyCap } };
    return { 200,
        { { QStringLiteral("items"), items }, { QStringLiteral("me"), me },
            { QStringLiteral("rules"), rules } } };
}

QJsonObject DevBeacons::dump() const
{
    QJsonArray sightings;
    for (const Sighting &s : m_sightings)
        sightings.append(QJsonObject { { QStringLiteral("user_id"), s.userId },
            { QStringLiteral("session_id"), s.sessionId }, { QStringLiteral("at_ms"), s.atMs },
            { QStringLiteral("item"), s.item } });
    QJsonArray placements;
    // These are the request bodies with their verdicts, refused ones included, while each beacon
    // below counts just the placements it still holds.
    for (const QJsonObject &p : m_placementsSent)
        placements.append(p);
    QJsonArray awards;
    for (const Award &a : m_awards) {
        QJsonObject award = awardJson(a);
        award.insert(QStringLiteral("user_id"), a.userId);
        award.insert(QStringLiteral("seed"), a.seed);
        awards.append(award);
    }
    QJsonArray beacons;
    for (const Beacon &b : m_beacons) {
        QJsonObject beacon = beaconJson(b);
        if (b.trueLon) {
            // Adds the true position whatever the status, under its own names, so it can be
            // compared with the mean of the placements in lon and lat.
            beacon.insert(QStringLiteral("true_lon"), *b.trueLon);
            beacon.insert(QStringLiteral("true_lat"), *b.trueLat);
        }
        beacons.append(beacon);
    }
    return { { QStringLiteral("sightings"), sightings }, { QStringLiteral("placements"), placements },
        { QStringLiteral("awards"), awards }, { QStringLiteral("beacons"), beacons } };
}

} // namespace qvn::dev
