// SPDX-License-Identifier: MIT
// The peer's walk: each fix becomes the own position at its time in the walk, indoor fixes with
// their level and building, and the walk starts again after the last fix.
#include "platform/clock/manualclock.h"
#include "tools/vismopeer/tracewalk.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QtTest>

using namespace qvn;

class TestTraceWalk : public QObject
{
    Q_OBJECT
private slots:
    void positionAtEachMoment_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("after"); // clock seconds since the start
        QTest::addColumn<double>("lat"); // the fix shown
        QTest::addColumn<QString>("building"); // "" outdoors
        QTest::addColumn<double>("shownAt"); // clock seconds since the start; the fix's stamp
        QTest::newRow("first fix, indoors") << 1.0 << 0.0 << 1.0 << "HG" << 0.0;
        QTest::newRow("held until the next fix is due") << 1.0 << 1.9 << 1.0 << "HG" << 0.0;
        QTest::newRow("outdoors: no level, no building") << 1.0 << 2.0 << 2.0 << "" << 2.0;
        QTest::newRow("no level at all") << 1.0 << 3.0 << 3.0 << "" << 3.0;
        QTest::newRow("last fix held one second") << 1.0 << 3.9 << 3.0 << "" << 3.0;
        QTest::newRow("then again from the start") << 1.0 << 4.0 << 1.0 << "HG" << 4.0;
        QTest::newRow("twice as fast") << 2.0 << 1.0 << 2.0 << "" << 1.0;
    }
    void positionAtEachMoment()
    {
        QFETCH(double, speed);
        QFETCH(double, after);
        QFETCH(double, lat);
        QFETCH(QString, building);
        QFETCH(double, shownAt);
        const QList<TraceFix> fixes { { 100, 7.4, 1, QStringLiteral("QHV.HG.1"), 4, std::nullopt },
            { 102, 7.4, 2, QStringLiteral("OUT"), 8, std::nullopt },
            { 103, 7.4, 3, std::nullopt, 8, std::nullopt } };
        ManualClock clock(1000);
        testing::ScriptedOwnPosition own;
        TraceWalk walk(clock, fixes, speed, own);
        walk.start();
        clock.advance(after);
        const std::optional<MyLocation> current = own.current();
        QVERIFY(current);
        QCOMPARE(current->lat, lat);
        QCOMPARE(current->building.value_or(QString()), building);
        QCOMPARE(current->levelId.has_value(), !building.isEmpty());
        QCOMPARE(current->timestamp, 1000 + shownAt);
    }
};

QTEST_GUILESS_MAIN(TestTraceWalk)
#include "tst_tracewalk.moc"
