// SPDX-License-Identifier: MIT
#include "core/appsettings.h"
#include "core/notificationcenter.h"
#include "core/realtime/realtimeclient.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/backgroundtasks/backgroundtaskscheduler.h"
#include "platform/clock/manualclock.h"
#include "platform/location/locationmanager.h"
#include "platform/motionactivity/manualmotionactivitysource.h"
#include "platform/regions/memoryregionmonitor.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationserviceownposition.h"
#include "venue/location/positionsource.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Runs a real LocationService on fakes and a clock moved by hand, so hours of behaviour pass at
// once and in a fixed order. Rig owns the fakes and gives the service their addresses; a test puts
// input in through a fake and reads the outcome from the service, a fake's flags or the provider's
// log. Fixes, headings and region reports need pump() before they show, whereas app state changes,
// published estimates and clock steps act at once. The service is declared last so that it is
// destroyed first, while the objects it points to still exist.
struct Rig
{
    ManualClock clock { 1.0e9 };
    FakeLocationManager manager;
    // Kept apart from manager so that a test can tell by the updating flag which one runs: manager
    // follows the foreground, campusManager the presence on campus.
    FakeLocationManager campusManager;
    FakePositionSource provider;
    MemoryRegionMonitor regions;
    ManualMotionActivitySource activity;
    ManualApplicationState app;
    // Members are initialised in the order of declaration, and this one and realtime use clock, so
    // clock must stay above both.
    BackgroundTaskScheduler scheduler { clock };
    AppSettings settings { QString() };
    RealtimeClient realtime { RealtimeClient::Hooks { [] { return false; }, {}, {} }, {}, clock };
    std::unique_ptr<LocationService> service;

    Rig()
    {
        // A plain write emits no signal, so it has to come before the service is built. A later
        // change goes through setStatus(), as in whenInUseMonitorsNothing().
        manager.status = AuthorizationStatus::AuthorizedAlways;
        LocationService::Services s;
        s.provider = &provider;
        s.manager = &manager;
        s.campusManager = &campusManager;
        s.regions = &regions;
        s.activity = &activity;
        s.appState = &app;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.settings = &settings;
        s.realtime = &realtime;
        LocationService::Config c;
        c.defaultBuilding = QStringLiteral("AB");
        // The value differs on each run, so the tests refer to regions by identifier or by number,
        // not by UUID.
        c.campusBeaconUuid = QUuid::createUuid();
        service = std::make_unique<LocationService>(s, c);
    }
};

// Platform reports hop through the event loop, sometimes twice (platform, then service).
void pump()
{
    // Three rounds cover the two hops and leave one to spare. An assertion made straight after a
    // fix, without this, could still see the old state.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestLocationService : public QObject
{
    Q_OBJECT
private slots:
    void currentPositionThroughTheService()
    {
        Rig r;
        auto &s = *r.service;
        QSignalSpy changed(&s, &LocationService::currentChanged);
        // The spread of 0.3 m comes out as an accuracy of 1.0 m, the floor that
        // beaconAccuracyFloor() tests by itself.
        r.provider.publish(0.3);
        QVERIFY(s.current());
        QCOMPARE(s.current()->source, MyLocation::Source::Ble);
        QCOMPARE(s.current()->accuracyM, 1.0);
        QCOMPARE(s.current()->timestamp, r.clock.now());
        // A scan window that leaves the estimate as it was stamps it anew.
        r.clock.advance(8);
        r.provider.refresh();
        QCOMPARE(s.current()->timestamp, r.clock.now());
        // A fix with negative accuracy is dropped entirely, even when the beacon ages.
        r.clock.advance(12);
        // The beacon is 12 s old by now, past the 10 s at which a good fix takes over, so the
        // negative accuracy is what keeps this fix from winning.
        r.manager.fix(51, 9, -1, r.clock.now());
        pump();
        QCOMPARE(s.current()->source, MyLocation::Source::Ble);
        // A rejected fix must not reach the engine either, so the log is checked as well as the
        // public position.
        QVERIFY(!r.provider.log.contains(QStringLiteral("gps")));
        // A good fix 12 s later wins and is handed to the engine.
        r.manager.fix(51, 9, 30, r.clock.now());
        pump();
        QCOMPARE(s.current()->source, MyLocation::Source::Gps);
        QVERIFY(r.provider.log.contains(QStringLiteral("gps")));
        const int before = changed.count();
        // The clock has not moved since the last fix, so the timestamp is equal too. MyLocation
        // compares timestamps, and a step of the clock here would make this a new position.
        r.manager.fix(51, 9, 30, r.clock.now()); // equal position: no notification
        pump();
        QCOMPARE(changed.count(), before);
        // Fused outdoor without an estimate clears the beacon position.
        r.provider.fusion = true;
        FusedEstimate f;
        f.environment = FusionEnvironment::Outdoor;
        r.provider.fus = f;
        r.provider.publishNothing();
        r.clock.advance(1000);
        r.manager.fix(51, 9, 300, r.clock.now());
        pump();
        QCOMPARE(s.current()->source, MyLocation::Source::Gps);
    }

    void invalidHeadingIsNotPublished()
    {
        Rig r;
        HeadingReading h;
        h.t = r.clock.now();
        h.magnetic = 90;
        h.trueHeading = -1;
        h.accuracy = 5;
        emit r.manager.headingUpdated(h);
        pump();
        QCOMPARE(r.service->heading(), std::optional<double>(90)); // magnetic when true is unknown
        QCOMPARE(r.service->needleHeading(), std::optional<double>(90));
        h.accuracy = -1;
        // The reading is 1 s newer, well within the 4 s for which the needle keeps its last good
        // value, while heading() goes empty at once.
        h.t += 1;
        emit r.manager.headingUpdated(h);
        pump();
        QVERIFY(!r.service->heading());
        QCOMPARE(r.service->needleHeading(), std::optional<double>(90)); // last good one, for 4 s
    }

    void lifecycle()
    {
        Rig r;
        auto &s = *r.service;
        s.start();
        // The second call must do nothing: the log is compared as a whole and may hold just one
        // start.
        s.start();
        QCOMPARE(r.provider.log, QStringList { QStringLiteral("start AB") });
        QVERIFY(r.manager.updating);
        r.app.enterBackground();
        QVERIFY(!r.manager.updating);
        QCOMPARE(s.pausedAt(), std::optional<double>(r.clock.now()));
        // Long enough for the resume to come with a reset. The rule tested in burstGap() has the
        // same edge: a difference of 20 s keeps the belief and 21 s resets it.
        r.clock.advance(21);
        r.app.enterForeground();
        QCOMPARE(r.provider.log.last(), QStringLiteral("resume reset"));
        QVERIFY(r.manager.updating);
    }

    void startInBackgroundWaitsForForeground()
    {
        Rig r;
        r.app.enterBackground();
        // The request is kept rather than lost: neither provider nor manager hears of it now, and
        // the return to the foreground carries it out.
        r.service->start();
        QVERIFY(r.provider.log.isEmpty());
        QVERIFY(!r.manager.updating);
        r.app.enterForeground();
        // The filter drops other entries that the return may log, yet still requires exactly one
        // start.
        QCOMPARE(r.provider.log.filter(QStringLiteral("start")), QStringList { QStringLiteral("start AB") });
    }

    void campusEntryAndBurstCadence()
    {
        Rig r;
        auto &s = *r.service;
        // The notification centre is shared by the whole process, but the spy counts just what is
        // posted from here on, so earlier tests do not disturb the counts.
        QSignalSpy entered(&NotificationCenter::instance(), &NotificationCenter::posted);
        s.setCampusSharing(true);
        // The circle and the beacon region. Being inside one of them is enough for presence, so
        // the test enters just one.
        QCOMPARE(r.regions.monitoredIdentifiers().size(), 2);
        r.regions.setInside(QStringLiteral("qvn.campus.tavrin"), true);
        pump();
        QVERIFY(s.backgroundOnCampus());
        QVERIFY(r.campusManager.updating);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(entered.first().first().toString(), QStringLiteral("qvn.campusEntered"));
        QVERIFY(!s.backgroundSampling()); // only in the background

        r.app.enterBackground();
        // The first burst begins on entering the background, without waiting for a gap to pass.
        QVERIFY(s.backgroundSampling());
        QVERIFY(s.isSampling());
        // No estimates: the burst ends after 12 s and sampleSeq stays.
        r.clock.advance(11.5);
        QVERIFY(s.isSampling());
        r.clock.advance(0.5);
        QVERIFY(!s.isSampling());
        QCOMPARE(s.sampleSeq(), 0);
        // Still: the next burst 180 s after the end.
        r.clock.advance(175);
        QVERIFY(!s.isSampling());
        r.clock.advance(5);
        QVERIFY(s.isSampling());
        // Four estimates with spread 5 m end it at the next poll; beacons heard → sampleSeq 1.
        for (int i = 0; i < 4; ++i)
            r.provider.publish(5);
        r.clock.advance(0.5);
        QVERIFY(!s.isSampling());
        QCOMPARE(s.sampleSeq(), 1);
        QCOMPARE(s.current()->source, MyLocation::Source::Ble);
        // Walking: within 5 s of the change the gap becomes 30 s.
        r.activity.report(MotionActivity { .walking = true, .confidence = MotionActivity::Confidence::High });
        r.clock.advance(29.9);
        QVERIFY(!s.isSampling());
        r.clock.advance(0.1);
        QVERIFY(s.isSampling());
        // Foreground during a burst: stopped, provider paused, sampleSeq unchanged.
        r.provider.publish(5);
        r.app.enterForeground();
        QVERIFY(!s.isSampling());
        QVERIFY(!s.backgroundSampling());
        QCOMPARE(s.sampleSeq(), 1);
        QVERIFY(r.provider.log.contains(QStringLiteral("pause")));
        // Far longer than both the 30 s and the 180 s gap, so a burst timer left running would
        // show up here.
        r.clock.advance(1000);
        QVERIFY(!s.isSampling());
        // Leaving both regions ends campus presence; not started → provider stops.
        r.regions.setInside(QStringLiteral("qvn.campus.tavrin"), false);
        pump();
        QVERIFY(!s.backgroundOnCampus());
        QVERIFY(!r.campusManager.updating);
        QCOMPARE(r.provider.log.last(), QStringLiteral("stop"));
        // Leaving campus posts nothing, nor did the changes between background and foreground
        // along the way.
        QCOMPARE(entered.count(), 1);
    }

    // Location sharing's view of the service: the same readings, one change signal, the switch
    // passed on; nothing once the service is gone.
    void ownPositionFollowsTheService()
    {
        Rig r;
        LocationServiceOwnPosition own(*r.service);
        QSignalSpy changed(&own, &OwnPositionSource::changed);
        own.setCampusSharing(true);
        QCOMPARE(r.regions.monitoredIdentifiers().size(), 2);
        r.provider.publish(0.3);
        QCOMPARE(changed.count(), 1);
        QVERIFY(own.current());
        QCOMPARE(own.current(), r.service->current());
        r.regions.setInside(QStringLiteral("qvn.campus.tavrin"), true);
        pump();
        // Counted after the region entry, so that signals from that step cannot satisfy the check
        // that follows the move to the background.
        int before = int(changed.count());
        r.app.enterBackground();
        QVERIFY(own.backgroundSampling());
        QVERIFY(changed.count() > before);
        for (int i = 0; i < 4; ++i)
            r.provider.publish(5);
        // Taken again after the four estimates, which can signal changes themselves, so the
        // increase below comes from the end of the burst.
        before = int(changed.count());
        r.clock.advance(0.5);
        QCOMPARE(own.sampleSeq(), 1);
        QVERIFY(changed.count() > before);
        // Ends the service while the view still lives. From here the view has to answer with
        // empty, false and 0 instead of reaching for the destroyed object.
        r.service.reset();
        QVERIFY(!own.current());
        QVERIFY(!own.backgroundSampling());
        QCOMPARE(own.sampleSeq(), 0);
        own.setCampusSharing(false); // the service is gone: nothing to pass on, no crash
    }

    void whenInUseMonitorsNothing()
    {
        Rig r;
        r.manager.status = AuthorizationStatus::AuthorizedWhenInUse;
        // The signal tells the service, which was built while the status was AuthorizedAlways, and
        // pump() delivers it before sharing is switched on. With the always permission the same
        // switch monitors two regions.
        r.manager.setStatus(AuthorizationStatus::AuthorizedWhenInUse);
        pump();
        r.service->setCampusSharing(true);
        QVERIFY(r.regions.monitoredIdentifiers().isEmpty());
    }

    void foregroundThrottleAndForce()
    {
        Rig r;
        // With a bundle waiting, a check goes on to apply it, and applied records the force flag
        // each time. The list thus shows both how many checks got through and which were forced.
        r.provider.pendingBundle = true;
        r.service->start();
        r.app.enterBackground();
        r.clock.advance(400);
        r.app.enterForeground(); // never checked, 400 s away → forced
        QCOMPARE(r.provider.applied, QList<bool> { true });
        QCOMPARE(r.settings.value(QStringLiteral("qvn.bundles.lastCheck")).toDouble(), r.clock.now());
        r.app.enterBackground();
        // 300 s away would be enough to force, but only 300 s have passed since the last check,
        // and the throttle is judged first.
        r.clock.advance(300);
        r.app.enterForeground(); // 5 min later: throttled
        QCOMPARE(r.provider.applied.size(), 1);
        r.app.enterBackground();
        r.clock.advance(310);
        r.app.enterForeground(); // 610 s since the check, 310 s away → forced again
        QCOMPARE(r.provider.applied, (QList<bool> { true, true }));
        r.app.enterBackground();
        r.clock.advance(700);
        r.app.enterForeground();
        r.app.enterBackground();
        // The third entry came with the return after 700 s. Another 100 s spent in the background
        // adds none.
        r.clock.advance(100);
        QCOMPARE(r.provider.applied.size(), 3);
    }

    void announcementChecksUnthrottled()
    {
        Rig r;
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; };
        hooks.webSocketUrl = [] { return QUrl(); };
        // A second service gets a client of its own, so the handlers found below belong to it and
        // not to the rig's service. It shares the rig's provider, manager, clock and settings.
        RealtimeClient realtime(hooks);
        // Regions, activity, app state and the scheduler are not set, so the service has to manage
        // without them here.
        LocationService::Services s;
        s.provider = &r.provider;
        s.manager = &r.manager;
        s.clock = &r.clock;
        s.realtime = &realtime;
        s.settings = &r.settings;
        LocationService::Config config;
        config.defaultBuilding = QStringLiteral("AB");
        LocationService service(s, config);
        service.start();
        service.start();
        // A second subscription from the repeated start() would run every check twice for one
        // announcement.
        QCOMPARE(realtime.handlers().value(QStringLiteral("bundles")).size(), 1);
        r.provider.pendingBundle = true;
        // Copies the callback, because value() returns a temporary that is gone after this
        // statement; a reference or iterator kept into it would dangle.
        const auto handler = realtime.handlers().value(QStringLiteral("bundles")).begin()->onData;
        // The payload does not matter: broken JSON here and an empty message below each lead to a
        // check.
        handler(QByteArray("{not json"));
        r.clock.advance(10);
        handler(QByteArray());
        QCOMPARE(r.provider.log.count(QStringLiteral("check")), 2);
        QCOMPARE(r.provider.applied, (QList<bool> { false, false }));
        // A check after an announcement is also recorded, so it counts towards the throttle on the
        // next return to the foreground.
        QCOMPARE(r.settings.value(QStringLiteral("qvn.bundles.lastCheck")).toDouble(), r.clock.now());
    }

    // Every kind of bundle check asks for the building the user is in at that time.
    void bundleCheckFollowsTheIndoorBuilding_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("return to the foreground") << QStringLiteral("foreground");
        QTest::newRow("announcement") << QStringLiteral("announcement");
        QTest::newRow("background task") << QStringLiteral("task");
    }

    void bundleCheckFollowsTheIndoorBuilding()
    {
        QFETCH(QString, trigger);
        Rig r;
        r.service->start();
        // Set after start(), which used the default AB, so the expected CD shows that the building
        // is looked up when the check runs.
        r.service->setIndoorBuilding(QStringLiteral("CD"));
        if (trigger == QLatin1String("foreground")) {
            r.app.enterBackground();
            r.clock.advance(400);
            r.app.enterForeground();
        } else if (trigger == QLatin1String("announcement")) {
            const auto handlers = r.realtime.handlers().value(QStringLiteral("bundles"));
            QCOMPARE(handlers.size(), 1);
            handlers.begin()->onData(QByteArray());
        } else {
            r.app.enterBackground();
            // The task may begin 10800 s after the app enters the background, so this step makes
            // the scheduler run it. The next line makes sure that it did.
            r.clock.advance(10800);
            QVERIFY(r.scheduler.lastRun(r.service->bundleTaskIdentifier()));
        }
        QCOMPARE(r.provider.checkedBuildings, QStringList { QStringLiteral("CD") });
    }

    void backgroundTaskChecksOnly()
    {
        Rig r;
        // Nothing is waiting, so the check finds no bundle, and the run must still complete as a
        // success.
        r.provider.pendingBundle = false;
        const QString id = r.service->bundleTaskIdentifier();
        QCOMPARE(id, QStringLiteral("app.quorvane.bundles"));
        r.app.enterBackground();
        QCOMPARE(r.scheduler.pendingBegin(id), std::optional<double>(r.clock.now() + 10800));
        r.clock.advance(10800);
        auto task = r.scheduler.lastRun(id);
        QVERIFY(task);
        QCOMPARE(task->completed(), std::optional<bool>(true));
        QVERIFY(r.provider.applied.isEmpty());
        // The run asked for its successor, again three hours from now. A request is used up by its
        // run, so without this the checks would stop until the app next entered the background.
        QCOMPARE(r.scheduler.pendingBegin(id), std::optional<double>(r.clock.now() + 10800));
    }

    void bundleHeaders()
    {
        const auto none = LocationService::bundleRequestHeaders(std::nullopt, std::nullopt);
        // A header appears just when its value is given: no values make an empty hash, not headers
        // with empty text. The token alone gives one entry, and both values give two.
        QVERIFY(none.isEmpty());
        const auto tokenOnly = LocationService::bundleRequestHeaders(std::nullopt, QStringLiteral("t1"));
        QCOMPARE(
            tokenOnly, (QHash<QString, QString> { { QStringLiteral("X-QVN-Token"), QStringLiteral("t1") } }));
        const auto both
            = LocationService::bundleRequestHeaders(QStringLiteral("Basic eDp5"), QStringLiteral("t1"));
        // The value goes in as it was passed, scheme word included, so the caller has to supply
        // the whole of it.
        QCOMPARE(both.value(QStringLiteral("Authorization")), QStringLiteral("Basic eDp5"));
        QCOMPARE(both.size(), 2);
    }
};

// pump() relies on the QCoreApplication that this macro creates.
QTEST_GUILESS_MAIN(TestLocationService)
#include "tst_locationservice.moc"
