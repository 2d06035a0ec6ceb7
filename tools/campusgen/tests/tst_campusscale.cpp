// SPDX-License-Identifier: MIT
// The scale option makes benchmark-sized campuses.
#include "campustestutil.h"
#include "tools/campusgen/campusgenerator.h"

#include <QtTest>

using namespace qvn::campus;

class TestCampusScale : public QObject
{
    Q_OBJECT
private slots:
    void growsWithScale()
    {
        const CampusModel one = CampusGenerator::generate({ 1, 1 });
        const CampusModel four = CampusGenerator::generate({ 1, 4 });
        QCOMPARE(four.buildings().size(), 12);
        // The sample's courtyard buildings are larger than the plain ones a larger scale adds.
        QVERIFY(four.nodes().size() > 2 * one.nodes().size());
        QVERIFY(four.searchableCount() > 2 * one.searchableCount());
        // The sample's buildings open every scale.
        QCOMPARE(four.buildings().first().code, one.buildings().first().code);
        QCOMPARE(CampusGenerator::generate({ 1, 0 }).toJson(), one.toJson());
    }

    // The documented benchmark size: scale 50 holds ≥ 50k walk-graph nodes and ≥ 20k searchable
    // documents, and is still one coherent, connected campus.
    void benchmarkScaleReachesStatedSizes()
    {
        const CampusModel m = CampusGenerator::generate({ 1, 50 });
        QVERIFY2(m.nodes().size() >= 50000, qPrintable(QString::number(m.nodes().size())));
        QVERIFY2(m.searchableCount() >= 20000, qPrintable(QString::number(m.searchableCount())));
        QVERIFY(m.data().integrityProblem().isEmpty());
        const auto seen = test::reachable(m, 0);
        QVERIFY(std::all_of(seen.cbegin(), seen.cend(), [](bool b) { return b; }));
        QSet<QString> keys;
        for (const CampusBeacon &b : m.beacons())
            keys.insert(b.key());
        QCOMPARE(keys.size(), m.beacons().size());
    }
};

QTEST_GUILESS_MAIN(TestCampusScale)
#include "tst_campusscale.moc"
