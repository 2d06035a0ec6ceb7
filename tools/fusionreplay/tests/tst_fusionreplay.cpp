// SPDX-License-Identifier: MIT
// The fusion engine end to end on the sample campus: each scenario trace is replayed through
// the engine as the app would feed it, and the outputs are held against the ground truth.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/scenariosimulator.h"
#include "tools/fusionreplay/fusionreplay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

class TestFusionReplay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    campus::CampusModel m_model;
    LocalizerBundle::Ptr m_bundle;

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
        for (qsizetype k = from; k < steps.size(); ++k) {
            if (pred(steps[k]))
                return k;
        }
        return -1;
    }

    static QString shownLevel(const FusionReplay::Step &s)
    {
        return s.shown && s.shown->levelId ? *s.shown->levelId : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_model = campus::CampusGenerator::generate({ 1, 1 });
        for (const char *name : { "localizer", "scenariotraces" }) {
            const auto *writer = campus::CampusWriterRegistry::find(QLatin1String(name));
            QVERIFY2(writer, name);
            QString error;
            QVERIFY2(writer->write(m_model, m_dir.path(), &error), qPrintable(error));
        }
        const auto codes = m_model.buildings();
        const auto loaded = LocalizerBundle::load(m_dir.filePath(QStringLiteral("localizer/HG")), true);
        QVERIFY(loaded.bundle);
        m_bundle = loaded.bundle;
    }

    void tracesReadBackAndAreReproducible()
    {
        const campus::ScenarioSimulator simulator(m_model);
        for (const QString &name : campus::ScenarioSimulator::scenarioNames()) {
            const auto a = simulator.simulate(name, QStringLiteral("HG"), 5, 1767276000);
            const auto b = simulator.simulate(name, QStringLiteral("HG"), 5, 1767276000);
            QVERIFY2(a && b, qPrintable(name));
            const QByteArray text = a->toNdjson();
            QCOMPARE(b->toNdjson(), text);
            const auto back = campus::ScenarioTrace::fromNdjson(text);
            QVERIFY(back);
            QCOMPARE(*back, *a);
            // Beacon-only readers still read the extended trace.
            const auto beacons = campus::BeaconTrace::fromNdjson(text);
            QVERIFY(beacons && beacons->windows == a->beacons.windows);
            QVERIFY(a->sensors.size() > 25 * a->beacons.windows.size());
        }
    }

    void corridorWalk()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("corridor-walk")));
        const auto &s = r.summary;
        qInfo("corridor walk: median %.2f m, p95 %.2f m, max %.2f m, level %.3f, speed max %.2f m/s",
            s.medianErrorM, s.p95ErrorM, s.maxErrorM, s.levelAccuracy, s.maxOutputSpeedMps);
        QCOMPARE(s.published, s.windows);
        QVERIFY(s.medianErrorM < 3);
        QVERIFY(s.p95ErrorM < 6);
        QCOMPARE(s.levelAccuracy, 1.0);
        QCOMPARE(s.reacquisitions, 0);
        QVERIFY(s.maxOutputSpeedMps <= 2.5 + 1e-9); // no catch-up, so never above walking limit
        QCOMPARE(s.outputsFused, s.published); // motion is fresh throughout
    }

    void stairClimb()
    {
        const auto t = trace(QStringLiteral("stair-climb"));
        const auto r = FusionReplay::run(m_bundle, t);
        const QString ground = r.steps.first().truthLevelId;
        const qsizetype arrived = firstStep(r.steps, [&](const auto &s) { return s.truthLevelId != ground; });
        QVERIFY(arrived > 0);
        const QString upper = r.steps[arrived].truthLevelId;
        const qsizetype switched = firstStep(r.steps, [&](const auto &s) { return shownLevel(s) == upper; });
        qInfo("stair climb: level switch %lld scan(s) after arriving; median %.2f m, level %.3f",
            qlonglong(switched - arrived), r.summary.medianErrorM, r.summary.levelAccuracy);
        QVERIFY(switched >= arrived); // never before the user got there
        QVERIFY(switched - arrived < FusionOptions {}.levelSwitchN); // the counted scans include `switched`
        for (qsizetype k = 0; k < switched; ++k)
            QCOMPARE(shownLevel(r.steps[k]), ground);
        for (qsizetype k = switched; k < r.steps.size(); ++k)
            QCOMPARE(shownLevel(r.steps[k]), upper); // no flicker back
        QCOMPARE(r.summary.liftEntries, 0);
    }

    void liftRide()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("lift-ride")));
        const auto &s = r.summary;
        QCOMPARE(s.liftEntries, 1);
        QCOMPARE(s.liftExits, 1);
        const qsizetype entered = firstStep(r.steps, [](const auto &st) { return st.inLift; });
        const qsizetype left = firstStep(
            r.steps, [](const auto &st) { return !st.inLift; }, entered);
        QVERIFY(entered > 0 && left > entered);
        QCOMPARE(r.steps[entered].activity, QStringLiteral("lift"));
        for (qsizetype k = entered; k < left; ++k)
            QVERIFY2(r.steps[k].errorM < 3, qPrintable(QString::number(k))); // held at the stop
        // Out at the right floor, and it stays.
        const QString arrival = r.steps.last().truthLevelId;
        QVERIFY(arrival != r.steps.first().truthLevelId);
        for (qsizetype k = left; k < r.steps.size(); ++k)
            QCOMPARE(shownLevel(r.steps[k]), arrival);
        qInfo("lift ride: entered %lld s, left %lld s after the start; median %.2f m, level %.3f",
            qlonglong(entered), qlonglong(left), s.medianErrorM, s.levelAccuracy);
    }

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
                QCOMPARE(s.shown->environment, FusionEnvironment::Indoor);
            } else if (k >= out + 12 && k < back - 3) {
                // Outside, once the gate has seen a few good fixes and until the door is near
                // again (where strong beacons rightly pull the gate back inside): GPS leads.
                ++outside;
                gpsLed += s.shown->source == FusionSource::Gps
                    && s.shown->environment == FusionEnvironment::Outdoor;
                QVERIFY2(s.errorM < 10, qPrintable(QString::number(k)));
            } else if (k >= back + 5) {
                // Back inside: beacons lead again, on the right floor.
                QCOMPARE(s.shown->environment, FusionEnvironment::Indoor);
                QVERIFY(s.shown->source != FusionSource::Gps);
                QCOMPARE(shownLevel(s), s.truthLevelId);
                QVERIFY2(s.errorM < 6, qPrintable(QString::number(k)));
            }
        }
        QVERIFY(outside > 30);
        QCOMPARE(gpsLed, outside);
        qInfo("outdoor and back: %d GPS outputs, median %.2f m, p95 %.2f m", r.summary.outputsGps,
            r.summary.medianErrorM, r.summary.p95ErrorM);
    }

    void movedBeaconLosesReputation()
    {
        const auto r = FusionReplay::run(m_bundle, trace(QStringLiteral("moved-beacon")));
        const auto &s = r.summary;
        qInfo("moved beacon: lowest weight %.3f (others %.3f), median %.2f m", s.movedBeaconWeight,
            s.minOtherBeaconWeight, s.medianErrorM);
        QVERIFY(s.movedBeaconWeight < 0.6);
        QVERIFY(s.minOtherBeaconWeight > s.movedBeaconWeight + 0.2);
        QVERIFY(s.medianErrorM < 3);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("replay") << QStringList { "--bundle", "localizer/HG", "--trace",
            "traces/scenario-corridor-walk.ndjson" }
                                << 0;
        QTest::newRow("no trace") << QStringList { "--bundle", "localizer/HG" } << 2;
        QTest::newRow("bad skip") << QStringList { "--bundle", "localizer/HG", "--trace", "x", "--skip",
            "-1" } << 2;
        QTest::newRow("missing bundle")
            << QStringList { "--bundle", "nowhere", "--trace", "traces/scenario-corridor-walk.ndjson" } << 1;
        QTest::newRow("missing trace")
            << QStringList { "--bundle", "localizer/HG", "--trace", "nowhere.ndjson" } << 1;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const QString tool
            = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/tools/fusionreplay/qvn-fusion-replay");
        if (!QFile::exists(tool))
            QFAIL("qvn-fusion-replay not built in QVN_BUILD_DIR");
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(tool, args);
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), exitCode);
        if (exitCode != 0)
            return;
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        const auto summary = QJsonDocument::fromJson(lines.last()).object();
        QVERIFY(summary.value(QLatin1String("summary")).toBool());
        QCOMPARE(lines.size() - 1, summary.value(QLatin1String("published")).toInt());
        QCOMPARE(QJsonDocument::fromJson(lines.first()).object().value(QLatin1String("source")).toString(),
            QStringLiteral("fused"));
    }

    void sameTraceSameOutput()
    {
        const auto t = trace(QStringLiteral("lift-ride"));
        const QByteArray first = FusionReplay::toNdjson(FusionReplay::run(m_bundle, t));
        QVERIFY(first.count('\n') > 10);
        QCOMPARE(FusionReplay::toNdjson(FusionReplay::run(m_bundle, t)), first);
    }
};

QTEST_GUILESS_MAIN(TestFusionReplay)
#include "tst_fusionreplay.moc"
