// SPDX-License-Identifier: MIT
// The location stack on a replayed trace: the sensor recorders it makes hear the replay.
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "platform/replay/replayclock.h"
#include "positioning/service/sensorrecorder.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

// Ten seconds from t0 = 1.8e9: a fix, a beacon window and the pedometer at 2 m and 5 m.
constexpr const char *kTrace
    = R"({"type":"header","format":"qvn-trace","building":"HG","origin":{"lon":7.4386,"lat":46.9511},"t0":1800000000}
{"type":"gps","t":1800000001,"lat":46.9512,"lon":7.4387,"accuracy":8}
{"type":"beacons","t":1800000002,"readings":[{"key":"101:1004","rssi":-70}]}
{"type":"pedometer","t":1800000003,"steps":3,"distanceM":2}
{"type":"pedometer","t":1800000008,"steps":7,"distanceM":5}
)";

// A walk that ends outdoors with a fix every second.
constexpr const char *kOutdoorEnd
    = R"({"type":"header","format":"qvn-trace","building":"HG","origin":{"lon":7.4386,"lat":46.9511},"t0":1800000000}
{"type":"gps","t":1800000001,"lat":46.9514,"lon":7.4387,"accuracy":8}
{"type":"gps","t":1800000002,"lat":46.9513,"lon":7.4387,"accuracy":8}
{"type":"gps","t":1800000003,"lat":46.9512,"lon":7.4387,"accuracy":8}
)";

RealtimeClient::Hooks noRelay()
{
    RealtimeClient::Hooks hooks;
    hooks.hasSessionToken = [] { return false; };
    hooks.fetchConnectionToken = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    hooks.webSocketUrl = [] { return QUrl(); };
    return hooks;
}

} // namespace

class TestLocationStack : public QObject
{
    Q_OBJECT

private slots:
    void recordersHearTheReplay()
    {
        QTemporaryDir dir;
        QFile trace(dir.filePath(QStringLiteral("walk.ndjson")));
        QVERIFY(trace.open(QIODevice::WriteOnly));
        trace.write(kTrace);
        trace.close();
        AppConfig config;
        config.baseURL = QUrl(QStringLiteral("http://127.0.0.1:1"));
        APIClient api(config);
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        RealtimeClient realtime(noRelay());
        LocationStack::Options options;
        options.traceFile = trace.fileName();
        LocationStack stack(api, settings, realtime, options);

        const auto recorder = stack.sensorRecorderFactory()();
        recorder->requestPermissions();
        QVERIFY(recorder->bluetoothOn() == std::optional(true));
        recorder->start(true);
        stack.replayClock()->advance(4);
        QCOMPARE(recorder->stats().distanceM, 2.0);
        stack.replayClock()->advance(6);
        QCOMPARE(recorder->stats().steps, qint64(7));
        QCOMPARE(recorder->stats().distanceM, 5.0);
        QVERIFY(recorder->lastFix());
        QCOMPARE(std::get<0>(*recorder->lastFix()), 46.9512);

        const auto chunk = recorder->buffer().drain();
        QCOMPARE(chunk.at("locations").size(), size_t(1));
        QCOMPARE(chunk.at("beacon_scans").size(), size_t(1));
        QCOMPARE(chunk.at("pedometer").back().at(0).get<double>(), 1800000008.0); // the trace's own times
    }

    // A minute after the walk ended the own position is still a fresh one where the walk
    // left the user when the stack holds the replay's end (the app window), an old one when not.
    void heldReplayKeepsThePositionFresh_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<double>("age");
        QTest::newRow("held") << true << 0.0;
        QTest::newRow("not held") << false << 60.0;
    }
    void heldReplayKeepsThePositionFresh()
    {
        QFETCH(bool, hold);
        QFETCH(double, age);
        QTemporaryDir dir;
        QFile trace(dir.filePath(QStringLiteral("walk.ndjson")));
        QVERIFY(trace.open(QIODevice::WriteOnly));
        trace.write(kOutdoorEnd);
        trace.close();
        AppConfig config;
        config.baseURL = QUrl(QStringLiteral("http://127.0.0.1:1"));
        APIClient api(config);
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        RealtimeClient realtime(noRelay());
        LocationStack::Options options;
        options.traceFile = trace.fileName();
        options.holdAtEnd = hold;
        LocationStack stack(api, settings, realtime, options);
        LocationService &service = *stack.service();
        service.start();
        stack.replayClock()->setNow(1800000003 + 60);
        QCoreApplication::processEvents(); // fixes arrive in events of their own
        const std::optional<MyLocation> here = service.current();
        QVERIFY(here);
        QCOMPARE(here->lat, 46.9512);
        QCOMPARE(stack.replayClock()->now() - here->timestamp, age);
    }
};

QTEST_GUILESS_MAIN(TestLocationStack)
#include "tst_locationstack.moc"
