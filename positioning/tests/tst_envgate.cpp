// SPDX-License-Identifier: MIT
#include "positioning/envgate.h"

#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

// One event per letter group, applied in order; the state after each is recorded.
//   "g<t>:<acc>:<dist>"  GPS fix        "s<t>:<heard>:<maxRssi>"  scan
//   "u<t>"               update         "f<t>"                    forceIndoor
EnvGate::State run(EnvGate &gate, const QString &event)
{
    // The letter is cut off before splitting, so "g0:4:30" yields time 0, accuracy 4 and distance
    // 30.
    const QStringList p = event.mid(1).split(QLatin1Char(':'));
    const double t = p.value(0).toDouble();
    switch (event.at(0).toLatin1()) {
    case 'g':
        return gate.gps(t, p.value(1).toDouble(), p.value(2).toDouble());
    case 's':
        // A scan that heard nothing is written without a strength, as in "s0:0", and passes minus
        // infinity, which is below every real reading.
        return gate.scan(t, p.value(1).toInt(),
            p.size() > 2 ? p.value(2).toDouble() : -std::numeric_limits<double>::infinity());
    case 'f':
        gate.forceIndoor(t);
        return gate.state();
    // Takes "u" and also every letter not listed above, so a mistyped event would run as an
    // update.
    default:
        return gate.update(t);
    }
}

QString letter(EnvGate::State s)
{
    // One letter is enough because the three state names start differently.
    return QString(QLatin1Char(EnvGate::stateName(s)[0])); // u, i, o
}

} // namespace

class TestEnvGate : public QObject
{
    Q_OBJECT
private slots:
    // Each row walks the gate through one path of its transition table; the expected text
    // holds the state after every event (u unknown, i indoor, o outdoor).
    void transitions_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("expected");
        // unknown
        QTest::newRow("unknown: outdoor evidence, no veto -> outdoor at once") << "g0:4:30 g1:4:30 g2:4:30"
                                                                               << "uuo";
        QTest::newRow("unknown: beacons heard -> indoor") << "s0:3:-80"
                                                          << "i";
        QTest::newRow("unknown: evidence vetoed but heard -> indoor") << "s0:2:-70 g1:4:30 g2:4:30 g3:4:30"
                                                                      << "iiii";
        QTest::newRow("unknown: scan hears nothing -> unknown") << "s0:0 u1"
                                                                << "uu";
        // indoor
        QTest::newRow("indoor: evidence must hold 3 s")
            << "s0:3:-80 g1:4:30 g2:4:30 g3:4:30 g4:4:30 g5:4:30 g6:4:30"
            << "iiiiiio";
        // The same fixes without a strong beacon lead outdoors at 6 in the row above; here that
        // happens at 7.
        QTest::newRow("indoor: strong beacon vetoes for 3 s")
            << "s0:3:-72 g1:4:30 g2:4:30 g3:4:30 g4:4:30 g5:4:30 g6:4:30 g7:4:30 g8:4:30"
            << "iiiiiiioo";
        QTest::newRow("indoor: inside fixes are no evidence")
            << "s0:3:-80 g1:4:5 g2:4:5 g3:4:5 g4:4:5 g5:4:5 g6:4:5"
            << "iiiiiii";
        // The four fixes with accuracy 20 do not help. The usable ones start at 5, the third comes
        // at 7, and the state changes 3 s later, at 10.
        QTest::newRow("indoor: 15 m with accuracy 4 is outside; accuracy 20 ignored")
            << "s0:3:-80 g1:20:15 g2:20:15 g3:20:15 g4:20:15 g5:4:15 g6:4:15 g7:4:15 g10:4:15"
            << "iiiiiiiio";
        // By 7 more than 3 s have passed since the third fix, but the updates bring no new one, so
        // the state stays indoor.
        QTest::newRow("indoor: stale newest fix is no evidence") << "s0:3:-80 g1:4:30 g2:4:30 g3:4:30 u4 u7"
                                                                 << "iiiiii";
        // outdoor
        QTest::newRow("outdoor: no beacons heard -> stays outdoor") << "g0:4:30 g1:4:30 g2:4:30 u10 u20 u60"
                                                                    << "uuoooo";
        // Three beacons are heard, but −85 is too weak to veto.
        QTest::newRow("outdoor: evidence and no veto -> outdoor")
            << "g0:4:30 g1:4:30 g2:4:30 s3:3:-85 g4:4:30"
            << "uuooo";
        // The last fix, 10 m away, counts as near and lets the strong beacon win over the outdoor
        // fixes. The next row differs in that fix, 30 m away, and stays outdoor.
        QTest::newRow("outdoor: evidence, veto, near the building -> indoor")
            << "g0:4:30 g1:4:30 g2:4:30 g3:8:10 s4:3:-70"
            << "uuooi";
        QTest::newRow("outdoor: evidence, veto, not near -> outdoor")
            << "g0:4:30 g1:4:30 g2:4:30 g3:4:30 s4:3:-70"
            << "uuooo";
        // The change comes at 11, which is 5 s after the first scan at 6. Counted from the last
        // fix at 2, it would have come at 7 already.
        QTest::newRow("outdoor: quiet 5 s with beacons, no veto -> indoor")
            << "g0:4:30 g1:4:30 g2:4:30 s6:2:-85 s7:2:-85 s9:2:-85 s11:2:-85"
            << "uuooooi";
        // From the scan at 6 to the one at 9 just 3 s pass.
        QTest::newRow("outdoor: quiet but under 5 s, no veto -> outdoor")
            << "g0:4:30 g1:4:30 g2:4:30 s6:2:-85 s9:2:-85"
            << "uuooo";
        // The quiet time runs from 6 to 11 here as well, this time ending with a scan strong
        // enough to veto.
        QTest::newRow("outdoor: no evidence, veto and quiet -> indoor")
            << "g0:4:30 g1:4:30 g2:4:30 s6:2:-85 s11:2:-70"
            << "uuooi";
        // The near fix at 3 still counts at 7, four seconds later.
        QTest::newRow("outdoor: no evidence, veto and near -> indoor")
            << "g0:4:30 g1:4:30 g2:4:30 g3:8:10 s7:2:-70"
            << "uuooi";
        // The last fix was 30 m away and the quiet time has barely begun, so the strong beacon
        // alone does not bring the user indoors.
        QTest::newRow("outdoor: no evidence, veto, neither quiet nor near -> outdoor")
            << "g0:4:30 g1:4:30 g2:4:30 s6:2:-70"
            << "uuoo";
        // forceIndoor
        QTest::newRow("forced indoor leaves only after 3 s of fresh evidence")
            << "g0:4:30 g1:4:30 g2:4:30 f2 g3:4:30 g4:4:30 g5:4:30 g6:4:30"
            << "uuoiiiio";
    }
    void transitions()
    {
        QFETCH(QString, events);
        QFETCH(QString, expected);
        EnvGate gate;
        QString got;
        // All events of a row go to one gate, since its state depends on what came before.
        // Comparing the joined letters shows in a failure at which event the path departs.
        for (const QString &e : events.split(QLatin1Char(' ')))
            got += letter(run(gate, e));
        QCOMPARE(got, expected);
    }

    void acceptedFixes_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("accepted");
        // The limit itself is still accepted. Zero, negative and NaN accuracies must be refused
        // although the first two lie below the limit.
        QTest::newRow("8 m") << 8.0 << true;
        QTest::newRow("8.01 m") << 8.01 << false;
        QTest::newRow("0 m") << 0.0 << false;
        QTest::newRow("negative") << -3.0 << false;
        QTest::newRow("NaN") << std::nan("") << false;
    }
    void acceptedFixes()
    {
        QFETCH(double, accuracy);
        QFETCH(bool, accepted);
        EnvGate gate;
        gate.gps(0, accuracy, 33);
        // The distance serves as a marker: a new gate reports infinity, so 33 can appear only if
        // the fix was taken in.
        QCOMPARE(gate.lastDistM() == 33, accepted);
    }

    void resetRestoresInitialState()
    {
        EnvGate gate;
        // Three fixes one second apart lead outdoors at once, as in the first row of the table.
        for (int t = 0; t < 3; ++t)
            gate.gps(t, 4, 30);
        QCOMPARE(gate.state(), EnvGate::State::Outdoor);
        gate.reset();
        QCOMPARE(gate.state(), EnvGate::State::Unknown);
        QCOMPARE(gate.lastDistM(), std::numeric_limits<double>::infinity());
        // Time 3 is just one second after the last fix, so this would notice fixes that survived
        // the reset and still count as fresh.
        QVERIFY(!gate.outdoorEvidence(3));
    }
};

// The tests pass every time in as an argument, so they need neither an application object nor real
// waiting.
QTEST_APPLESS_MAIN(TestEnvGate)
#include "tst_envgate.moc"
