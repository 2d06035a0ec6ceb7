// SPDX-License-Identifier: MIT
// The fusion engine end to end on the sample campus: each scenario trace is replayed through
// the engine as the app would feed it, and the outputs are held against the ground truth.
#include "positioning/gzip.h"
#include "tools/campusgen/campusmodel.h"
#include "tools/campusgen/scenariosimulator.h"
#include "tools/fusionreplay/accuracytable.h"
#include "tools/fusionreplay/fusionreplay.h"
#include "tools/fusionreplay/recordedwalk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Replays walks on the sample campus and holds the published steps and the summary against the
// truth carried by the trace. initTestCase() must succeed first: it loads the model and the HG
// bundle, links the campus data into a temporary folder and writes a walk without truth there.
// Some tests read the ready-made traces through trace(), others simulate a walk with a chosen
// seed, and the command-line tests start the built tool, those with file arguments inside that
// folder. Most checks first find a turning point in the steps, such as a floor change, a door or a
// lift exit, and then judge the steps around it.
class TestFusionReplay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // This and the bundle are set once in initTestCase() and only read afterwards, so the tests do
    // not depend on each other's order.
    campus::CampusModel m_model;
    LocalizerBundle::Ptr m_bundle;

    // Ends the whole run with qFatal() when the trace cannot be read: QVERIFY returns from the
    // function without a value and so cannot be used in one that returns a trace.
    campus::ScenarioTrace trace(const QString &name)
    {
        QString error;
        const auto t = campus::ScenarioTrace::load(
            m_dir.filePath(QStringLiteral("traces/scenario-%1.ndjson").arg(name)), &error);
        if (!t)
            qFatal("%s", qPrintable(error));
        return *t;
    }

    // Index of the first step that satisfies `pred`, -1 if none.
    template <typename Pred>
    static qsizetype firstStep(const QList<FusionReplay::Step> &steps, Pred pred, qsizetype from = 0)
    {
        // `from` itself is included, so a search that starts at one event finds the next step of
        // another kind from there on.
        for (qsizetype k = from; k < steps.size(); ++k) {
            if (pred(steps[k]))
                return k;
        }
        return -1;
    }

    // Gives an empty string both when nothing was published for the step and when the output names
    // no level. Either way a comparison with a real level fails, which is what the floor checks
    // want.
    static QString shownLevel(const FusionReplay::Step &s)
    {
        return s.shown && s.shown->levelId ? *s.shown->levelId : QString();
    }

private slots:
    // The sample campus the build made, which the determinism test holds to the generator's: its
    // localizer bundles and scenario traces are linked into the test's folder, where the tool
    // runs and the recorded walk is written beside them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDir campusDir(qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus"));
        QString error;
        const auto model
            = campus::CampusModel::load(campusDir.filePath(QStringLiteral("campus.json")), &error);
        QVERIFY2(model, qPrintable(error));
        m_model = *model;
        // A link and not a copy: the data is not duplicated, and "localizer/HG" works as a
        // relative path for the tool, which runs in this folder.
        QVERIFY(QFile::link(
            campusDir.filePath(QStringLiteral("localizer")), m_dir.filePath(QStringLiteral("localizer"))));
        // A real folder with links to the single files, because recorded.ndjson is written into it
        // below. Linking the whole folder would put that file into the campus of the build.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("traces")));
        const QStringList scenarios = QDir(campusDir.filePath(QStringLiteral("traces")))
                                          .entryList({ QStringLiteral("scenario-*.ndjson") });
        // With no traces found the loop below would pass without having linked anything.
        QVERIFY(!scenarios.isEmpty());
        for (const QString &name : scenarios)
            QVERIFY(QFile::link(campusDir.filePath(QStringLiteral("traces/") + name),
                m_dir.filePath(QStringLiteral("traces/") + name)));
        const auto loaded = LocalizerBundle::load(m_dir.filePath(QStringLiteral("localizer/HG")), true);
        QVERIFY(loaded.bundle);
        m_bundle = loaded.bundle;
        // A recorded walk: the corridor walk without its ground truth.
        campus::ScenarioTrace recorded = trace(QStringLiteral("corridor-walk"));
        // Needs the links above, since trace() reads from the test's folder. The flag and the
        // values are both cleared, so no remainder of the truth can reach the written file.
        for (auto &w : recorded.beacons.windows) {
            w.hasTruth = false;
            w.truth = {};
        }
        // The file is closed when the function returns, so its content is complete before a test
        // or the tool reads it.
        QFile file(m_dir.filePath(QStringLiteral("traces/recorded.ndjson")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recorded.toNdjson());
    }

    // Replays the same walk with and without its truth. The engine must publish equally often,
    // while the error figures vanish from the output.
    void replaysWithoutTruth()
    {
        QString error;
        const auto recorded
            = campus::ScenarioTrace::load(m_dir.filePath(QStringLiteral("traces/recorded.ndjson")), &error,
                campus::BeaconTrace::TruthRule::Optional);
        QVERIFY2(recorded, qPrintable(error));
        QVERIFY(!recorded->beacons.windows.first().hasTruth);
        // The plain reader still wants the truth.
        QVERIFY(!campus::ScenarioTrace::load(m_dir.filePath(QStringLiteral("traces/recorded.ndjson"))));
        const auto r = FusionReplay::run(m_bundle, *recorded);
        const auto withTruth = FusionReplay::run(m_bundle, trace(QStringLiteral("corridor-walk")));
        QCOMPARE(r.summary.published, withTruth.summary.published); // the same engine run
        QVERIFY(!r.summary.hasTruth);
        // trimmed() removes the final newline; otherwise split() would add an empty last entry and
        // lines.last() would not be the summary.
        const QList<QByteArray> lines = FusionReplay::toNdjson(r).trimmed().split('\n');
        const QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
        QVERIFY(!first.contains(QLatin1String("errorM")) && !first.contains(QLatin1String("truth")));
        // isNull() holds only for a JSON null that is present. A key left out reads as undefined
        // and fails here, so the summary must keep the member.
        QVERIFY(QJsonDocument::fromJson(lines.last()).object().value(QLatin1String("medianErrorM")).isNull());
    }

    // Simulates each scenario twice with seed 5 and compares the written text byte for byte, so
    // any hidden random state or clock time in the simulator would show up. It then reads the text
    // back and compares the result with the original trace.
    void tracesReadBackAndAreReproducible()
    {
        const campus::ScenarioSimulator simulator(m_model);
        for (const QString &name :
            campus::ScenarioSimulator::scenarioNames() + campus::ScenarioSimulator::harderScenarioNames()) {
            const auto a = simulator.simulate(name, QStringLiteral("HG"), 5, 1767276000);
            const auto b = simulator.simulate(name, QStringLiteral("HG"), 5, 1767276000);
            QVERIFY2(a && b, qPrintable(name));
            const QByteArray text = a->toNdjson();
            QCOMPARE(b->toNdjson(), text);
            const auto back = campus::ScenarioTrace::fromNdjson(text);
            QVERIFY(back);
            // Holds only if each number survives writing and reading, so a loss of digits in the
            // text format fails here.
            QCOMPARE(*back, *a);
            // Beacon-only readers still read the extended trace.
            const auto beacons = campus::BeaconTrace::fromNdjson(text);
            QVERIFY(beacons && beacons->windows == a->beacons.windows);
            // Makes sure the sensor streams are really there: a walk of 60 windows needs more than
            // 1500 sensor records.
            QVERIFY(a->sensors.size() > 25 * a->beacons.windows.size());
        }
    }

    void corridorWalk()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("corridor-walk")));
        const auto &s = r.summary;
        qInfo("corridor walk: median %.2f m, p95 %.2f m, max %.2f m, level %.3f, speed max %.2f m/s",
            s.medianErrorM, s.p95ErrorM, s.maxErrorM, s.levelAccuracy, s.maxOutputSpeedMps);
        // An estimate has to come out of each window, the first ones included.
        QCOMPARE(s.published, s.windows);
        QVERIFY(s.medianErrorM < 3);
        QVERIFY(s.p95ErrorM < 6);
        // Not a single counted window may show the wrong floor; one miss in 60 would give 0.983.
        QCOMPARE(s.levelAccuracy, 1.0);
        QCOMPARE(s.reacquisitions, 0);
        // The tiny margin absorbs rounding when a speed is computed from two positions at the
        // limit.
        QVERIFY(s.maxOutputSpeedMps <= 2.5 + 1e-9); // no catch-up, so never above walking limit
        QCOMPARE(s.outputsFused, s.published); // motion is fresh throughout
    }

    // Takes the starting floor from the first step's truth, finds the step where the truth changes
    // floor and the step where the shown floor follows, and compares the two.
    void stairClimb()
    {
        const auto t = trace(QStringLiteral("stair-climb"));
        const auto r = FusionReplay::run(m_bundle, t);
        const QString ground = r.steps.first().truthLevelId;
        const qsizetype arrived = firstStep(r.steps, [&](const auto &s) { return s.truthLevelId != ground; });
        // Must come before the next line, which indexes with `arrived`; the value is -1 when the
        // truth never changes floor.
        QVERIFY(arrived > 0);
        const QString upper = r.steps[arrived].truthLevelId;
        const qsizetype switched = firstStep(r.steps, [&](const auto &s) { return shownLevel(s) == upper; });
        qInfo("stair climb: level switch %lld scan(s) after arriving; median %.2f m, level %.3f",
            qlonglong(switched - arrived), r.summary.medianErrorM, r.summary.levelAccuracy);
        // Also fails when the upper floor is never shown, since `switched` is then -1.
        QVERIFY(switched >= arrived); // never before the user got there
        // The scan of arrival counts as the first. If levelSwitchN were 3, an arrival at step 40
        // would have to show by step 42, the third scan, a difference of 2.
        QVERIFY(switched - arrived < FusionOptions {}.levelSwitchN); // the counted scans include `switched`
        // Together with the next loop this demands exactly one change in the shown floor: all
        // steps before it show the old one and all from it on the new one.
        for (qsizetype k = 0; k < switched; ++k)
            QCOMPARE(shownLevel(r.steps[k]), ground);
        for (qsizetype k = switched; k < r.steps.size(); ++k)
            QCOMPARE(shownLevel(r.steps[k]), upper); // no flicker back
        // Climbing stairs changes the height too, and must not be taken for a lift ride.
        QCOMPARE(r.summary.liftEntries, 0);
    }

    // Uses the engine's own inLift flag to cut the walk into before, during and after the ride,
    // and checks each lift step and each step after it.
    void liftRide()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("lift-ride")));
        const auto &s = r.summary;
        // Exactly one entry and one exit: a lift mode that drops out and starts again within the
        // ride would count twice.
        QCOMPARE(s.liftEntries, 1);
        QCOMPARE(s.liftExits, 1);
        const qsizetype entered = firstStep(r.steps, [](const auto &st) { return st.inLift; });
        const qsizetype left = firstStep(
            r.steps, [](const auto &st) { return !st.inLift; }, entered);
        QVERIFY(entered > 0 && left > entered);
        // The trace has to say "lift" at the step where the engine enters lift mode, so an entry
        // while still waiting outside the cabin fails.
        QCOMPARE(r.steps[entered].activity, QStringLiteral("lift"));
        for (qsizetype k = entered; k < left; ++k)
            QVERIFY2(r.steps[k].errorM < 3, qPrintable(QString::number(k))); // held at the stop
        // Out at the right floor, and it stays.
        const QString arrival = r.steps.last().truthLevelId;
        // Shows that the ride changed floors at all; without it the loop below could pass on a
        // walk that stayed on one.
        QVERIFY(arrival != r.steps.first().truthLevelId);
        for (qsizetype k = left; k < r.steps.size(); ++k)
            QCOMPARE(shownLevel(r.steps[k]), arrival);
        // The indexes are printed as seconds because a step stands for a window of one second.
        qInfo("lift ride: entered %lld s, left %lld s after the start; median %.2f m, level %.3f",
            qlonglong(entered), qlonglong(left), s.medianErrorM, s.levelAccuracy);
    }

    // The two-storey ride passes the middle floor half way up; the truth says so while the
    // cabin is nearer to it than to the floors it left and heads for.
    void liftRideTruthPassesTheMiddleFloor()
    {
        const auto t = trace(QStringLiteral("lift-ride"));
        QStringList floors;
        for (qsizetype k = 0; k < t.beacons.windows.size(); ++k) {
            const QString level = t.beacons.windows[k].truth.levelId;
            // Adds a floor only when it differs from the last one added, so E, E, 1, 1, 2 becomes
            // E, 1, 2. A truth that jumped back, as in E, 1, E, would add a third entry and fail.
            // value() gives an empty string past the end, which is not "lift".
            if (t.activities.value(k) == QLatin1String("lift")
                && (floors.isEmpty() || floors.last() != level))
                floors.append(level);
        }
        QCOMPARE(floors, (QStringList { "QHV.HG.E", "QHV.HG.1", "QHV.HG.2" }));
    }

    // Splits the walk by its activity labels into indoors, outdoors and indoors again. Steps
    // shortly after going out and around coming back are only required to have an output, because
    // the engine needs time to change over there.
    void outdoorAndBack()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("outdoor-and-back")));
        const qsizetype out
            = firstStep(r.steps, [](const auto &s) { return s.activity == QLatin1String("outdoor"); });
        const qsizetype back = firstStep(
            r.steps, [](const auto &s) { return s.activity != QLatin1String("outdoor"); }, out);
        QVERIFY(out > 0 && back > out);
        QVERIFY(r.summary.outputsGps > 0);
        int gpsLed = 0, outside = 0;
        for (qsizetype k = 0; k < r.steps.size(); ++k) {
            const auto &s = r.steps[k];
            QVERIFY(s.shown);
            if (k < out) {
                // With out = 40 and back = 100, GPS must lead in steps 52 to 96, the distance is
                // checked from step 62, and the indoor checks start again at step 105.
                QCOMPARE(s.shown->environment, FusionEnvironment::Indoor);
            } else if (k >= out + 12 && k < back - 3) {
                // Outside, once the gate has seen a few good fixes and until the door is near
                // again (where strong beacons rightly pull the gate back inside): GPS leads.
                // The shown position glides there from where the beacons left it (under 5 m
                // a second), so it is close only once the glide is over.
                ++outside;
                // Adds 1 when both conditions hold, so comparing the two counters after the loop
                // shows whether GPS led at each counted step.
                gpsLed += s.shown->source == FusionSource::Gps
                    && s.shown->environment == FusionEnvironment::Outdoor;
                if (k >= out + 22)
                    QVERIFY2(s.errorM < 10, qPrintable(QString::number(k)));
            } else if (k >= back + 5) {
                // Back inside: beacons lead again, on the right floor.
                QCOMPARE(s.shown->environment, FusionEnvironment::Indoor);
                QVERIFY(s.shown->source != FusionSource::Gps);
                QCOMPARE(shownLevel(s), s.truthLevelId);
                QVERIFY2(s.errorM < 6, qPrintable(QString::number(k)));
            }
        }
        // Guards against an empty check: on a walk with hardly any time outside, both counters
        // could be 0 and still be equal.
        QVERIFY(outside > 30);
        QCOMPARE(gpsLed, outside);
        qInfo("outdoor and back: %d GPS outputs, median %.2f m, p95 %.2f m", r.summary.outputsGps,
            r.summary.medianErrorM, r.summary.p95ErrorM);
    }

    void walkingBackInStaysNearTheDoor_data()
    {
        QTest::addColumn<QString>("scenario");
        // The column type must match both the values streamed into the rows and the type in
        // QFETCH, hence the quint64 casts below.
        QTest::addColumn<quint64>("seed");
        // Walks whose faint outdoor windows once pulled the dot 17 to 35 m into the building.
        QTest::newRow("outdoors and back, seed 1") << QStringLiteral("outdoor-and-back") << quint64(1);
        QTest::newRow("outdoors and back, seed 8") << QStringLiteral("outdoor-and-back") << quint64(8);
        QTest::newRow("walking in, seed 3") << QStringLiteral("return-walk") << quint64(3);
        QTest::newRow("walking in, seed 8") << QStringLiteral("return-walk") << quint64(8);
    }
    void walkingBackInStaysNearTheDoor()
    {
        // From 5 s before the door until 15 s after it, the dot stays within 15 m of the
        // walker: the first windows inside must not drag it to wherever the beacons heard
        // through the walls fitted best while GPS led.
        QFETCH(QString, scenario);
        QFETCH(quint64, seed);
        const auto walk
            = campus::ScenarioSimulator(m_model).simulate(scenario, QStringLiteral("HG"), seed, 1767276000);
        QVERIFY(walk);
        const auto r = FusionReplay::run(m_bundle, *walk);
        qsizetype door = -1;
        // Keeps the last step at which an outdoor label is followed by an indoor one. Matching the
        // start of the label also takes in longer labels that begin with "outdoor".
        for (qsizetype k = 1; k < r.steps.size(); ++k) {
            if (r.steps[k - 1].activity.startsWith(QLatin1String("outdoor"))
                && !r.steps[k].activity.startsWith(QLatin1String("outdoor")))
                door = k;
        }
        // Fails when no door was found (-1) and keeps the loop below inside the list. With door =
        // 60, steps 55 to 74 are checked, so at least 75 steps are needed.
        QVERIFY(door >= 5 && door + 15 <= r.steps.size());
        for (qsizetype k = door - 5; k < door + 15; ++k)
            QVERIFY2(r.steps[k].errorM < 15,
                qPrintable(
                    QStringLiteral("%1 s after the door: %2 m off").arg(k - door).arg(r.steps[k].errorM)));
    }

    void walkingOutOfTheLiftEndsLiftMode_data()
    {
        QTest::addColumn<quint64>("seed");
        // Rides whose noisy barometer once kept the dot in the cabin 8 to 24 s after the walker left.
        for (const quint64 seed : { 2, 3, 6, 7 })
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    // Compares when the walker leaves the cabin, taken from the activity labels, with when the
    // engine leaves lift mode, taken from inLift.
    void walkingOutOfTheLiftEndsLiftMode()
    {
        QFETCH(quint64, seed);
        const auto ride = campus::ScenarioSimulator(m_model).simulate(
            QStringLiteral("lift-stop"), QStringLiteral("HG"), seed, 1767276000);
        QVERIFY(ride);
        const auto r = FusionReplay::run(m_bundle, *ride);
        qsizetype out = -1;
        // The last change away from a lift label wins, so `out` is the first step outside the
        // cabin after the final ride.
        for (qsizetype k = 1; k < r.steps.size(); ++k) {
            if (r.steps[k - 1].activity.startsWith(QLatin1String("lift"))
                && !r.steps[k].activity.startsWith(QLatin1String("lift")))
                out = k;
        }
        // Asks for four more steps after `out`, so that the walk does not end before the permitted
        // delay is over.
        QVERIFY(out > 0 && out + 4 < r.steps.size());
        // The engine must have been in lift mode at some step before `out`; without this, an
        // engine that never noticed the lift would pass the check below.
        QVERIFY(std::any_of(r.steps.begin(), r.steps.begin() + out, [](const auto &s) { return s.inLift; }));
        // Starts at `out`, so an engine that has already left lift mode gives a delay of 0.
        const qsizetype left = firstStep(
            r.steps, [](const auto &s) { return !s.inLift; }, out);
        QVERIFY2(left >= 0 && left - out <= 4,
            qPrintable(
                QStringLiteral("left lift mode %1 s after the cabin").arg(left < 0 ? -1 : left - out)));
    }

    void movedBeaconLosesReputation()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("moved-beacon")));
        const auto &s = r.summary;
        qInfo("moved beacon: lowest weight %.3f (others %.3f), median %.2f m", s.movedBeaconWeight,
            s.minOtherBeaconWeight, s.medianErrorM);
        QVERIFY(s.movedBeaconWeight < 0.6);
        // The gap matters as much as the low weight: with the moved beacon at 0.5 the lowest of
        // the others must stay above 0.7. An engine that lowered all weights alike would fail
        // here.
        QVERIFY(s.minOtherBeaconWeight > s.movedBeaconWeight + 0.2);
        QVERIFY(s.medianErrorM < 3);
    }

    // Arguments and the exit code expected for them: 0 for a finished replay, 2 for a refused
    // call, 1 for data that cannot be loaded. Relative paths are resolved in the test's folder,
    // where the tool is started.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("replay") << QStringList { "--bundle", "localizer/HG", "--trace",
            "traces/scenario-corridor-walk.ndjson" }
                                << 0;
        QTest::newRow("no trace") << QStringList { "--bundle", "localizer/HG" } << 2;
        // The trace "x" does not exist, so a 2 and not a 1 shows that --skip is checked before
        // anything is loaded.
        QTest::newRow("bad skip") << QStringList { "--bundle", "localizer/HG", "--trace", "x", "--skip",
            "-1" } << 2;
        QTest::newRow("missing bundle")
            << QStringList { "--bundle", "nowhere", "--trace", "traces/scenario-corridor-walk.ndjson" } << 1;
        QTest::newRow("missing trace")
            << QStringList { "--bundle", "localizer/HG", "--trace", "nowhere.ndjson" } << 1;
        QTest::newRow("recorded walk")
            << QStringList { "--bundle", "localizer/HG", "--trace", "traces/recorded.ndjson" } << 0;
        QTest::newRow("table without campus") << QStringList { "--table" } << 2;
        // The test's folder has no campus.json, so loading "." would give 1. The expected 2 in the
        // table rows that use it proves that the options are judged first.
        QTest::newRow("table, bad seeds") << QStringList { "--table", "--campus", ".", "--seeds", "0" } << 2;
        QTest::newRow("table, bad first seed")
            << QStringList { "--table", "--campus", ".", "--first-seed", "0" } << 2;
        QTest::newRow("table, unknown scenario")
            << QStringList { "--table", "--campus", ".", "--scenarios", "moonwalk" } << 2;
        // The options are all acceptable here, so the call gets as far as loading the campus and
        // fails there with 1.
        QTest::newRow("table, no campus.json") << QStringList { "--table", "--campus", "nowhere" } << 1;
        // Gives --option twice, which also shows that the option can be repeated.
        QTest::newRow("replay, changed tuning value") << QStringList { "--bundle", "localizer/HG", "--trace",
            "traces/scenario-corridor-walk.ndjson", "--option", "stepLengthM=0.5", "--option", "repOn=false" }
                                                      << 0;
        QTest::newRow("replay, unknown tuning value") << QStringList { "--bundle", "localizer/HG", "--trace",
            "traces/scenario-corridor-walk.ndjson", "--option", "warpSpeed=9" }
                                                      << 2;
        QTest::newRow("table, bad tuning value")
            << QStringList { "--table", "--campus", ".", "--option", "reacqN=2.5" } << 2;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const QString tool
            = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/tools/fusionreplay/qvn-fusion-replay");
        // Gives a missing executable its own message; otherwise it would show only as a process
        // that did not finish.
        if (!QFile::exists(tool))
            QFAIL("qvn-fusion-replay not built in QVN_BUILD_DIR");
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(tool, args);
        // Two minutes in milliseconds, since a replay may run longer than the default wait on a
        // slow machine.
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), exitCode);
        // For a failing call only the exit code counts; there is no output to parse.
        if (exitCode != 0)
            return;
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        const auto summary = QJsonDocument::fromJson(lines.last()).object();
        QVERIFY(summary.value(QLatin1String("summary")).toBool());
        // Each line but the last is a published estimate, so 61 lines must go with "published":
        // 60.
        QCOMPARE(lines.size() - 1, summary.value(QLatin1String("published")).toInt());
        QCOMPARE(QJsonDocument::fromJson(lines.first()).object().value(QLatin1String("source")).toString(),
            QStringLiteral("fused"));
    }

    // Writes the corridor walk in the recorder's row format, reads it back through RecordedWalk
    // and runs both versions through the engine. Equal positions show that columns, signs and
    // units are read as they were recorded.
    void replaysARecordedWalk()
    {
        // The corridor walk as the sensor recorder would have written it, in two chunks.
        campus::ScenarioTrace walk = trace(QStringLiteral("corridor-walk"));
        // The original loses them as well, so that both runs give the engine the same knowledge
        // and can be compared.
        walk.beacons.header.levels.clear(); // a recording knows neither levels nor lifts
        walk.lifts.clear();
        QJsonObject chunks[2];
        // The time of the middle window divides the walk: records up to and including it go to the
        // first chunk, later ones to the second, so reading has to join the two.
        const double split = walk.beacons.windows[walk.beacons.windows.size() / 2].t;
        for (const auto &s : walk.sensors) {
            QJsonObject &chunk = chunks[s.t > split ? 1 : 0];
            // Takes the array out, extends it and puts it back, because value() returns a copy and
            // appending to that alone would not change the chunk.
            const auto append = [&](const char *stream, const QJsonValue &row) {
                QJsonArray rows = chunk.value(QLatin1String(stream)).toArray();
                rows.append(row);
                chunk.insert(QLatin1String(stream), rows);
            };
            using Kind = campus::ScenarioTrace::Sensor::Kind;
            // Gravity is (0, 0, -1) and the acceleration lies on the third axis in g. Reading
            // gives -9.81 × (a / 9.81 × -1) / 1 = a, the original value up to rounding.
            if (s.kind == Kind::Motion)
                append("motion", QJsonArray { s.t, 0, 0, 0, 1, 0, 0, s.a / 9.81, 0, 0, -1, 0, 0, 0, 2 });
            else if (s.kind == Kind::Altimeter)
                append("altimeter", QJsonArray { s.t, s.relAltM, 101.3 });
            else if (s.kind == Kind::Heading)
                append("headings", QJsonArray { s.t, s.deg + 2, s.deg, s.accuracy });
            else
                append("locations", QJsonArray { s.t, s.lat, s.lon, s.accuracy, 0, 0, 0, 0, QJsonValue() });
        }
        for (const auto &w : walk.beacons.windows) {
            QJsonArray rows;
            for (const auto &r : w.readings) {
                // Undoes the key, "101:3" into 101 and 3. The -1 and 0 in the row fill the
                // accuracy and proximity columns, which the reader does not use.
                const QStringList mm = r.key.split(u':');
                rows.append(QJsonArray { mm[0].toInt(), mm[1].toInt(), r.rssi, -1, 0 });
            }
            QJsonObject &chunk = chunks[w.t > split ? 1 : 0];
            QJsonArray scans = chunk.value(QLatin1String("beacon_scans")).toArray();
            scans.append(QJsonObject { { "t", w.t }, { "b", rows } });
            chunk.insert(QStringLiteral("beacon_scans"), scans);
        }
        QList<QByteArray> gz;
        for (const QJsonObject &chunk : chunks)
            gz.append(Gzip::compress(QJsonDocument(chunk).toJson(QJsonDocument::Compact)));
        QString error;
        // An empty name list is allowed; positions would stand in for the names in an error.
        const auto recorded = RecordedWalk::fromChunks(gz, {}, &error);
        QVERIFY2(recorded, qPrintable(error));
        QCOMPARE(recorded->beacons.windows.size(), walk.beacons.windows.size());
        const auto a = FusionReplay::run(m_bundle, walk);
        const auto b = FusionReplay::run(m_bundle, *recorded);
        QVERIFY(!b.summary.hasTruth);
        QCOMPARE(b.summary.published, a.summary.published);
        for (qsizetype k = 0; k < a.steps.size(); ++k) {
            // Compares first whether there is an output at all, since the coordinates may be read
            // only if both runs have one.
            QCOMPARE(bool(b.steps[k].shown), bool(a.steps[k].shown));
            // A tolerance and not equality, because the acceleration was divided by 9.81 and
            // multiplied again on its way through the chunks.
            if (a.steps[k].shown)
                QVERIFY(std::hypot(a.steps[k].shown->x - b.steps[k].shown->x,
                            a.steps[k].shown->y - b.steps[k].shown->y)
                    < 1e-6);
        }
        // A broken chunk is named, not replayed.
        QVERIFY(!RecordedWalk::fromChunks({ gz[0], QByteArray("not gzip") }, { "a.gz", "b.gz" }, &error));
        QCOMPARE(error, QStringLiteral("b.gz: not a gzip member"));
    }

    // Ties the --help text to the trace format: each record type, the optional truth and the table
    // form must be mentioned. No working directory is set, as --help reads no files.
    void helpDocumentsTheTraceFormat()
    {
        QProcess process;
        process.start(
            qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/tools/fusionreplay/qvn-fusion-replay"),
            { QStringLiteral("--help") });
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray help = process.readAllStandardOutput();
        for (const char *word : { "\"type\":\"header\"", "\"type\":\"beacons\"", "\"truth\"", "without error",
                 "\"type\":\"motion\"", "\"type\":\"altimeter\"", "\"type\":\"heading\"", "\"type\":\"gps\"",
                 "--table" })
            QVERIFY2(help.contains(word), word);
    }

    // A changed tuning value reaches the engine, and a table measured with one says so.
    void tuningValueChanges_data()
    {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("movesTheDot"); // on the corridor walk
        QTest::newRow("number") << "stepLengthM=0.5" << true << true;
        // Accepted and different from the default, yet expected to leave the output alone:
        // corridorWalk() shows that this walk has no reacquisitions.
        QTest::newRow("whole number") << "reacqN=3" << true << false;
        QTest::newRow("switch") << "repOn=false" << true << true;
        // From here on each row must be refused: a wrong kind of number, text, an infinite value,
        // a missing "=", an unknown name, and a field that is not a single value.
        QTest::newRow("fraction for a whole number") << "reacqN=2.5" << false << false;
        QTest::newRow("switch as a number") << "repOn=0" << false << false;
        QTest::newRow("not a number") << "stepLengthM=long" << false << false;
        QTest::newRow("not finite") << "maxSpeedMps=inf" << false << false;
        QTest::newRow("no value") << "stepLengthM" << false << false;
        QTest::newRow("unknown name") << "warpSpeed=9" << false << false;
        QTest::newRow("list field") << "pdrMixture=1" << false << false;
    }
    // Follows one assignment from the parser to the options, the replay and the heading of the
    // table. A refused one must leave the overrides empty and the options unchanged.
    void tuningValueChanges()
    {
        QFETCH(QString, assignment);
        QFETCH(bool, accepted);
        QFETCH(bool, movesTheDot);
        FusionOptionOverrides overrides;
        QString error;
        QCOMPARE(overrides.add(assignment, &error), accepted);
        // A message must be set exactly when the assignment is refused, because the tool prints it
        // as the only explanation.
        QCOMPARE(error.isEmpty(), accepted);
        QCOMPARE(overrides.isEmpty(), !accepted);
        const auto t = trace(QStringLiteral("corridor-walk"));
        const FusionOptions changed = FusionReplay::optionsFor(*m_bundle, t, overrides);
        // An accepted row has to use a value other than the default, or the options would compare
        // equal and this would fail.
        QCOMPARE(changed == FusionReplay::optionsFor(*m_bundle, t), !accepted);
        if (!accepted)
            return;
        // Compares the whole output text, so a difference in one printed digit counts as a moved
        // dot, and a row that expects no movement needs identical bytes.
        QCOMPARE(FusionReplay::toNdjson(FusionReplay::run(m_bundle, t, 10, overrides))
                != FusionReplay::toNdjson(FusionReplay::run(m_bundle, t)),
            movesTheDot);
        // A table without results is enough, since only the line that names the changes is
        // checked; nothing has to be simulated.
        AccuracyTable::Table table;
        table.overrides = overrides.assignments();
        QVERIFY(AccuracyTable::format(table).contains(("Changed tuning values: " + assignment).toUtf8()));
    }

    void sameTraceSameOutput()
    {
        const auto t = trace(QStringLiteral("lift-ride"));
        const QByteArray first = FusionReplay::toNdjson(FusionReplay::run(m_bundle, t));
        // Two empty outputs would also be equal, so the first must have more than ten lines before
        // the comparison means anything.
        QVERIFY(first.count('\n') > 10);
        QCOMPARE(FusionReplay::toNdjson(FusionReplay::run(m_bundle, t)), first);
    }
};

// Runs the tests with a core application and no display, which is all that QProcess and the replay
// need.
QTEST_GUILESS_MAIN(TestFusionReplay)
#include "tst_fusionreplay.moc"
