// SPDX-License-Identifier: MIT
#include "platform/regions/fixregionmonitor.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace qvn;

// Feeds fixes to one 400 m circle and checks that only crossings are reported, then that a state
// request is answered from the last valid fix. Reports are queued, so events are processed before
// the spy is counted.
class TestFixRegionMonitor : public QObject
{
    Q_OBJECT
private slots:
    void circleEnterAndLeave()
    {
        FixRegionMonitor m;
        QVERIFY(!m.isMonitoringAvailable(MonitoredRegion::Kind::Beacon));
        MonitoredRegion circle;
        circle.identifier = QStringLiteral("qvn.campus.tavrin");
        circle.lat = 50.0;
        circle.lon = 8.0;
        circle.radiusM = 400;
        m.startMonitoring(circle);
        QSignalSpy spy(&m, &RegionMonitor::regionState);
        // Dividing metres by 111132 gives degrees of latitude: 300 m is about 0.0027°.
        m.addFix(50.0 + 300 / 111132.0, 8.0, 10); // 300 m north: inside
        m.addFix(50.0 + 350 / 111132.0, 8.0, 10); // still inside: no report
        m.addFix(std::numeric_limits<double>::quiet_NaN(), 8.0, 10); // ignored
        m.addFix(50.0 + 500 / 111132.0, 8.0, -1); // invalid: ignored
        m.addFix(50.0 + 450 / 111132.0, 8.0, 10); // outside
        QCoreApplication::processEvents();
        // Five fixes, two reports: entering at 300 m and leaving at 450 m.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(1).toBool(), true);
        QCOMPARE(spy.at(1).at(1).toBool(), false);
        m.requestState(circle.identifier);
        QCoreApplication::processEvents();
        // A request is answered even though nothing changed.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(2).at(1).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestFixRegionMonitor)
#include "tst_fixregionmonitor.moc"
