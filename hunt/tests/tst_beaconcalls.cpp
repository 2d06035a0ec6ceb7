// SPDX-License-Identifier: MIT
// The hunt's four calls on a recording fake: what each sends and how answers and failures read.
#include "contribute/api/contributeapierror.h"
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "core/waitfortask.h"
#include "hunt/beaconcalls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

/// A recording server whose answers are an empty hunt list until a test says otherwise.
std::shared_ptr<test::RecordingContributeAPI> recordingAPI()
{
    auto api = std::make_shared<test::RecordingContributeAPI>();
    // The fake gives this answer to a request when no other has been set, so a test changes it
    // just before a call that needs another shape.
    api->otherwise = { R"({"items":[]})", 200 };
    return api;
}

/// The user-facing text of the call's failure; "" when it succeeded.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    // Waiting on the task rethrows what it threw, so a failed call lands in the catch below. Only
    // APIFailure is turned into text; another exception type passes on and fails the test.
    try {
        waitForTask(std::move(task));
    } catch (const APIFailure &failure) {
        return failure.userText();
    }
    return {};
}

} // namespace

class TestBeaconCalls : public QObject
{
    Q_OBJECT
private slots:
    // Runs the calls in turn on one fake and checks them afterwards by index, so the order of the
    // calls here fixes what sent[0] to sent[3] hold.
    void requests()
    {
        auto api = recordingAPI();
        // Longitude comes before latitude: 1.5 must show up as lon and 2.25 as lat in the path
        // below.
        waitForTask(beaconHunt(api, 1.5, 2.25, QStringLiteral("L2"), std::nullopt, 12));
        waitForTask(beaconLeaderboard(api, QStringLiteral("week")));
        api->otherwise = { R"({"accepted":0})", 200 };
        // An empty list of sightings is still posted; the count of four requests below relies on
        // it.
        const auto ack = waitForTask(postBeaconSightings(api, QStringLiteral("s1"), {}));
        QCOMPARE(ack.accepted, 0);
        BeaconPlacement placement;
        placement.key = QStringLiteral("1:2");
        api->otherwise = { R"({"valid":false,"reason":"weak_signal"})", 200 };
        QCOMPARE(waitForTask(postBeaconPlacement(api, placement)).reason, QStringLiteral("weak_signal"));

        QCOMPARE(api->sent.size(), 4);
        QCOMPARE(api->sent[0].method, QByteArray("GET"));
        // Coordinates carry seven decimals and the keys stand in alphabetical order. The
        // std::nullopt argument adds no key at all, not an empty one.
        QCOMPARE(api->sent[0].path,
            QStringLiteral("/api/beacons/hunt?lat=2.2500000&level=L2&limit=12&lon=1.5000000"));
        QCOMPARE(api->sent[0].body, std::nullopt);
        QVERIFY(api->sent[0].headers.isEmpty());
        QCOMPARE(api->sent[1].path, QStringLiteral("/api/beacons/leaderboard?period=week"));
        QCOMPARE(api->sent[2].path, QStringLiteral("/api/beacons/sightings"));
        QCOMPARE(api->sent[2].headers.value("Content-Type"), QByteArray("application/json"));
        // Both bodies are compared as parsed objects, so key order and spacing do not matter.
        QCOMPARE(QJsonDocument::fromJson(*api->sent[2].body).object(),
            (QJsonObject { { "session_id", "s1" }, { "items", QJsonArray() } }));
        QCOMPARE(api->sent[3].method, QByteArray("POST"));
        QCOMPARE(QJsonDocument::fromJson(*api->sent[3].body).object(), placement.jsonObject());
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString decoding = QStringLiteral("Unexpected server answer (/api/beacons/placements)");
        // 199 and 300 sit just outside the 2xx range, so both read as server errors.
        QTest::newRow("199") << 199 << QByteArray() << "Server error 199";
        QTest::newRow("300") << 300 << QByteArray() << "Server error 300";
        QTest::newRow("0, not HTTP") << 0 << QByteArray() << "Server error 0";
        // A 2xx status alone is not success: the empty body does not decode, so the text names the
        // path instead of the status.
        QTest::newRow("204 empty") << 204 << QByteArray() << decoding;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << decoding;
        QTest::newRow("200 wrong type") << 200 << QByteArray(R"({"valid":"yes"})") << decoding;
        // Unknown members are ignored. The empty text means that no failure is expected.
        QTest::newRow("200 extra members") << 200 << QByteArray(R"({"valid":true,"more":1})") << QString();
        // A JSON detail is taken out of its object, a plain body is quoted as it is, and an empty
        // one leaves no colon behind.
        QTest::newRow("404 detail") << 404 << QByteArray(R"({"detail":"no such beacon"})")
                                    << "Server error 404: no such beacon";
        QTest::newRow("500 text") << 500 << QByteArray("boom") << "Server error 500: boom";
        QTest::newRow("502 empty") << 502 << QByteArray() << "Server error 502";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        auto api = recordingAPI();
        api->otherwise = { body, status };
        QCOMPARE(failureOf(postBeaconPlacement(api, BeaconPlacement {})), text);
    }

    // JSON has no NaN or infinity, so both posts must fail before a request reaches the fake.
    void nonFiniteBodyIsNotSent()
    {
        auto api = recordingAPI();
        BeaconPlacement placement;
        placement.x = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!failureOf(postBeaconPlacement(api, placement)).isEmpty());
        BeaconSighting sighting;
        sighting.spreadM = std::numeric_limits<double>::infinity();
        QVERIFY(!failureOf(postBeaconSightings(api, QStringLiteral("s"), { sighting })).isEmpty());
        QVERIFY(api->sent.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBeaconCalls)
#include "tst_beaconcalls.moc"
