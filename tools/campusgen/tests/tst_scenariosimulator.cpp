// SPDX-License-Identifier: MIT
// The scenario simulator's readings of one beacon do not hang on the other beacons: a beacon
// hung in the building leaves every other beacon's readings of a walk as they were.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/scenariosimulator.h"

#include <QtTest>

using namespace qvn::campus;

namespace {

// The readings of each window without those of `key`.
QList<QList<BeaconTrace::Reading>> readingsWithout(const ScenarioTrace &trace, const QString &key)
{
    QList<QList<BeaconTrace::Reading>> out;
    for (const BeaconTrace::Window &w : trace.beacons.windows) {
        QList<BeaconTrace::Reading> kept;
        for (const BeaconTrace::Reading &r : w.readings) {
            if (r.key != key)
                kept.append(r);
        }
        out.append(kept);
    }
    return out;
}

} // namespace

class TestScenarioSimulator : public QObject
{
    Q_OBJECT

private slots:
    void aNewBeaconLeavesTheOthersAlone_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("classic") << "corridor-walk";
        QTest::newRow("harder") << "hard-corridor";
    }
    void aNewBeaconLeavesTheOthersAlone()
    {
        QFETCH(QString, scenario);
        const CampusModel before = CampusGenerator::generate({ 1, 1 });
        CampusData data = before.data();
        // A twin of the building's first beacon, first in the list, so that it is heard on the
        // walk and comes before every other beacon.
        const auto first = std::find_if(data.beacons.cbegin(), data.beacons.cend(),
            [](const CampusBeacon &b) { return b.building == QLatin1String("HG"); });
        QVERIFY(first != data.beacons.cend());
        CampusBeacon twin = *first;
        twin.minor = 65000;
        data.beacons.prepend(twin);
        const CampusModel after(std::move(data));

        const auto was = ScenarioSimulator(before).simulate(scenario, QStringLiteral("HG"), 1, 1767276000);
        const auto is = ScenarioSimulator(after).simulate(scenario, QStringLiteral("HG"), 1, 1767276000);
        QVERIFY(was && is);
        QCOMPARE(is->beacons.windows.size(), was->beacons.windows.size());
        const bool twinHeard = std::any_of(
            is->beacons.windows.cbegin(), is->beacons.windows.cend(), [&](const BeaconTrace::Window &w) {
                return std::any_of(w.readings.cbegin(), w.readings.cend(),
                    [&](const BeaconTrace::Reading &r) { return r.key == twin.key(); });
            });
        QVERIFY(twinHeard);
        QCOMPARE(readingsWithout(*is, twin.key()), readingsWithout(*was, twin.key()));
    }
};

QTEST_GUILESS_MAIN(TestScenarioSimulator)
#include "tst_scenariosimulator.moc"
