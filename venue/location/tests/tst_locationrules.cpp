// SPDX-License-Identifier: MIT
// Pure rules of the location service: the current-position choice, campus presence, bundle
// refresh throttling and the background burst cadence.
#include "positioning/positionestimate.h"
#include "venue/location/bundlerefreshpolicy.h"
#include "venue/location/burstschedule.h"
#include "venue/location/campuspresence.h"
#include "venue/location/currentpositionchoice.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace qvn;
using Action = CampusPresence::Action;
using Actions = CampusPresence::Actions;

namespace {

// Tests decision rules that take the time as a plain number, so no clock, event loop or platform
// object is needed. beaconAt and gpsWith build the two kinds of position that the choice test sets
// against each other, and the table-driven tests feed one row at a time to a static rule.
// CampusPresence is the exception with state: its tests call setSharing and regionState in
// sequence and compare the actions each call returns, which nobody carries out here.
MyLocation beaconAt(double t)
{
    MyLocation l;
    l.lon = 8.1;
    l.lat = 50.1;
    l.levelId = QStringLiteral("AB.1");
    l.building = QStringLiteral("AB");
    l.accuracyM = 3;
    l.source = MyLocation::Source::Ble;
    l.timestamp = t;
    return l;
}

MyLocation gpsWith(double accuracy)
{
    // The dereference relies on fromFix accepting its input, so accuracy has to be finite and not
    // negative; otherwise the optional is empty and dereferencing it is undefined. Time 900 makes
    // the fix 100 s old against the now of 1000 in choice().
    return *CurrentPositionChoice::fromFix(50.2, 8.2, accuracy, 900);
}

} // namespace

class TestLocationRules : public QObject
{
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<double>("beaconAge"); // negative: no beacon position
        QTest::addColumn<double>("gpsAccuracy"); // negative: no GPS fix
        QTest::addColumn<QString>("expected"); // "ble", "gps" or "" for nothing
        QTest::newRow("beacon 8 s, gps 30 m") << 8.0 << 30.0 << "ble";
        QTest::newRow("beacon 12 s, gps 30 m") << 12.0 << 30.0 << "gps";
        QTest::newRow("beacon 12 s, gps 150 m") << 12.0 << 150.0 << "ble";
        // At 400 s the beacon loses even to a poor fix, while at 299 s it still beats one of 101 m
        // further down.
        QTest::newRow("beacon 400 s, gps 150 m") << 400.0 << 150.0 << "gps";
        // Age alone does not discard a beacon position: with no fix to set against it, even one
        // 400 s old is returned.
        QTest::newRow("beacon 400 s, no gps") << 400.0 << -1.0 << "ble";
        // Both limits are met exactly: a beacon 10 s old already loses, and 100 m still counts as
        // a good fix. With 101 m in the next row the fix is poor, and the much older beacon wins.
        QTest::newRow("gps 100 m exactly wins") << 10.0 << 100.0 << "gps";
        QTest::newRow("beacon just under 300 s, gps 101 m") << 299.0 << 101.0 << "ble";
        QTest::newRow("no beacon, poor gps") << -1.0 << 500.0 << "gps";
        QTest::newRow("nothing") << -1.0 << -1.0 << "";
    }
    void choice()
    {
        QFETCH(double, beaconAge);
        QFETCH(double, gpsAccuracy);
        QFETCH(QString, expected);
        const double now = 1000;
        // An age turns into a timestamp before now, so 12 s gives 988. Zero would be a valid age;
        // a negative one leaves the optional empty.
        const auto beacon = beaconAge >= 0 ? std::optional(beaconAt(now - beaconAge)) : std::nullopt;
        const auto gps = gpsAccuracy >= 0 ? std::optional(gpsWith(gpsAccuracy)) : std::nullopt;
        const auto chosen = CurrentPositionChoice::choose(beacon, gps, now);
        if (expected.isEmpty()) {
            QVERIFY(!chosen);
            return;
        }
        QVERIFY(chosen);
        QCOMPARE(MyLocation::sourceName(chosen->source), expected);
        // Comparing the whole position, not just its source, shows that choose() hands back its
        // input unchanged. The dereference holds because a row expecting "ble" or "gps" also
        // supplies that position.
        QCOMPARE(*chosen, expected == u"ble" ? *beacon : *gps);
    }

    void invalidFixesNeverBecomePositions_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("valid") << 50.0 << 8.0 << 12.0 << true;
        QTest::newRow("accuracy 0 kept") << 50.0 << 8.0 << 0.0 << true;
        QTest::newRow("negative accuracy") << 50.0 << 8.0 << -1.0 << false;
        // NaN needs a row of its own: a check written as accuracy < 0 is false for NaN and would
        // let it through.
        QTest::newRow("nan accuracy") << 50.0 << 8.0 << nan << false;
        QTest::newRow("nan lat") << nan << 8.0 << 5.0 << false;
        QTest::newRow("infinite lon") << 50.0 << inf << 5.0 << false;
        // 91 is finite, so this row exercises the range check rather than the one for finite
        // numbers.
        QTest::newRow("lat out of range") << 91.0 << 8.0 << 5.0 << false;
    }
    void invalidFixesNeverBecomePositions()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, accuracy);
        QFETCH(bool, accepted);
        QCOMPARE(CurrentPositionChoice::fromFix(lat, lon, accuracy, 5).has_value(), accepted);
    }

    void beaconAccuracyFloor_data()
    {
        QTest::addColumn<double>("spread");
        QTest::addColumn<double>("accuracy");
        QTest::newRow("0.3 m") << 0.3 << 1.0;
        // An unusable spread falls back to the 1 m floor instead of giving NaN. Argument order
        // matters if this is done with std::max: std::max(1.0, nan) is 1.0, but std::max(nan, 1.0)
        // is nan.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("6.5 m") << 6.5 << 6.5;
    }
    void beaconAccuracyFloor()
    {
        QFETCH(double, spread);
        QFETCH(double, accuracy);
        PositionEstimate e;
        e.lon = 8;
        e.lat = 50;
        e.levelId = QStringLiteral("AB.0");
        e.building = QStringLiteral("AB");
        e.spreadM = spread;
        const auto l = CurrentPositionChoice::fromEstimate(e, MyLocation::Source::Fused, 12);
        QVERIFY(l);
        QCOMPARE(l->accuracyM, accuracy);
        QCOMPARE(l->levelId, std::optional<QString>(QStringLiteral("AB.0")));
        QCOMPARE(l->source, MyLocation::Source::Fused);
    }

    void myLocationEqualityAndSourceNames()
    {
        MyLocation a = beaconAt(5);
        MyLocation b = a;
        QCOMPARE(a, b);
        // Equal positions must hash alike, or lookups in a QHash or QSet would miss them. Unequal
        // ones may share a hash, so that is not asserted.
        QCOMPARE(qHash(a), qHash(b));
        b.levelId.reset();
        QVERIFY(a != b);
        b = a;
        // The timestamp is part of equality: the same place one second later is a different
        // position.
        b.timestamp = 6;
        QVERIFY(a != b);
        QCOMPARE(MyLocation::sourceFromName(QStringLiteral("fused")), MyLocation::Source::Fused);
        // The lookup is case-sensitive: "gps" is the name that sourceName gives, and "GPS" matches
        // nothing.
        QVERIFY(!MyLocation::sourceFromName(QStringLiteral("GPS")));
    }

    void campusEnterAndLeave()
    {
        CampusPresence p;
        CampusPresence::Context ctx { .authorizedAlways = true };
        QCOMPARE(p.setSharing(true, ctx), (Actions { Action::MonitorRegions, Action::RequestRegionStates }));
        // Entering the circle in the foreground: on campus, announced once, no sampling yet.
        QCOMPARE(p.regionState(CampusPresence::circleRegionId, true, ctx),
            (Actions { Action::StartCampusUpdates, Action::PostCampusEntered }));
        // Presence holds while the circle or the beacon region reports inside. The steps below go
        // through circle only, both, beacons only and neither, and the calls that leave the
        // combined value as it is return no actions.
        QVERIFY(p.onCampus());
        // Inside the beacon region as well, then leaving the circle: still on campus.
        QCOMPARE(p.regionState(CampusPresence::beaconRegionId, true, ctx), Actions {});
        QCOMPARE(p.regionState(CampusPresence::circleRegionId, false, ctx), Actions {});
        QVERIFY(p.onCampus());
        // Any other identifier changes nothing.
        QCOMPARE(p.regionState(QStringLiteral("qvn.campus.other"), false, ctx), Actions {});
        // The unknown identifier came with inside set to false, so this would fail if that report
        // were taken for leaving the beacon region.
        QVERIFY(p.insideBeacons());
        // Leaving the beacon region ends it; not started → the provider stops too.
        QCOMPARE(p.regionState(CampusPresence::beaconRegionId, false, ctx),
            (Actions { Action::StopSampling, Action::StopCampusUpdates, Action::StopProvider }));
        QVERIFY(!p.onCampus());
        // Re-entering posts again.
        ctx.appInBackground = true;
        // With the app in the background the entry also starts sampling, which the foreground
        // entry above did not. The notification comes again because presence had ended in between.
        QCOMPARE(p.regionState(CampusPresence::beaconRegionId, true, ctx),
            (Actions { Action::StartCampusUpdates, Action::PostCampusEntered, Action::StartSampling }));
        // Sharing twice: regions asked again, nothing restarted.
        QCOMPARE(p.setSharing(true, ctx), (Actions { Action::MonitorRegions, Action::RequestRegionStates }));
        QVERIFY(p.onCampus());
    }

    void campusConditions_data()
    {
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("started");
        QTest::addColumn<Actions>("offActions");
        // StopProvider is kept out of this common part because it depends on started: the first
        // row, not started, adds it, and the other three rows have started set.
        const Actions stopAll { Action::StopRegions, Action::StopSampling, Action::StopCampusUpdates };
        QTest::newRow("sharing off, not started")
            << false << true << true << false << (stopAll + Actions { Action::StopProvider });
        QTest::newRow("sharing off, started keeps provider") << false << true << true << true << stopAll;
        QTest::newRow("when in use only") << true << false << true << true << stopAll;
        // Sharing and the always permission are both on in this row, so the last check in
        // campusConditions() skips it.
        QTest::newRow("monitoring unavailable") << true << true << false << true << stopAll;
    }
    void campusConditions()
    {
        QFETCH(bool, sharing);
        QFETCH(bool, always);
        QFETCH(bool, available);
        QFETCH(bool, started);
        QFETCH(Actions, offActions);
        CampusPresence p;
        CampusPresence::Context on { .authorizedAlways = true };
        // Puts the object on campus with everything allowed, so that the second setSharing call
        // has something to stop. The actions returned here are not compared, since
        // campusEnterAndLeave() covers them.
        p.setSharing(true, on);
        p.regionState(CampusPresence::circleRegionId, true, on);
        QVERIFY(p.onCampus());
        CampusPresence::Context ctx {
            .authorizedAlways = always, .circleMonitoringAvailable = available, .started = started
        };
        QCOMPARE(p.setSharing(sharing, ctx), offActions);
        QVERIFY(!p.onCampus());
        // The earlier regionState call set this flag, and stopping clears it without a leave
        // report for the circle.
        QVERIFY(!p.insideCircle());
        // Inside again without sharing or the always permission: nothing starts.
        if (!sharing || !always)
            QCOMPARE(p.regionState(CampusPresence::circleRegionId, true, ctx), Actions {});
    }

    void foregroundThrottle_data()
    {
        QTest::addColumn<double>("lastCheckAgo");
        QTest::addColumn<std::optional<double>>("away");
        QTest::addColumn<int>("expected"); // -1 none, 0 unforced, 1 forced
        QTest::newRow("never checked") << 1.0e9 << std::optional<double>() << 0;
        QTest::newRow("second return 5 min later") << 300.0 << std::optional<double>(10) << -1;
        // The throttle is judged before the time away: 400 s away would be enough to force, but a
        // check only 200 s ago means none at all.
        QTest::newRow("400 s away, last 200 s ago") << 200.0 << std::optional<double>(400) << -1;
        QTest::newRow("400 s away, last 700 s ago") << 700.0 << std::optional<double>(400) << 1;
        QTest::newRow("100 s away, last 700 s ago") << 700.0 << std::optional<double>(100) << 0;
        // 600 s since the last check is enough to allow one, and being away for exactly 300 s
        // already forces it. The 100 s of the row above gives an unforced check.
        QTest::newRow("exactly 300 s away") << 600.0 << std::optional<double>(300) << 1;
        // Such a time can be stored if the clock is later set back. Elapsed time is then -5000 s,
        // and a plain "elapsed at least the limit" test would block checks until the clock caught
        // up.
        QTest::newRow("last check in the future") << -5000.0 << std::optional<double>(10) << 0;
    }
    void foregroundThrottle()
    {
        QFETCH(double, lastCheckAgo);
        QFETCH(std::optional<double>, away);
        QFETCH(int, expected);
        // Whole seconds of this size are exact in a double, so the rows that sit on a limit reach
        // it without rounding error.
        const double now = 2.0e9;
        const std::optional<double> backgroundedAt = away ? std::optional(now - *away) : std::nullopt;
        const auto check = BundleRefreshPolicy::onForeground(now - lastCheckAgo, backgroundedAt, now);
        QCOMPARE(check.has_value(), expected >= 0);
        if (check)
            QCOMPARE(check->force, expected == 1);
    }

    void backgroundTaskRules()
    {
        QCOMPARE(BundleRefreshPolicy::backgroundTaskIdentifier(QStringLiteral("app.quorvane")),
            QStringLiteral("app.quorvane.bundles"));
        // 100 + 10800: the earliest begin lies three hours after the time passed in.
        QCOMPARE(BundleRefreshPolicy::backgroundEarliestBegin(100), 10900.0);
        // Of the three pairs tried, just false with true counts as a failure; a false first
        // argument is fine while the second is false too.
        QVERIFY(BundleRefreshPolicy::backgroundRunSucceeded(true, true));
        QVERIFY(BundleRefreshPolicy::backgroundRunSucceeded(false, false));
        QVERIFY(!BundleRefreshPolicy::backgroundRunSucceeded(false, true));
        QCOMPARE(BundleRefreshPolicy::onAnnouncement().force, false);
    }

    void burstEnd_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("scans");
        QTest::addColumn<std::optional<double>>("spread");
        QTest::addColumn<bool>("done");
        // An early end needs enough scans and a narrow spread together: four scans at 5 m finish
        // after 2 s, but three at 5 m or six at 8.5 m do not.
        QTest::newRow("four scans, 5 m") << 2.0 << 4 << std::optional<double>(5) << true;
        QTest::newRow("three scans") << 2.0 << 3 << std::optional<double>(5) << false;
        QTest::newRow("wide spread") << 2.0 << 6 << std::optional<double>(8.5) << false;
        // Scans without an estimate do not end a burst, so it runs on to the time limit. The next
        // row reaches that limit at 12 s with no scans at all.
        QTest::newRow("no estimate") << 11.5 << 6 << std::optional<double>() << false;
        QTest::newRow("12 s") << 12.0 << 0 << std::optional<double>() << true;
    }
    void burstEnd()
    {
        QFETCH(double, elapsed);
        QFETCH(int, scans);
        QFETCH(std::optional<double>, spread);
        QFETCH(bool, done);
        QCOMPARE(BurstSchedule::burstDone(elapsed, scans, spread), done);
    }

    void burstGap()
    {
        // The flag picks the gap: with true a burst is due at 30 s but not at 25, with false at
        // 180 s but not at 175.
        QVERIFY(!BurstSchedule::nextBurstDue(25, true));
        QVERIFY(BurstSchedule::nextBurstDue(30, true));
        QVERIFY(!BurstSchedule::nextBurstDue(175, false));
        QVERIFY(BurstSchedule::nextBurstDue(180, false));
        // Without an earlier time there is nothing to reset. Otherwise the difference decides: 100
        // - 80 = 20 keeps the belief, 100 - 79 = 21 resets it.
        QVERIFY(!BurstSchedule::resetBelief(std::nullopt, 100));
        QVERIFY(!BurstSchedule::resetBelief(80, 100));
        QVERIFY(BurstSchedule::resetBelief(79, 100));
    }
};

// A QCoreApplication is enough, as nothing here opens a window. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLocationRules)
#include "tst_locationrules.moc"
