// SPDX-License-Identifier: MIT
// The guided walk screen's rules: the title, the progress dots and counter, the time left, the
// briefing line, the metres to the stop and "near", the big button's label and tap guard, the
// status pills in their order and the notice of a new floor.
#include "contribute/screens/missionscreenrules.h"

#include <QtTest>
#include <limits>

using namespace qvn;
using Rules = MissionScreenRules;

// The rules are called as plain functions on values, so no screen or camera is needed, and a rule
// that depends on the time gets "now" in seconds from the test. QtTest runs each test slot once
// per row of the slot with the same name plus _data. QFETCH finds a column by its name, so the
// order of the fetches is free, but name and type must match addColumn. A failed QCOMPARE leaves
// the slot at once, so later checks of that row don't run.
class TestMissionScreenRules : public QObject
{
    Q_OBJECT

    static QStringList ids(const std::vector<MissionPill> &pills)
    {
        // Keeps the pills' order, so comparing the result also checks which pill comes first.
        QStringList out;
        for (const MissionPill &p : pills)
            out << p.id;
        return out;
    }

private slots:
    // The building is the middle part of a three-part level id, "LB" in "QHV.LB.2"; an id without
    // it, such as "E", takes the default passed in. The floor is the stop's level name, else the
    // last part of the id.
    void title_data()
    {
        QTest::addColumn<QString>("level"); // empty: no mission
        QTest::addColumn<QString>("stopLevelName"); // "-": no stop
        QTest::addColumn<QString>("title");
        QTest::newRow("no walk") << ""
                                 << "-"
                                 << "Improve accuracy";
        QTest::newRow("three parts, the stop's floor") << "QHV.LB.2"
                                                       << "2nd floor"
                                                       << "LB · 2nd floor";
        QTest::newRow("short level, the default building") << "E"
                                                           << "Ground"
                                                           << "HG · Ground";
        // Here the stop exists but has no floor name, while the next row passes no stop at all.
        // Both fall back to the id's last part, "2".
        QTest::newRow("a stop without a floor name") << "QHV.LB.2"
                                                     << ""
                                                     << "LB · 2";
        QTest::newRow("no stop") << "QHV.LB.2"
                                 << "-"
                                 << "LB · 2";
    }
    void title()
    {
        QFETCH(QString, title);
        QFETCH(QString, level);
        QFETCH(QString, stopLevelName);
        ContributeMission mission;
        mission.levelId = level;
        ContributeCheckpoint stop;
        // An empty cell leaves levelName untouched, so the rule sees a stop whose floor name was
        // never set.
        if (!stopLevelName.isEmpty() && stopLevelName != u"-")
            stop.levelName = stopLevelName;
        QCOMPARE(Rules::title(level.isEmpty() ? nullptr : &mission, stopLevelName == u"-" ? nullptr : &stop,
                     QStringLiteral("HG")),
            title);
    }

    // Up to 12 stops each get a dot, from 13 on there are none and only the counter tells the
    // progress. The first two rows sit on either side of that limit.
    void progress_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("nextIndex");
        QTest::addColumn<qint64>("dots");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("label");
        QTest::newRow("12 stops: 12 dots") << qint64(12) << qint64(3) << qint64(12) << "3/12"
                                           << "3 of 12 checkpoints";
        QTest::newRow("13 stops: none") << qint64(13) << qint64(0) << qint64(0) << "0/13"
                                        << "0 of 13 checkpoints";
        // An index beyond the walk is cut to the total: done(5, 7) gives 5, so the counter can't
        // read 7/5.
        QTest::newRow("past the last stop") << qint64(5) << qint64(7) << qint64(5) << "5/5"
                                            << "5 of 5 checkpoints";
        QTest::newRow("no walk") << qint64(0) << qint64(0) << qint64(0) << "0/0"
                                 << "0 of 0 checkpoints";
    }
    void progress()
    {
        QFETCH(QString, label);
        QFETCH(QString, counter);
        QFETCH(qint64, dots);
        QFETCH(qint64, nextIndex);
        QFETCH(qint64, total);
        // Stops count from 0, so the index of the next stop is also the number of stops done. The
        // two texts get this clamped number, not the raw index.
        const qint64 done = Rules::done(total, nextIndex);
        QCOMPARE(Rules::dots(total), dots);
        QCOMPARE(Rules::counterText(done, total), counter);
        QCOMPARE(Rules::counterLabel(done, total), label);
    }

    // The rows follow from a pace of 1.1 m/s: 133 / 1.1 = 120.9 s. Seconds are cut, not rounded,
    // hence 2:00 and not 2:01. While stops are left the result is at least one second, so the walk
    // doesn't read 0:00 before its last stop is done.
    void timeLeft_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("stopsLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("133 m: 120.9 s") << 133.0 << false << "2:00 left";
        QTest::newRow("0 m") << 0.0 << false << "0:00 left";
        QTest::newRow("1.0 m: 0.9 s") << 1.0 << false << "0:00 left";
        // 4000 / 1.1 = 3636.4 s, which is 60 min 36 s: the minutes run past 59 and no hour part
        // appears.
        QTest::newRow("an hour and more stays minutes") << 4000.0 << false << "60:36 left";
        // NaN compares false with every number, so a simple lower bound may let it through; it has
        // to count as 0 m.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << "0:00 left";
        QTest::newRow("stops left: 0 m is a second") << 0.0 << true << "0:01 left";
        // The 0.9 s are first cut to 0, then raised to 1. The same metre without stops left stays
        // at 0:00 above.
        QTest::newRow("stops left: 0.9 s is a second") << 1.0 << true << "0:01 left";
        QTest::newRow("stops left: longer walks unchanged") << 133.0 << true << "2:00 left";
    }
    void timeLeft()
    {
        QFETCH(QString, text);
        QFETCH(double, metres);
        QFETCH(bool, stopsLeft);
        QCOMPARE(Rules::timeLeftText(metres, stopsLeft), text);
    }

    // With legs, the route covers the walk's own floor only, so walkLeftM adds the straight lines
    // to the stops on other floors. Without legs, the route already runs through every stop, and
    // adding those lines would count the metres twice. Metres already walked come off the leg to
    // the next stop, not off later ones.
    void walkLeft_data()
    {
        // Stops 0 and 1 on the walk's floor, 2 and 3 upstairs: 30 m and 20 m in straight lines.
        QTest::addColumn<qint64>("nextIndex");
        QTest::addColumn<double>("routeLeft");
        QTest::addColumn<double>("walked");
        QTest::addColumn<double>("metres"); // the route given per floor: it keeps to the walk's
        QTest::addColumn<double>("flatMetres"); // one route through every stop
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // 10 m of route, 30 m to stop 2 and 20 m to stop 3 make 60 m. The 10 m between stops 0 and
        // 1 belong to the route and aren't added again.
        QTest::newRow("from the start: the route and both legs upstairs")
            << qint64(0) << 10.0 << 0.0 << 60.0 << 10.0;
        // The leg to stop 2 starts on the walk's floor but ends upstairs, and still counts in
        // full: 30 + 20 = 50.
        QTest::newRow("route walked, stairs ahead") << qint64(1) << 0.0 << 0.0 << 50.0 << 0.0;
        // On the way to stop 2 the walked metres shorten its leg: 30 - 12 = 18, and 18 + 20 = 38.
        QTest::newRow("upstairs, partly walked") << qint64(2) << 0.0 << 12.0 << 38.0 << 0.0;
        // 30 - 45 is cut to 0. The 15 m too many must not shorten the next leg, so its 20 m
        // remain.
        QTest::newRow("walked past the stop upstairs") << qint64(2) << 0.0 << 45.0 << 20.0 << 0.0;
        QTest::newRow("at the last stop") << qint64(3) << 0.0 << 25.0 << 0.0 << 0.0;
        // Index 4 equals the number of stops, so there is no next stop to read and nothing left to
        // add.
        QTest::newRow("past the last stop") << qint64(4) << 0.0 << 0.0 << 0.0 << 0.0;
        // Each NaN is taken as 0 by itself. Otherwise it would spread through the sum and lose the
        // 30 + 20 m that are known.
        QTest::newRow("not a number counts as none") << qint64(2) << nan << nan << 50.0 << 0.0;
    }
    void walkLeft()
    {
        QFETCH(qint64, nextIndex);
        QFETCH(double, routeLeft);
        QFETCH(double, walked);
        QFETCH(double, metres);
        QFETCH(double, flatMetres);
        ContributeMission mission;
        mission.levelId = QStringLiteral("QHV.HG.E");
        const auto stop = [](double x, double y, std::optional<QString> level) {
            ContributeCheckpoint c;
            c.x = x;
            c.y = y;
            c.levelId = std::move(level);
            return c;
        };
        // Neighbouring stops differ in one axis only, so the legs are exactly 10, 30 and 20 m.
        mission.checkpoints = { stop(0, 0, std::nullopt), stop(10, 0, QStringLiteral("QHV.HG.E")),
            stop(10, 30, QStringLiteral("QHV.HG.1")), stop(10, 50, QStringLiteral("QHV.HG.1")) };
        // Must come before the legs are set: the same mission is first checked as one with a
        // single route, then as one with a route per floor.
        QCOMPARE(Rules::walkLeftM(&mission, nextIndex, routeLeft, walked), flatMetres);
        mission.legs = { MissionLeg { QStringLiteral("QHV.HG.E"), std::nullopt, {} },
            MissionLeg { QStringLiteral("QHV.HG.1"), std::nullopt, {} } };
        QCOMPARE(Rules::walkLeftM(&mission, nextIndex, routeLeft, walked), metres);
        // Without a mission there are no stops to add, so the route comes back as given, or as 0
        // when it isn't finite.
        QCOMPARE(Rules::walkLeftM(nullptr, nextIndex, routeLeft, walked),
            std::isfinite(routeLeft) ? routeLeft : 0.0);
    }

    // The minutes use the same 1.1 m/s but are rounded to the nearest, with 1 as the least: 200 m
    // is 3.03 min and gives 3, 100 m is 1.52 min and gives 2, 0 m gives 1. The time left, in
    // contrast, is cut.
    void briefing_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("line");
        QTest::newRow("40 m: 0.61 min") << 40.0 << "40 m · 4 checkpoints · about 1 min";
        QTest::newRow("0 m") << 0.0 << "0 m · 4 checkpoints · about 1 min";
        QTest::newRow("200 m") << 200.0 << "200 m · 4 checkpoints · about 3 min";
        QTest::newRow("100 m: 1.52 min") << 100.0 << "100 m · 4 checkpoints · about 2 min";
        QTest::newRow("metres rounded") << 99.5 << "100 m · 4 checkpoints · about 2 min";
    }
    void briefing()
    {
        QFETCH(QString, line);
        QFETCH(double, metres);
        QCOMPARE(Rules::briefingLine(metres, 4), line);
    }

    // The leg is 30 - 10 = 20 m long. The walked metres come off it, the rest is cut at 0 and
    // rounded to whole metres. "Near" is off with 2.5 m to go and on with 1.9 m.
    void toStop_data()
    {
        QTest::addColumn<bool>("canMeasure");
        QTest::addColumn<double>("walked"); // since the anchor at 10 m; the stop at 30 m
        QTest::addColumn<qint64>("metres");
        QTest::addColumn<bool>("near");
        // The 15 m are ignored when they can't be relied on: the distance stays at 20 m and "near"
        // stays off.
        QTest::newRow("unmeasured: the whole leg") << false << 15.0 << qint64(20) << false;
        QTest::newRow("far") << true << 5.0 << qint64(15) << false;
        // 20 - 17.5 = 2.5 m, shown as 3; rounding half to even would show 2.
        QTest::newRow("half rounds away") << true << 17.5 << qint64(3) << false;
        QTest::newRow("just under 2 m") << true << 18.1 << qint64(2) << true;
        // 20 - 25 = -5 m is shown as 0, and "near" stays on after the stop has been passed.
        QTest::newRow("past the stop") << true << 25.0 << qint64(0) << true;
    }
    void toStop()
    {
        QFETCH(bool, near);
        QFETCH(qint64, metres);
        QFETCH(bool, canMeasure);
        QFETCH(double, walked);
        QCOMPARE(Rules::metresToStop(canMeasure, 30, 10, walked), metres);
        QCOMPARE(Rules::nearStop(canMeasure, 30, 10, walked), near);
    }

    void bigButton_data()
    {
        QTest::addColumn<QVariant>("lastTapAt"); // seconds before now; null: none
        QTest::addColumn<bool>("suggests");
        QTest::addColumn<QString>("label");
        QTest::newRow("no tap yet") << QVariant() << false << "I'm at E 12";
        QTest::newRow("1.5 s after a tap") << QVariant(1.5) << true << "Hold to confirm";
        QTest::newRow("2.0 s after a tap") << QVariant(2.0) << false << "I'm at E 12";
        QTest::newRow("arrival suggested") << QVariant(9.0) << true << "At E 12? ✓";
    }
    void bigButton()
    {
        QFETCH(QString, label);
        QFETCH(bool, suggests);
        QFETCH(QVariant, lastTapAt);
        const QVariant ago = lastTapAt;
        // With this value, taking off 1.5, 2.0 or 9.0 and subtracting again is exact in a double,
        // so the 2.0 s row really hits the limit.
        const double now = 1000;
        // No tap is passed as nullopt, not as a very old time; recentTap has to take that as "not
        // recent".
        const std::optional<double> at
            = ago.isValid() ? std::optional<double>(now - ago.toDouble()) : std::nullopt;
        const bool recent = Rules::recentTap(at, now);
        QCOMPARE(Rules::bigButtonLabel(recent, suggests, QStringLiteral("E 12")), label);
        // Independent of the row: undo becomes possible from a count of 2.
        QCOMPARE(Rules::canUndo(1), false);
        QCOMPARE(Rules::canUndo(2), true);
    }

    // A row holds only the keys it is about; pills() turns them into the input and leaves the rest
    // unset or false. The expected ids and texts run in parallel, in the order of the pills.
    void pills_data()
    {
        QTest::addColumn<QVariantMap>("state");
        QTest::addColumn<QStringList>("expectedIds");
        QTest::addColumn<QStringList>("expectedTexts");
        // A scan 1 s ago with 3 beacons keeps the beacon pill away, so rows built on this show
        // only their own pills.
        const QVariantMap heard { { "scanAgo", 1.0 }, { "beacons", 3 } };
        // Lays a row's keys over the quiet state; a key present in both takes the row's value.
        auto with = [&](QVariantMap more) {
            QVariantMap m = heard;
            m.insert(more);
            return m;
        };
        QTest::newRow("all quiet") << heard << QStringList {} << QStringList {};
        QTest::newRow("beacons 4.5 s ago")
            << QVariantMap { { "scanAgo", 4.5 }, { "beacons", 3 } } << QStringList { "beacon" }
            << QStringList { "No beacons heard — keep the app open, Bluetooth on" };
        // The limit itself still counts as heard: 4.0 s brings no pill, 4.5 s does.
        QTest::newRow("beacons 4.0 s ago")
            << QVariantMap { { "scanAgo", 4.0 }, { "beacons", 3 } } << QStringList {} << QStringList {};
        // The scan is fresh but heard 0 beacons, which brings the pill as well. The ranging error
        // then replaces the general advice.
        QTest::newRow("no beacon heard, with an error")
            << QVariantMap { { "scanAgo", 1.0 }, { "beacons", 0 }, { "error", "Bluetooth is off" } }
            << QStringList { "beacon" } << QStringList { "Bluetooth is off" };
        QTest::newRow("before the first scan")
            << QVariantMap {} << QStringList { "beacon" }
            << QStringList { "No beacons heard — keep the app open, Bluetooth on" };
        QTest::newRow("message and lost, in order")
            << with({ { "message", "New route" }, { "lost", true }, { "previous", "E 10" } })
            << QStringList { "message", "lost" }
            << QStringList { "New route", "Lost? Tap ⚠ or go back to E 10" };
        QTest::newRow("lost before any stop") << with({ { "lost", true } }) << QStringList { "lost" }
                                              << QStringList { "Lost? Tap ⚠ or go back to the last stop" };
        QTest::newRow("camera normal") << with({ { "camera", "normal" } }) << QStringList { "camera" }
                                       << QStringList { "Camera tracking ✓" };
        QTest::newRow("camera initializing")
            << with({ { "camera", "initializing" } }) << QStringList { "camera" }
            << QStringList { "Camera tracking starting…" };
        QTest::newRow("camera starting") << with({ { "camera", "starting" } }) << QStringList { "camera" }
                                         << QStringList { "Camera tracking starting…" };
        QTest::newRow("camera lost") << with({ { "camera", "lost" } }) << QStringList { "camera" }
                                     << QStringList { "Move the phone up – camera can't see enough" };
        // The hint to align needs the AR view on, the walk's level and no alignment yet. The rows
        // above leave the AR view off and so don't show it.
        QTest::newRow("camera path, a plate, not aligned")
            << with({ { "camera", "normal" }, { "arView", true }, { "plate", "E 12" }, { "onLevel", true } })
            << QStringList { "camera", "plate", "align" }
            << QStringList { "Camera tracking ✓", "Read door sign E 12",
                   "Confirm a stop and walk a few steps: the path then appears on the floor" };
        QTest::newRow("camera path, aligned")
            << with({ { "camera", "normal" }, { "arView", true }, { "aligned", true }, { "onLevel", true } })
            << QStringList { "camera" } << QStringList { "Camera tracking ✓" };
        // "aligned" is unset here too, yet only the floor notice appears: another floor takes
        // precedence over the hint to align.
        QTest::newRow("camera path, another floor")
            << with({ { "camera", "normal" }, { "arView", true }, { "onLevel", false } })
            << QStringList { "camera", "otherFloor" }
            << QStringList { "Camera tracking ✓", "AR path shows on the walk's main floor" };
        QTest::newRow("camera stopped: no camera pill")
            << with({ { "camera", "normal" }, { "running", false } }) << QStringList {} << QStringList {};
    }
    void pills()
    {
        QFETCH(QStringList, expectedTexts);
        QFETCH(QStringList, expectedIds);
        QFETCH(QVariantMap, state);
        const QVariantMap m = state;
        MissionPillInput in;
        in.now = 1000;
        if (m.contains("message"))
            in.message = m.value("message").toString();
        in.seemsLost = m.value("lost").toBool();
        if (m.contains("previous"))
            in.previousLabel = m.value("previous").toString();
        // Naming a camera state implies a running camera, unless the row says otherwise.
        in.cameraRunning = m.contains("camera") && m.value("running", true).toBool();
        in.cameraState = m.value("camera").toString();
        in.arViewOn = m.value("arView").toBool();
        if (m.contains("plate"))
            in.lastPlate = m.value("plate").toString();
        in.aligned = m.value("aligned").toBool();
        in.onMissionLevel = m.value("onLevel").toBool();
        // The check matters: a missing key reads as 0.0, which would turn "never scanned" into
        // "scanned right now".
        if (m.contains("scanAgo"))
            in.lastScanAt = in.now - m.value("scanAgo").toDouble();
        in.beaconsInLastScan = m.value("beacons").toLongLong();
        if (m.contains("error"))
            in.rangingError = m.value("error").toString();
        const std::vector<MissionPill> pills = Rules::pills(in);
        QCOMPARE(ids(pills), expectedIds);
        QStringList texts;
        for (const MissionPill &p : pills)
            texts << p.text;
        QCOMPARE(texts, expectedTexts);
    }

    // A message needs an old and a new level that differ. Its wording depends on the name: put
    // before "floor", used as it is when it already says so, or replaced by the last part of the
    // level id.
    void floorChange_data()
    {
        QTest::addColumn<QString>("from"); // empty: none
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("to another floor, named") << "QHV.HG.E"
                                                 << "QHV.HG.1"
                                                 << "First"
                                                 << "Now on the First floor";
        // Adding the word again would give "Now on the Floor 1 floor".
        QTest::newRow("a name that says floor") << "QHV.HG.E"
                                                << "QHV.HG.1"
                                                << "Floor 1"
                                                << "Now on Floor 1";
        QTest::newRow("without a name: the level's last part") << "QHV.HG.E"
                                                               << "QHV.HG.1"
                                                               << ""
                                                               << "Now on floor 1";
        // Split at the dots, "QHV.HG.2.." ends in two empty parts; taking the very last one would
        // leave the message without a floor.
        QTest::newRow("empty parts dropped") << "QHV.HG.E"
                                             << "QHV.HG.2.."
                                             << ""
                                             << "Now on floor 2";
        QTest::newRow("from no level") << ""
                                       << "QHV.HG.1"
                                       << "First"
                                       << "";
        QTest::newRow("to no level") << "QHV.HG.E"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("the same level") << "QHV.HG.E"
                                        << "QHV.HG.E"
                                        << "E"
                                        << "";
    }
    void floorChange()
    {
        QFETCH(QString, message);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, name);
        // An empty cell becomes nullopt, so the empty names above stand for a missing name, not an
        // empty one.
        auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(Rules::floorChangeMessage(opt(from), opt(to), opt(name)).value_or(QString()), message);
    }
};

// Starts a QCoreApplication only, so the test runs without a display. As the Q_OBJECT class is
// declared in this .cpp, moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestMissionScreenRules)
#include "tst_missionscreenrules.moc"
