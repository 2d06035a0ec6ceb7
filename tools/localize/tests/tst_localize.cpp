// SPDX-License-Identifier: MIT
// The sample campus's positioning data end to end: the localizer bundles load in both
// variants and give identical estimates, the traces read back, and the localizer tracks the
// simulated walk.
#include "tools/campusgen/beacontrace.h"
#include "tools/campusgen/campusmodel.h"
#include "tools/localize/traceevaluation.h"

#include <QDir>
#include <QtTest>

using namespace qvn;

// Checks the positioning data of the generated campus and the code that reads it. initTestCase
// loads the campus model, whose buildings then become the rows of the main test: each building's
// two bundles are run over the same trace and compared. The other tests cover the trace format,
// its error messages and the arithmetic of the summary, the last two on small inputs made in
// place. The campus directory is found through QVN_BUILD_DIR, so that must be set before the test
// object is made.
class TestLocalize : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so they can rely on
    // m_model being filled.
    void initTestCase()
    {
        QString error;
        const auto model
            = campus::CampusModel::load(m_campus.filePath(QStringLiteral("campus.json")), &error);
        QVERIFY2(model, qPrintable(error));
        m_model = *model;
    }

    // One row per building in the model, so a building added to the campus is tested without a
    // change here, provided its two bundles and its trace exist under the names used below.
    void bothVariantsAgreeAndTrack_data()
    {
        QTest::addColumn<QString>("building");
        for (const auto &b : m_model.buildings())
            QTest::newRow(qPrintable(b.code)) << b.code;
    }
    void bothVariantsAgreeAndTrack()
    {
        QFETCH(QString, building);
        const auto lut
            = LocalizerBundle::load(m_campus.filePath(QStringLiteral("localizer/") + building), true);
        // Loaded with the same flag as the first bundle: the full variant is told apart by its
        // directory, not by the argument. The usesLUT checks below make sure that two different
        // variants are compared, as equal estimates would otherwise prove nothing.
        const auto full = LocalizerBundle::load(
            m_campus.filePath(QStringLiteral("localizer/%1-full").arg(building)), true);
        QVERIFY2(lut.bundle, qPrintable(lut.error ? lut.error->description() : QString()));
        QVERIFY2(full.bundle, qPrintable(full.error ? full.error->description() : QString()));
        QVERIFY(lut.bundle->usesLUT());
        QVERIFY(!full.bundle->usesLUT());
        QVERIFY(!lut.bundle->meta().hasFullTables());
        // One level slot per level of the building in the model; a mismatch would mean the bundle
        // was built from other floors.
        QCOMPARE(lut.bundle->levelSlots(), int(m_model.levelsOf(building).size()));

        QString error;
        const auto trace = campus::BeaconTrace::load(
            m_campus.filePath(QStringLiteral("traces/beacons-%1.ndjson").arg(building)), &error);
        QVERIFY2(trace, qPrintable(error));
        QVERIFY(trace->windows.size() > 60);
        QCOMPARE(trace->header.building, building);

        const auto a = TraceEvaluation::run(lut.bundle, *trace);
        const auto b = TraceEvaluation::run(full.bundle, *trace);
        // Both lists have one entry per window of the same trace, so one index serves for both.
        // The comparison is exact, with no tolerance.
        for (qsizetype k = 0; k < a.size(); ++k)
            QCOMPARE(a[k].estimate, b[k].estimate);
        // A loose sanity bound on a deterministic walk (the measured baseline is far better):
        // it catches frames, slots or signs that do not line up, not small regressions.
        const auto s = TraceEvaluation::summarise(a);
        QVERIFY2(s.medianErrorM < 5 && s.levelAccuracy > 0.9,
            qPrintable(QStringLiteral("median %1 m, level %2").arg(s.medianErrorM).arg(s.levelAccuracy)));
    }

    void traceRoundTrip()
    {
        const auto trace
            = campus::BeaconTrace::load(m_campus.filePath(QStringLiteral("traces/beacons-HG.ndjson")));
        QVERIFY(trace);
        // A later sensor record is skipped by this reader, not rejected.
        const QByteArray text = trace->toNdjson()
            + R"({"type":"altimeter","t":1,"relM":0.5})"
              "\n";
        // Both sides are optionals: a failed parse would be empty and so differ from the loaded
        // trace. Equality also shows that the added altimeter line left no mark on the result.
        QCOMPARE(campus::BeaconTrace::fromNdjson(text), trace);
    }

    void badTraces_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QByteArray header
            = R"({"type":"header","format":"qvn-trace","version":1,"origin":{"lon":7,"lat":46}})"
              "\n";
        QTest::newRow("empty") << QByteArray() << "line 1: empty trace";
        QTest::newRow("no header") << QByteArray(R"({"type":"beacons"})")
                                   << "line 1: the first record must be a qvn-trace header";
        QTest::newRow("version 2") << QByteArray(R"({"type":"header","format":"qvn-trace","version":2})")
                                   << "line 1: unknown trace version 2";
        QTest::newRow("not json") << header + "{oops\n" << QString();
        QTest::newRow("no truth") << header
                + R"({"type":"beacons","t":1,"readings":[]})"
                  "\n"
                                  << "line 2: beacons record without t, readings or truth";
        QTest::newRow("bad reading") << header
                + R"({"type":"beacons","t":1,"readings":[{"key":5}],"truth":{"x":0,"y":0,"levelId":"L"}})"
                  "\n"
                                     << "line 2: reading without key or rssi";
    }
    void badTraces()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!campus::BeaconTrace::fromNdjson(text, &why));
        if (error.isEmpty())
            QVERIFY(why.startsWith(QLatin1String("line 2: ")));
        else
            QCOMPARE(why, error);
    }

    // Errors of 1 to 10 m show both rules. The median of an even count is the mean of the middle
    // two, (5 + 6) / 2 = 5.5; the 90th percentile is a value from the list, rank ceil(0.9 × 10) =
    // 9, so 9 m. Seven of ten levels are right, giving 0.7.
    void summaryPercentiles()
    {
        QList<TraceEvaluation::Window> windows;
        for (int k = 1; k <= 10; ++k) {
            TraceEvaluation::Window w;
            w.errorM = k;
            w.levelOk = k <= 7;
            windows.append(w);
        }
        const auto s = TraceEvaluation::summarise(windows);
        QCOMPARE(s.windows, 10);
        QCOMPARE(s.medianErrorM, 5.5);
        QCOMPARE(s.p90ErrorM, 9.0);
        QCOMPARE(s.levelAccuracy, 0.7);
    }

private:
    /// The sample campus the build made: its model, localizer bundles and beacon traces.
    const QDir m_campus { qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus") };
    campus::CampusModel m_model;
};

// The guiless main makes only a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestLocalize)
#include "tst_localize.moc"
