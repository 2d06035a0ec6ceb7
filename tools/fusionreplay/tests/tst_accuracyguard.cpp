// SPDX-License-Identifier: MIT
// A coarse guard on the positioning accuracy: each walk (the harder and the classic ones), simulated with one
// fixed seed in the sample campus, is replayed through the fusion engine, and its median and 90th percentile
// error must stay within 20 % of the figures measured when the engine was last changed. A change that loses
// (or wins) metres shows up here; update the figures together with the accuracy table (qvn-fusion-replay
// --table) when that is intended.
#include "tools/campusgen/campusmodel.h"
#include "tools/campusgen/scenariosimulator.h"
#include "tools/fusionreplay/fusionreplay.h"

#include <QtTest>

using namespace qvn;

class TestAccuracyGuard : public QObject
{
    Q_OBJECT

    campus::CampusModel m_model;
    LocalizerBundle::Ptr m_bundle;

private slots:
    // The sample campus the build made, which the determinism test holds to the generator's.
    void initTestCase()
    {
        const QString campusDir = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
        QString error;
        const auto model = campus::CampusModel::load(campusDir + QStringLiteral("/campus.json"), &error);
        QVERIFY2(model, qPrintable(error));
        m_model = *model;
        m_bundle = LocalizerBundle::load(campusDir + QStringLiteral("/localizer/HG"), true).bundle;
        QVERIFY(m_bundle);
    }

    void staysWithinTwentyPercent_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p90");
        // Measured with seed 1 in HG (the first seed of the accuracy table), measured again when HG
        // became the courtyard building of about 100 × 60 m: new corridors, beacons and walks, and
        // again when the study rooms of its wings got their beacons and every beacon its own
        // stream of fading and shadowing.
        const QList<std::tuple<const char *, double, double>> figures {
            { "hard-corridor", 0.88, 1.91 },
            { "slow-walk", 1.62, 3.76 },
            { "fast-walk", 1.01, 2.13 },
            { "pocket-walk", 1.75, 6.17 },
            { "stand-then-walk", 0.99, 6.99 },
            { "hard-stairs", 1.23, 5.28 },
            { "lift-stop", 0.48, 1.14 },
            { "exit-walk", 2.74, 4.99 },
            { "return-walk", 3.08, 7.10 },
            { "hard-moved-beacon", 0.86, 2.22 },
            { "slow-stroll", 0.62, 2.67 },
            { "long-stand", 1.15, 3.94 },
            { "landing-stairs", 1.26, 4.37 },
            { "facade-exit", 2.64, 10.24 },
            { "corridor-walk", 0.40, 0.81 },
            { "stair-climb", 0.50, 1.77 },
            { "lift-ride", 0.39, 1.08 },
            { "outdoor-and-back", 1.57, 5.19 },
            { "moved-beacon", 0.45, 0.96 },
        };
        for (const auto &[name, median, p90] : figures)
            QTest::newRow(name) << QString::fromLatin1(name) << median << p90;
    }
    void staysWithinTwentyPercent()
    {
        QFETCH(QString, scenario);
        QFETCH(double, median);
        QFETCH(double, p90);
        const auto trace
            = campus::ScenarioSimulator(m_model).simulate(scenario, QStringLiteral("HG"), 1, 1767276000);
        QVERIFY(trace);
        const FusionReplay::Summary f = FusionReplay::run(m_bundle, *trace).summary; // as the table measures
        qInfo("%s: median %.2f m, p90 %.2f m", qPrintable(scenario), f.medianErrorM, f.p90ErrorM);
        QVERIFY2(std::abs(f.medianErrorM - median) <= 0.2 * median,
            qPrintable(QStringLiteral("median %1 m, measured before %2 m").arg(f.medianErrorM).arg(median)));
        QVERIFY2(std::abs(f.p90ErrorM - p90) <= 0.2 * p90,
            qPrintable(QStringLiteral("p90 %1 m, measured before %2 m").arg(f.p90ErrorM).arg(p90)));
    }
};

QTEST_GUILESS_MAIN(TestAccuracyGuard)
#include "tst_accuracyguard.moc"
