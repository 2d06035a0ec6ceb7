// SPDX-License-Identifier: MIT
// The live provider against the replay tool. One trace of the sample campus is played twice:
// through the PositionProvider (bundle downloaded from the dev server, sensors from the trace
// replay, GPS fixes and compass headings forwarded the way the location service forwards them)
// and through FusionReplay on the same bundle. Both feed one deterministic engine the same
// inputs in the same order, so every published fused estimate must be equal, field by field.
#include "core/waitfortask.h"
#include "platform/replay/sensorreplay.h"
#include "positioning/service/positionprovider.h"
#include "positioning/service/tests/withserver/serverrig.h"
#include "tools/fusionreplay/fusionreplay.h"

#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace qvn;
using qvn::test::ServerRig;

namespace {

QString campusFile(const QString &relative)
{
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/") + relative;
}

// What the provider published: per beacon window, the fused value it published then (none
// when `fused` did not change in that window).
struct ProviderRun
{
    QList<double> windowT;
    QList<std::optional<FusedEstimate>> published;
    LocalizerBundle::Ptr bundle; ///< the bundle the provider downloaded and ran on
};

// The provider as the app runs it: level elevations and lift footprints handed over before the
// start, GPS fixes and headings from a location manager of their own (the location service's).
ProviderRun runProvider(const SensorTrace &trace, const campus::ScenarioTrace &scenario)
{
    ProviderRun run;
    ServerRig server;
    // The provider runs before the trace's first record: the sensors' readings stamped with
    // the trace's start reach it as they reach the replay tool. Half a second keeps every
    // clock sum exact, so motion times come back unchanged through the uptime offset.
    ReplayClock clock(trace.t0 - 0.5);
    SensorReplay replay(trace, &clock);
    replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    PositionProvider provider(server.store(),
        { replay.locationManagerFactory(), replay.motionSensorsFactory(), [&clock] { return clock.now(); } });
    std::map<QString, double> elevations;
    for (const auto &level : scenario.beacons.header.levels)
        elevations[level.id] = level.elevationM;
    provider.setLevelElevationM(elevations);
    std::vector<LiftUnit> units;
    for (const auto &l : scenario.lifts)
        units.push_back({ l.levelId, l.lon, l.lat, l.areaM2 > 0 ? std::optional(l.areaM2) : std::nullopt });
    provider.setLiftUnits(units);

    const auto location = replay.locationManagerFactory()();
    QObject::connect(location.get(), &LocationManager::locationsUpdated, &provider,
        [&provider](const QList<LocationFix> &fixes) {
            for (const LocationFix &fix : fixes) {
                if (fix.horizontalAccuracy > 0)
                    provider.addGps(fix.lat, fix.lon, fix.horizontalAccuracy, fix.t);
            }
        });
    QObject::connect(
        location.get(), &LocationManager::headingUpdated, &provider, [&provider](const HeadingReading &h) {
            provider.addHeading(h.trueHeading >= 0 ? h.trueHeading : h.magnetic, h.accuracy, h.t);
        });
    location->startUpdatingLocation();
    location->startUpdatingHeading();

    waitForTask(provider.start(trace.building));
    if (!provider.isScanning()) {
        qWarning("provider did not start: %s", qPrintable(provider.statusName()));
        return run;
    }
    // Read again from the provider's cache folder, which goes with the rig.
    run.bundle = LocalizerBundle::load(provider.bundleDirectory().value_or(QString()), true).bundle;
    QSignalSpy fusedChanged(&provider, &PositionProvider::fusedChanged);
    for (const auto &record : trace.records) {
        if (record.kind != SensorTrace::Record::Kind::Beacons || record.t <= clock.now())
            continue;
        QSignalSpy published(&provider, &PositionProvider::windowPublished);
        fusedChanged.clear();
        clock.setNow(record.t);
        if (published.isEmpty() && !published.wait(10000)) {
            qWarning("window at %.3f was not published", record.t);
            return run;
        }
        run.windowT.append(record.t);
        run.published.append(fusedChanged.isEmpty() ? std::nullopt : provider.fused());
    }
    provider.stop();
    return run;
}

QString describe(const std::optional<FusedEstimate> &e)
{
    return e ? QString::fromStdString(e->toJson().dump()) : QStringLiteral("none");
}

} // namespace

class TestProviderReplay : public QObject
{
    Q_OBJECT
private slots:
    void providerPublishesWhatTheReplayReports_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::newRow("sample walk") << QStringLiteral("traces/beacons-HG.ndjson");
        for (const char *name :
            { "corridor-walk", "stair-climb", "lift-ride", "outdoor-and-back", "moved-beacon" })
            QTest::newRow(name) << QStringLiteral("traces/scenario-%1.ndjson").arg(QLatin1String(name));
    }

    void providerPublishesWhatTheReplayReports()
    {
        QFETCH(QString, trace);
        QString error;
        const auto sensorTrace = SensorTrace::read(campusFile(trace), &error);
        QVERIFY2(sensorTrace, qPrintable(error));
        const auto scenario = campus::ScenarioTrace::load(campusFile(trace), &error);
        QVERIFY2(scenario, qPrintable(error));

        const ProviderRun provider = runProvider(*sensorTrace, *scenario);
        QVERIFY(provider.bundle);
        const FusionReplay::Result replay = FusionReplay::run(provider.bundle, *scenario);

        QCOMPARE(provider.windowT.size(), replay.steps.size());
        int publishedByProvider = 0;
        for (qsizetype k = 0; k < replay.steps.size(); ++k) {
            const FusionReplay::Step &step = replay.steps[k];
            QCOMPARE(provider.windowT[k], step.t);
            publishedByProvider += provider.published[k] ? 1 : 0;
            QVERIFY2(provider.published[k] == step.published,
                qPrintable(QStringLiteral("window %1 at %2:\n provider %3\n replay   %4")
                               .arg(k)
                               .arg(step.t, 0, 'f', 3)
                               .arg(describe(provider.published[k]), describe(step.published))));
        }
        QCOMPARE(publishedByProvider, replay.summary.published);
        QVERIFY(replay.summary.published > 0);
    }
};

QTEST_GUILESS_MAIN(TestProviderReplay)
#include "tst_providerreplay.moc"
