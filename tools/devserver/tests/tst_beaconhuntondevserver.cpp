// SPDX-License-Identifier: MIT
// The hunt controller against the dev server: a session from the first list to the last
// upload, with replayed beacon windows on a replay clock.
#include "contribute/api/urlsessioncontributeapi.h"
#include "core/processuntil.h"
#include "core/waitfortask.h"
#include "hunt/beaconhuntcontroller.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonArray>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

constexpr double kLat = 47.5;
constexpr double kLon = 8.5;

// A degree of longitude is 111320 m at the equator, times 0.6755902, the cosine of 47.5°, so about
// 75207 m here. 10 m east is then about 0.000133° more than kLon.
double east(double metres)
{
    return kLon + metres / (111320 * 0.6755902);
}

/// 4:1 heard, its true place 10 m east of the user; 4:3 placed by grace 20 m east; 4:4 confirmed.
QJsonObject corridor()
{
    const auto beacon = [](const char *key, const char *status, double metresEast) {
        QJsonObject b { { "key", key }, { "status", status }, { "building", "HG" },
            { "level_id", "QHV.HG.E" }, { "lon", east(metresEast) }, { "lat", kLat } };
        // The hint circle's centre lies 2 m beyond the true place, well inside its 8 m radius. The
        // list measures to the hint, so 4:1 shows up at 12 m although it stands at 10 m.
        if (QByteArray(status) == "heard")
            b.insert(
                "hint", QJsonObject { { "lon", east(metresEast + 2) }, { "lat", kLat }, { "radius_m", 8 } });
        else if (QByteArray(status) == "placed")
            b.insert("placed_by", "u-grace");
        return b;
    };
    return { { "beacons",
        QJsonArray {
            beacon("4:1", "heard", 10), beacon("4:3", "placed", 20), beacon("4:4", "confirmed", 5) } } };
}

// Keeps the list's order, so a comparison with the result checks the ranking too.
QStringList keysOf(const QList<BeaconHuntItemDTO> &items)
{
    QStringList keys;
    for (const auto &item : items)
        keys.append(item.key);
    return keys;
}

} // namespace

// One server and one controller serve the whole class, and the tests build on each other in the
// order they are declared: request counts, awards and the selected beacon carry over. Moving a
// test or adding a window changes what the later ones see.
class TestBeaconHuntOnDevServer : public QObject
{
    Q_OBJECT

    DevServerThread m_server;
    ReplayClock m_clock { 1'760'000'000 };
    // The trace is just a header whose t0 equals the clock's start; the ranging data comes from
    // window(). The replay keeps a pointer to the clock, so the clock must be declared first.
    SensorReplay m_replay { *SensorTrace::parse("{\"type\":\"header\",\"t0\":1760000000}\n"), &m_clock };
    RecordingFeedback m_feedback;
    // Turns null when the controller is deleted, which is what the last test waits for.
    QPointer<BeaconHuntController> m_hunt;

    // Plays one second of ranging: a single beacon with major 4, stamped with the current time,
    // after which the clock moves on by 1 s. Ten calls therefore make up one upload interval.
    void window(int minor, int rssi)
    {
        RangedBeacon beacon;
        beacon.major = 4;
        beacon.minor = minor;
        beacon.rssi = rssi;
        m_replay.injectRanging({ m_clock.now(), { beacon } });
        m_clock.advance(1);
    }
    // Counts what the server received for the key, under its mutex because its thread may be
    // adding sightings.
    [[nodiscard]] int serverSightings(const QString &key)
    {
        DevState &state = m_server.server().state();
        QMutexLocker lock(&state.mutex);
        return int(std::count_if(state.beacons.received().cbegin(), state.beacons.received().cend(),
            [&](const DevBeacons::Sighting &s) { return s.key == key; }));
    }

private slots:
    void initTestCase()
    {
        DevState &state = m_server.server().state();
        QMutexLocker lock(&state.mutex);
        // The server reads the replay clock too, in milliseconds, so both sides agree on the age
        // of a sighting and on the day.
        state.beacons.nowMs = [this] { return qint64(m_clock.now() * 1000); };
        state.beacons.seed(corridor());
        const QString token = state.issueToken("u-ada");
        // The token is issued and the state is ready, so the mutex is freed before requests can
        // arrive.
        lock.unlock();
        auto api = std::make_shared<URLSessionContributeAPI>(m_server.baseURL(), [token] {
            return ContributeAPI::Headers { { "X-QVN-Token", token.toUtf8() } };
        });
        m_replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        BeaconHuntController::Services services { api, m_replay.locationManagerFactory(),
            m_replay.motionSensorsFactory(), &m_clock, &m_feedback, QStringLiteral("HG"),
            [] {
                // The user stands still at the origin throughout, so the distances in these tests
                // depend on the corridor alone.
                return PositionSnapshot { "QHV.HG.E", 0, 0, kLon, kLat, 3 };
            },
            {} };
        // It gets no parent; the last test frees it through release().
        m_hunt = new BeaconHuntController(std::move(services));
    }

    void theListNearTheUser()
    {
        m_hunt->start();
        QVERIFY(processUntil([this] { return !m_hunt->items().isEmpty() && !m_hunt->loading(); }));
        // 4:1 at 12 m comes before 4:3 at 20 m, and the confirmed 4:4 is left out although it is
        // nearest.
        QCOMPARE(keysOf(m_hunt->items()), (QStringList { "4:1", "4:3" }));
        QVERIFY(std::abs(m_hunt->distanceM(m_hunt->items()[0]).value_or(0) - 12) < 0.01);
    }

    void sightingsReachTheServerEveryTenSeconds()
    {
        window(7, -90); // a beacon the server has never heard of
        // Nine windows of 4:1, from -74 up to -66, and the one of 4:7 make ten seconds on the
        // clock, enough for one upload. The nine are merged into one sighting, so two are sent and
        // not ten.
        for (int s = 1; s < 10; ++s)
            window(1, -75 + s);
        QVERIFY(processUntil([this] { return m_hunt->sightingsSent() == 2; }));
        QCOMPARE(m_server.requests("/api/beacons/sightings"), 1);
        QCOMPARE(serverSightings("4:1"), 1);
        QCOMPARE(serverSightings("4:7"), 1);
        // 4:1 was heard before (it is seeded "heard"): only 4:7 is heard first.
        QCOMPARE(m_hunt->awards().size(), 1);
        QCOMPARE(m_hunt->awards()[0].kind, QStringLiteral("first_sighting"));
        QCOMPARE(m_hunt->awards()[0].key, std::optional<QString>("4:7"));
    }

    void aPlacementAtTheTruePlaceIsValidAndReloadsTheList()
    {
        m_hunt->select(m_hunt->items()[0]);
        // Stronger than the -66 that was the best of the earlier windows, so it sets the peak.
        window(1, -60);
        QCOMPARE(m_hunt->peakRssi(), std::optional(-60.0));
        BeaconPlacement placement;
        placement.key = QStringLiteral("4:1");
        placement.levelId = QStringLiteral("QHV.HG.E");
        // The true place from the seed, not the hint's centre 2 m further on.
        placement.lon = east(10);
        placement.lat = kLat;
        placement.method = BeaconPlacement::Method::manual;
        placement.sessionId = m_hunt->sessionId();
        // Taken before the placement, so that a higher count afterwards can only be the reload
        // that follows it.
        const int listsBefore = m_server.requests("/api/beacons/hunt");
        const auto result = waitForTask(m_hunt->submitPlacement(placement));
        QVERIFY2(result.valid, qPrintable(result.message));
        QCOMPARE(result.status, std::optional(BeaconStatus::placed));
        QCOMPARE(result.points.size(), 1);
        // The first sighting of 4:7 from the test before, plus the award for this placement.
        QCOMPARE(m_hunt->awards().size(), 2);
        QVERIFY(processUntil(
            [&] { return m_server.requests("/api/beacons/hunt") > listsBefore && !m_hunt->loading(); }));
        // The beacon waits for someone else to confirm it: gone from this user's list, still selected.
        QVERIFY(!keysOf(m_hunt->items()).contains("4:1"));
        QCOMPARE(m_hunt->selected()->key, QStringLiteral("4:1"));
    }

    void stopSendsTheLastSightingsAndAStartKeepsTheSession()
    {
        // One more second does not complete an upload interval, so it takes the stop to send this
        // sighting.
        window(9, -80);
        m_hunt->stop();
        QVERIFY(processUntil([this] { return serverSightings("4:9") == 1; }));
        const QString session = m_hunt->sessionId();
        m_hunt->start();
        QCOMPARE(m_hunt->sessionId(), session);
    }

    void aReleasedControllerLivesUntilItsLastUploadEnds()
    {
        window(8, -80);
        // The answer is held back so that the upload is still under way when the controller is
        // released.
        m_server.holdAnswers("/api/beacons/sightings");
        m_hunt->stop();
        m_hunt->release();
        QVERIFY(processUntil([this] { return m_server.heldAnswers().size() == 1; }));
        // Delivers a deletion that may already be queued. Had release() asked for one at once, the
        // controller would be gone here and the next check would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_hunt);
        m_server.stopHolding();
        QVERIFY(m_server.releaseAnswer(m_server.heldAnswers()[0].id));
        // The deletion is queued at some point after the answer arrives, so each round of the wait
        // delivers deferred deletes again.
        QVERIFY(processUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !m_hunt;
        }));
        QCOMPARE(serverSightings("4:8"), 1);
    }
};

QTEST_GUILESS_MAIN(TestBeaconHuntOnDevServer)
#include "tst_beaconhuntondevserver.moc"
