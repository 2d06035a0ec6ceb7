// SPDX-License-Identifier: MIT
// The ring on the next stop: its pulse over one period on a manual clock, the still disc under
// Reduce Motion, and the pulse starting again on reuse.
#include "map/walkpulseview.h"
#include "ui/systemprefs.h"

#include <QtTest>

using namespace qvn;

class TestWalkPulseView : public QObject
{
    Q_OBJECT

private slots:
    void pulsesOverOnePeriod_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0.0 << 0.8 << 0.9;
        // Half the time, ease-out: well past half the way (0.685 of it).
        QTest::newRow("0.8 s") << 0.8 << 2.0324 << 0.2838;
        QTest::newRow("1.6 s begins again") << 1.6 << 0.8 << 0.9;
    }
    void pulsesOverOnePeriod()
    {
        QFETCH(double, seconds);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        SystemPrefs prefs(nullptr);
        prefs.setReduceMotion(false);
        WalkPulseView view(&prefs);
        QCOMPARE(view.size(), QSizeF(80, 80));
        QVERIFY(!view.isEnabled());
        view.setManualClock(true);
        view.advance(seconds);
        QVERIFY(view.pulsing());
        QVERIFY2(std::abs(view.ringScale() - scale) < 1e-3, qPrintable(QString::number(view.ringScale())));
        QVERIFY2(
            std::abs(view.ringOpacity() - opacity) < 1e-3, qPrintable(QString::number(view.ringOpacity())));
    }

    void reduceMotionHoldsAStillDiscUntilReuse()
    {
        SystemPrefs prefs(nullptr);
        prefs.setReduceMotion(true);
        WalkPulseView view(&prefs);
        view.setManualClock(true);
        view.advance(0.8);
        QVERIFY(!view.pulsing());
        QCOMPARE(view.ringScale(), 1.0);
        QCOMPARE(view.ringOpacity(), 1.0);
        // Turned off, the pulse starts when the view is reused, from its beginning.
        prefs.setReduceMotion(false);
        view.advance(0.8);
        QVERIFY(!view.pulsing());
        view.prepareForReuse();
        QVERIFY(view.pulsing());
        QCOMPARE(view.ringScale(), 0.8);
        view.advance(0.8);
        QVERIFY(std::abs(view.ringScale() - 2.0324) < 1e-3);
    }
};

QTEST_MAIN(TestWalkPulseView)
#include "tst_walkpulseview.moc"
