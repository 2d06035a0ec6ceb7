// SPDX-License-Identifier: MIT
// The dev server's beacon hunt through the app's hunt calls: the list near a place, the
// judging of placements, first sightings, the daily cap, the leaderboard and refused bodies.
#include "contribute/api/contributeapierror.h"
#include "contribute/api/urlsessioncontributeapi.h"
#include "core/waitfortask.h"
#include "hunt/beaconcalls.h"
#include "hunt/engine/beaconquery.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"

#include <QJsonArray>
#include <QtTest>
#include <atomic>

using namespace qvn;
using namespace qvn::dev;

namespace {

// A corridor running east at 47.5° N: 1 m east is about 1.33e-5° of longitude, 1 m north 9e-6°.
constexpr double kOriginLat = 47.5;
constexpr double kOriginLon = 8.5;
// 111320 m per degree of longitude at the equator, times 0.6755902, the cosine of 47.5°.
constexpr double kDegPerMEast = 1 / (111320 * 0.6755902);
constexpr double kDegPerMNorth = 1 / 111132.0;

double eastOfOrigin(double metres)
{
    return kOriginLon + metres * kDegPerMEast;
}

// The place given is the true one, on the origin's latitude. The hint's centre is 2 m further
// east, so list distances are 2 m more than metresEast, while placements are judged against
// metresEast itself.
QJsonObject beacon(const QString &key, const QString &status, double metresEast,
    const QString &building = "HG", const QString &level = "QHV.HG.E")
{
    QJsonObject b { { "key", key }, { "status", status }, { "building", building }, { "level_id", level },
        { "lon", eastOfOrigin(metresEast) }, { "lat", kOriginLat }, { "z", 2.5 } };
    if (status == "heard" || status == "unknown")
        b.insert("hint",
            QJsonObject {
                { "lon", eastOfOrigin(metresEast + 2) }, { "lat", kOriginLat }, { "radius_m", 8 } });
    // The placer matters: ada may confirm a beacon placed by grace, but a user is not offered
    // their own placement to confirm.
    if (status == "placed")
        b.insert("placed_by", "u-grace");
    return b;
}

/// Beacons along the corridor: 4:1 heard 10 m east, 4:2 heard 30 m east on the floor above,
/// 4:3 placed by grace 20 m east, 4:4 confirmed, 5:1 in another building.
QJsonObject beaconCorridor()
{
    // HG has a placed beacon and ML has none, which decides whether a first placement earns the
    // building bonus. grace's 35 seeded points appear in the week and all-time boards but not in
    // the day's.
    return { { "beacons",
                 QJsonArray { beacon("4:1", "heard", 10), beacon("4:2", "unknown", 30, "HG", "QHV.HG.1"),
                     beacon("4:3", "placed", 20), beacon("4:4", "confirmed", 5),
                     beacon("5:1", "heard", 12, "ML") } },
        { "points",
            QJsonArray {
                QJsonObject { { "user_id", "u-grace" }, { "kind", "placement" }, { "points", 35 } } } } };
}

// The fixed ts lies almost two years before m_now, and placements based on such a sighting are
// still accepted. The server thus goes by when it received a sighting, and a test ages one by
// moving m_now.
BeaconSighting sighting(const QString &key, double rssi)
{
    BeaconSighting s;
    s.key = key;
    s.rssi = rssi;
    s.ts = 1.7e9;
    return s;
}

// Leaves distanceToPeakM unset, which the server accepts; placementVerdicts fills it in to test
// its limit.
BeaconPlacement placementAt(const QString &key, double metresEast)
{
    BeaconPlacement p;
    p.key = key;
    p.levelId = QStringLiteral("QHV.HG.E");
    p.lon = eastOfOrigin(metresEast);
    p.lat = kOriginLat;
    p.method = BeaconPlacement::Method::manual;
    return p;
}

// Keeps the order of the answer, so comparisons check the ranking as well as the contents.
QStringList huntKeysOf(const BeaconHuntDTO &hunt)
{
    QStringList keys;
    for (const auto &item : hunt.items)
        keys.append(item.key);
    return keys;
}

// Writes each award as kind and points, such as "placement 5". A missing list gives the same empty
// result as an empty one.
QStringList awardsOf(const std::optional<QList<BeaconPointAwardDTO>> &points)
{
    QStringList out;
    for (const auto &award : points.value_or(QList<BeaconPointAwardDTO> {}))
        out.append(award.kind + u' ' + QString::number(award.points));
    return out;
}

} // namespace

// Each test function and data row starts with a new server, seeded with the corridor, and with two
// signed-in users. The tests reach the server through the app's own calls and move time by
// changing m_now.
class TestBeaconRoutes : public QObject
{
    Q_OBJECT

    std::optional<DevServerThread> m_server;
    // Atomic because the test changes it while the server thread reads it through nowMs.
    std::atomic<qint64> m_now { 1'760'000'000'000 }; // a weekday at noon in October 2025
    std::shared_ptr<URLSessionContributeAPI> ada;
    std::shared_ptr<URLSessionContributeAPI> grace;

    // Takes a token straight from the server's state instead of going through the login route, and
    // gives back an API object that sends it with its requests. It locks the state's mutex, so the
    // caller must not hold it.
    std::shared_ptr<URLSessionContributeAPI> signIn(const QString &userId)
    {
        DevState &state = m_server->server().state();
        QMutexLocker lock(&state.mutex);
        const QString token = state.issueToken(userId);
        return std::make_shared<URLSessionContributeAPI>(m_server->baseURL(), [token] {
            return ContributeAPI::Headers { { "X-QVN-Token", token.toUtf8() } };
        });
    }

private slots:
    void init()
    {
        m_server.emplace();
        DevState &state = m_server->server().state();
        QMutexLocker lock(&state.mutex);
        // In place before the seed is loaded, so that a time read while seeding is the test's as
        // well.
        state.beacons.nowMs = [this] { return m_now.load(); };
        state.beacons.seed(beaconCorridor());
        // signIn takes the same mutex.
        lock.unlock();
        ada = signIn("u-ada");
        grace = signIn("u-grace");
    }
    void cleanup()
    {
        // Both API objects go before the server they talk to.
        ada.reset();
        grace.reset();
        m_server.reset();
    }

    void huntList_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("keys");
        // Measured to the hints, 4:1 is at 12 m, 4:3 at 20 m on the same level, and 4:2 at 32 m on
        // the floor above. 4:4 is nearest of them but confirmed, so it is left out.
        QTest::newRow("the level's nearest first, none confirmed")
            << "HG" << 12 << QStringList { "4:1", "4:3", "4:2" };
        // The hint of 5:1 is at 14 m, which puts it between 4:1 and 4:3.
        QTest::newRow("no building: all buildings") << "" << 12 << QStringList { "4:1", "5:1", "4:3", "4:2" };
        // A limit below the range is raised and not refused, so one item still comes back.
        QTest::newRow("limit 0 counts as 1") << "HG" << 0 << QStringList { "4:1" };
        QTest::newRow("limit 99 counts as 50") << "HG" << 99 << QStringList { "4:1", "4:3", "4:2" };
    }
    void huntList()
    {
        QFETCH(QString, building);
        QFETCH(int, limit);
        QFETCH(QStringList, keys);
        // An empty building in the row means that no building is sent at all.
        const auto hunt = waitForTask(beaconHunt(ada, kOriginLon, kOriginLat, QStringLiteral("QHV.HG.E"),
            building.isEmpty() ? std::nullopt : std::optional(building), limit));
        QCOMPARE(huntKeysOf(hunt), keys);
        QVERIFY(hunt.tips && !hunt.tips->isEmpty());
        // 4:1 leads in each of the four rows, so the checks below hold for all of them. Its 12 m
        // are the true 10 m plus the hint's offset of 2 m, and the bearing is due east.
        const BeaconHuntItemDTO &first = hunt.items.first();
        QCOMPARE(first.distanceM.value_or(-1), 12.0);
        QCOMPARE(first.bearingDeg.value_or(-1), 90.0);
        QCOMPARE(first.sameLevel, std::optional(true));
        QCOMPARE(first.goal, std::optional<QString>("place"));
        QCOMPARE(first.pointsOnOffer(), 5); // the building has a placed beacon: no bonus
    }

    void aPlacedBeaconIsToConfirm()
    {
        // Asks without a level this time; the goal and the points do not depend on one.
        const auto hunt
            = waitForTask(beaconHunt(ada, kOriginLon, kOriginLat, std::nullopt, QStringLiteral("HG"), 12));
        const auto placed
            = std::find_if(hunt.items.begin(), hunt.items.end(), [](auto &i) { return i.key == "4:3"; });
        QVERIFY(placed != hunt.items.end());
        QCOMPARE(placed->goal, std::optional<QString>("confirm"));
        QCOMPARE(placed->pointsOnOffer(), 10);
    }

    // The rows sit close to the limits. -80.5 is too weak and -80 is enough; 8.5 m to the peak is
    // too far and 8 m is not; 3.5 m off the true place fails and 2.5 m passes. 4:1 stands 10 m
    // east, so 13.5 is 3.5 m off.
    void placementVerdicts_data()
    {
        QTest::addColumn<double>("rssi"); // 0: no sighting
        QTest::addColumn<qint64>("sightingAgeS");
        QTest::addColumn<double>("toPeakM");
        QTest::addColumn<double>("metresEast");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no sighting") << 0.0 << qint64(0) << 1.0 << 10.0 << "no_sightings";
        QTest::newRow("sighting over an hour old") << -70.0 << qint64(3601) << 1.0 << 10.0 << "no_sightings";
        QTest::newRow("weak") << -80.5 << qint64(0) << 1.0 << 10.0 << "weak_signal";
        QTest::newRow("peak far away") << -70.0 << qint64(0) << 8.5 << 10.0 << "distance_to_peak";
        // Both distances are wrong here, and the reason shows that the peak is checked before the
        // place.
        QTest::newRow("peak far and place far") << -70.0 << qint64(0) << 9.0 << 14.0 << "distance_to_peak";
        QTest::newRow("3.5 m off") << -70.0 << qint64(0) << 1.0 << 13.5 << "too_far";
        // Signal and peak distance lie exactly on their limits, which still count as good. An
        // empty reason stands for an accepted placement.
        QTest::newRow("2.5 m off at -80") << -80.0 << qint64(0) << 8.0 << 12.5 << "";
    }
    void placementVerdicts()
    {
        QFETCH(double, rssi);
        QFETCH(qint64, sightingAgeS);
        QFETCH(double, toPeakM);
        QFETCH(double, metresEast);
        QFETCH(QString, reason);
        // The sighting is sent first and the clock moved afterwards, so the server sees it as
        // sightingAgeS old when the placement arrives. At 3601 s it is one second past the hour
        // and no longer counts.
        if (rssi < 0)
            waitForTask(postBeaconSightings(ada, "s1", { sighting("4:1", rssi) }));
        m_now += sightingAgeS * 1000;
        BeaconPlacement placement = placementAt("4:1", metresEast);
        placement.distanceToPeakM = toPeakM;
        const auto verdict = waitForTask(postBeaconPlacement(ada, placement));
        QCOMPARE(verdict.valid, std::optional(reason.isEmpty()));
        QCOMPARE(verdict.reason.value_or(""), reason);
        QVERIFY(verdict.beacon);
        // A refused placement leaves the beacon as it was seeded, "heard"; an accepted one makes
        // it "placed".
        QCOMPARE(verdict.beacon->status.value_or(""), reason.isEmpty() ? "placed" : "heard");
    }

    void placingAndConfirming()
    {
        // ada needs a recent sighting of her own for both beacons, otherwise both placements would
        // be refused with "no_sightings".
        waitForTask(postBeaconSightings(ada, "s1", { sighting("4:1", -60), sighting("4:3", -60) }));
        // Half a metre from the true place at 10 m, so it is accepted.
        const auto placed = waitForTask(postBeaconPlacement(ada, placementAt("4:1", 10.5)));
        QCOMPARE(awardsOf(placed.points), (QStringList { "placement 5" }));
        // Only someone else can confirm it.
        QVERIFY(!huntKeysOf(
            waitForTask(beaconHunt(ada, kOriginLon, kOriginLat, std::nullopt, QStringLiteral("HG"), 12)))
                     .contains("4:1"));
        const auto forGrace
            = waitForTask(beaconHunt(grace, kOriginLon, kOriginLat, std::nullopt, QStringLiteral("HG"), 12));
        // The same beacon that has left ada's list leads grace's, now with the goal to confirm it.
        QCOMPARE(forGrace.items.first().key, QStringLiteral("4:1"));
        QCOMPARE(forGrace.items.first().goal, std::optional<QString>("confirm"));
        // grace's placement of 4:3 sits at its true place; 0.8 m off agrees with it.
        const auto confirmed = waitForTask(postBeaconPlacement(ada, placementAt("4:3", 20.8)));
        QCOMPARE(confirmed.beacon->status, std::optional<QString>("confirmed"));
        QVERIFY(confirmed.beacon->confirmedAt);
        QCOMPARE(awardsOf(confirmed.points), (QStringList { "confirmation 10" }));
        // Asked by grace, so "me" is her row and the rank of 2 is hers.
        const auto board = waitForTask(beaconLeaderboard(grace, "day"));
        QCOMPARE(board.items.size(), 2);
        QCOMPARE(board.items[0].userId, std::optional<QString>("u-ada"));
        QCOMPARE(board.items[0].points, 5 + 10); // 4:1 and 4:3 were heard before: no first sightings
        QCOMPARE(board.items[1].userId, std::optional<QString>("u-grace"));
        // She did nothing herself in this test: the points come from ada confirming her placement
        // of 4:3. Her seeded 35 do not count for today.
        QCOMPARE(board.items[1].points, 10);
        QCOMPARE(board.me->rank, std::optional<qint64>(2));
    }

    void theFirstPlacementOfABuildingEarnsTheBonus()
    {
        // 5:1 is the one beacon in ML and nothing is placed there yet. In HG the seeded 4:3
        // already rules the bonus out, so the same placement there brings 5 points alone.
        waitForTask(postBeaconSightings(ada, "s1", { sighting("5:1", -60) }));
        const auto placed = waitForTask(postBeaconPlacement(ada, placementAt("5:1", 12)));
        QCOMPARE(awardsOf(placed.points), (QStringList { "placement 5", "first_in_building 20" }));
    }

    // Only a beacon nobody has heard earns a first sighting: one the server never knew or one
    // seeded "unknown", not one seeded as heard, placed or confirmed.
    void aFirstSightingIsOfABeaconNobodyHeard_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("first");
        QTest::newRow("never known") << "9:1" << true;
        QTest::newRow("seeded unknown") << "4:2" << true;
        QTest::newRow("seeded heard") << "4:1" << false;
        QTest::newRow("seeded placed") << "4:3" << false;
        QTest::newRow("seeded confirmed") << "4:4" << false;
    }
    void aFirstSightingIsOfABeaconNobodyHeard()
    {
        QFETCH(QString, key);
        QFETCH(bool, first);
        const auto answer = waitForTask(postBeaconSightings(ada, "s1", { sighting(key, -70) }));
        // The key is reported as new in the same cases in which it earns the point.
        QCOMPARE(answer.newBeacons.value_or(QStringList {}), first ? QStringList { key } : QStringList {});
        QCOMPARE(awardsOf(answer.points), first ? QStringList { "first_sighting 1" } : QStringList {});
        // Once ada has reported it, the beacon counts as heard for other users too, so grace gets
        // nothing in any row.
        const auto again = waitForTask(postBeaconSightings(grace, "s2", { sighting(key, -65) }));
        QCOMPARE(awardsOf(again.points), QStringList {});
    }

    void firstSightingsAndTheDailyCap()
    {
        // Seventy beacons the server does not know, each worth 1 point, against a cap of 60 a day.
        QList<BeaconSighting> many;
        for (int i = 0; i < 70; ++i)
            many.append(sighting(QStringLiteral("9:%1").arg(i), -70));
        const auto first = waitForTask(postBeaconSightings(ada, "s1", many));
        QCOMPARE(first.accepted, std::optional<qint64>(70));
        // The cap limits the points and not what is recorded: all 70 are new, 60 earn an award.
        // That is why grace, with her own cap untouched, gets nothing for the three she repeats.
        QCOMPARE(first.newBeacons->size(), 70);
        QCOMPARE(first.points->size(), 60);
        const auto again = waitForTask(postBeaconSightings(grace, "s2", many.mid(0, 3)));
        QCOMPARE(again.newBeacons->size(), 0);
        QCOMPARE(again.points->size(), 0);
        QCOMPARE(waitForTask(beaconLeaderboard(ada, "day")).me->today, std::optional<qint64>(60));
        // One day in milliseconds. The day's count starts again at 0, and with no points today the
        // board has no rows.
        m_now += 24 * 3600 * 1000;
        const auto nextDay = waitForTask(beaconLeaderboard(ada, "day"));
        QCOMPARE(nextDay.me->today, std::optional<qint64>(0));
        QCOMPARE(nextDay.items.size(), 0);
    }

    // Rows are ordered by points, highest first. Eight days on, ada's point has dropped out of the
    // week but stays in "all".
    void leaderboardPeriods_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<qint64>("daysLater");
        QTest::addColumn<QStringList>("rows"); // user points
        QTest::newRow("day") << "day" << qint64(0) << QStringList { "u-ada 1" };
        QTest::newRow("week") << "week" << qint64(0) << QStringList { "u-grace 35", "u-ada 1" };
        // The seeded 35 points are still in the week after eight days, unlike the point earned
        // during the test.
        QTest::newRow("week, eight days on") << "week" << qint64(8) << QStringList { "u-grace 35" };
        QTest::newRow("all, eight days on") << "all" << qint64(8) << QStringList { "u-grace 35", "u-ada 1" };
    }
    void leaderboardPeriods()
    {
        QFETCH(QString, period);
        QFETCH(qint64, daysLater);
        QFETCH(QStringList, rows);
        waitForTask(postBeaconSightings(ada, "s1", { sighting("4:2", -70) })); // heard first: a point today
        m_now += daysLater * 24 * 3600 * 1000;
        const auto board = waitForTask(beaconLeaderboard(ada, period));
        QStringList got;
        // Gives the form the rows use, such as "u-grace 35".
        for (const auto &row : board.items)
            got.append(row.userId.value_or("") + u' ' + QString::number(row.points));
        QCOMPARE(got, rows);
        // The cap is stated twice in the answer, in the rules and in the user's own row, and both
        // must agree with the 60 that firstSightingsAndTheDailyCap runs into.
        QCOMPARE(board.rules->dailyCap, std::optional<qint64>(60));
        QCOMPARE(board.me->dailyCap, std::optional<qint64>(60));
    }

    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("not JSON") << QByteArray("POST") << "/api/beacons/sightings" << QByteArray("[") << 400;
        QTest::newRow("items not a list")
            << QByteArray("POST") << "/api/beacons/sightings" << QByteArray(R"({"items":{}})") << 400;
        // A number written as text is refused and not converted.
        QTest::newRow("rssi a text") << QByteArray("POST") << "/api/beacons/sightings"
                                     << QByteArray(R"({"items":[{"key":"4:1","rssi":"-70","ts":1}]})") << 400;
        // Well-formed JSON with an empty list; the padding takes the body just past 1024 * 1024
        // bytes, and the answer is 400 as for the other bad bodies.
        QTest::newRow("over 1 MB") << QByteArray("POST") << "/api/beacons/sightings"
                                   << QByteArray(R"({"items":[], "pad":")") + QByteArray(1024 * 1024, 'x')
                + "\"}" << 400;
        QTest::newRow("placement without level")
            << QByteArray("POST") << "/api/beacons/placements"
            << QByteArray(R"({"key":"4:1","lon":8,"lat":47,"method":"manual"})") << 400;
        QTest::newRow("unknown method")
            << QByteArray("POST") << "/api/beacons/placements"
            << QByteArray(R"({"key":"4:1","level_id":"L","lon":8,"lat":47,"method":"x"})") << 400;
        // The body itself is complete and valid, so the answer is 404 for the missing beacon and
        // not 400.
        QTest::newRow("unknown beacon")
            << QByteArray("POST") << "/api/beacons/placements"
            << QByteArray(R"({"key":"7:7","level_id":"L","lon":8,"lat":47,"method":"manual"})") << 404;
        QTest::newRow("unknown period")
            << QByteArray("GET") << "/api/beacons/leaderboard?period=year" << QByteArray() << 400;
    }
    void refusedRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Raw requests, because the typed calls could not produce bodies like these. A GET is sent
        // without a body.
        const auto answer
            = waitForTask(ada->rawRequest(method, path, method == "GET" ? std::nullopt : std::optional(body),
                { { "Content-Type", "application/json" } }));
        QCOMPARE(answer.status, status);
        // The app's own reader must find a message in the answer, and the line below checks that
        // the server puts it in "detail" as text.
        QVERIFY(!beaconErrorDetail(answer.body).isEmpty());
        QVERIFY(QJsonDocument::fromJson(answer.body).object().value("detail").isString());
    }

    // The sample campus's beacons as the server reads them: each building has some to hunt,
    // and every hint circle holds the beacon's true place.
    void theSampleCampusHasBeaconsToHunt()
    {
        // Works on DevBeacons directly, without a server or the corridor seed.
        DevBeacons beacons;
        QVERIFY(beacons.loadFrom(DevVenueFiles::defaultRoot()));
        QHash<QString, QJsonObject> truth;
        // The true places are taken from the dump, since the hunt's answer is used here for its
        // goals and hints.
        for (const QJsonValue &b : beacons.dump().value("beacons").toArray())
            truth.insert(b["key"].toString(), b.toObject());
        for (const QString building : { "HG", "NW", "FO" }) {
            // No position or level is given, and 50 is the highest limit the list allows, so as
            // many items as possible are checked.
            const QJsonArray items
                = beacons.hunt("u-ada", {}, {}, {}, building, 50).answer.value("items").toArray();
            QVERIFY2(items.size() >= 5, qPrintable(building));
            QSet<QString> goals;
            for (const QJsonValue &item : items) {
                goals.insert(item["goal"].toString());
                const QJsonObject hint = item["hint"].toObject();
                const QJsonObject place = truth.value(item["key"].toString());
                // Turns the offset from the hint's centre to the true place into metres. The east
                // part is shortened by the cosine of the latitude; the straight distance of the
                // two must not exceed the hint's radius.
                const double north = (place["true_lat"].toDouble() - hint["lat"].toDouble()) * 111132;
                const double eastOfOrigin = (place["true_lon"].toDouble() - hint["lon"].toDouble()) * 111320
                    * std::cos(hint["lat"].toDouble() * M_PI / 180);
                QVERIFY2(std::hypot(north, eastOfOrigin) <= hint["radius_m"].toDouble(),
                    qPrintable(item["key"].toString()));
            }
            // Both goals must occur in each building, and no other.
            QCOMPARE(goals, (QSet<QString> { "place", "confirm" }));
        }
    }

    void resetStartsAgainFromTheSeed()
    {
        // Finished before the mutex is taken below, as the server needs the state to answer it.
        waitForTask(postBeaconSightings(ada, "s1", { sighting("4:1", -70) }));
        DevState &state = m_server->server().state();
        QMutexLocker lock(&state.mutex);
        QCOMPARE(state.beacons.dump().value("sightings").toArray().size(), 1);
        // Drops the received sighting and returns to the five beacons that init seeded, not to an
        // empty list.
        state.beacons.reset();
        QCOMPARE(state.beacons.dump().value("sightings").toArray().size(), 0);
        QCOMPARE(state.beacons.dump().value("beacons").toArray().size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestBeaconRoutes)
#include "tst_beaconroutes.moc"
