// SPDX-License-Identifier: MIT
#include "ui/appmotion.h"
#include "ui/sheetmath.h"

#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;

// Tests the arithmetic of the sheet without a sheet or a clock: results follow from the arguments
// alone, and state such as the direction is passed in and handed back. Heights grow upwards while
// drag offsets and speeds grow downwards, so signs flip between input and result.
class TstSheetMath : public QObject
{
    Q_OBJECT

private slots:
    // Rests must stay in the order collapsed, half, full, whatever heights are given. An empty
    // header means that none has been measured yet.
    void restingHeights_data()
    {
        QTest::addColumn<DetentHeights>("heights");
        QTest::addColumn<std::optional<double>>("header");
        QTest::addColumn<double>("collapsed");
        QTest::addColumn<double>("half");
        QTest::addColumn<double>("full");
        QTest::newRow("unmeasured") << DetentHeights { 80, 300, 600 } << std::optional<double>() << 80.0
                                    << 300.0 << 600.0;
        QTest::newRow("measured header replaces collapsed")
            << DetentHeights { 80, 300, 600 } << std::optional<double>(72) << 72.0 << 300.0 << 600.0;
        // Half is capped by full, so 700 becomes 600 and the two rests coincide.
        QTest::newRow("half above full rests at full")
            << DetentHeights { 80, 700, 600 } << std::optional<double>() << 80.0 << 600.0 << 600.0;
        // The header is the floor for the other two: 50 and 40 are both raised to 90.
        QTest::newRow("full below header")
            << DetentHeights { 80, 50, 40 } << std::optional<double>(90) << 90.0 << 90.0 << 90.0;
    }
    void restingHeights()
    {
        QFETCH(DetentHeights, heights);
        QFETCH(std::optional<double>, header);
        QFETCH(double, collapsed);
        QFETCH(double, half);
        QFETCH(double, full);
        QCOMPARE(SheetMath::restingHeight(PanelDetent::Collapsed, heights, header), collapsed);
        QCOMPARE(SheetMath::restingHeight(PanelDetent::Half, heights, header), half);
        QCOMPARE(SheetMath::restingHeight(PanelDetent::Full, heights, header), full);
    }

    void rubberBand_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Bounds 100...600.
        QTest::newRow("inside") << 350.0 << 350.0;
        QTest::newRow("at upper") << 600.0 << 600.0;
        // The give is limited to 160 above and 40 below. The divisor is 1 + 0.45 x excess / limit,
        // here 1 + 0.45 x 400 / 160 = 2.125. In the next row 100 / 40 is the same 2.5, hence the
        // same divisor.
        QTest::newRow("400 over") << 1000.0 << 600.0 + 160.0 * (1 - 1 / 2.125);
        QTest::newRow("100 under") << 0.0 << 100.0 - 40.0 * (1 - 1 / 2.125);
        // The limit is approached but not reached; at this distance the gap is far below the
        // tolerance of the comparison.
        QTest::newRow("far over") << 1e9 << 760.0;
        QTest::newRow("far under") << -1e9 << 60.0;
    }
    void rubberBand()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        const double got = SheetMath::rubberBand(x, 100, 600);
        QVERIFY2(std::abs(got - expected) < 1e-3, qPrintable(QString::number(got)));
    }

    void rubberBandNamedCases()
    {
        // Dragging full 400 further up shows ~84.7 above full; collapsed 100 further down
        // ~21.2 below collapsed.
        const DetentHeights h { 80, 300, 600 };
        // A negative offset is a drag upwards, so the height asked for is 600 + 400 = 1000.
        const double over = SheetMath::displayedHeight(PanelDetent::Full, h, {}, -400, 0) - 600;
        QVERIFY(std::abs(over - 84.7059) < 1e-3);
        // The lower bound is the collapsed rest of 80. The finger asks for -20, which is 100 below
        // it.
        const double under = 80 - SheetMath::displayedHeight(PanelDetent::Collapsed, h, {}, 100, 0);
        QVERIFY(std::abs(under - 21.1765) < 1e-3);
        // The limit stays strictly out of reach, even for a huge pull.
        QVERIFY(SheetMath::rubberBand(1e12, 0, 600) < 760);
    }

    void nearestDetent_data()
    {
        QTest::addColumn<double>("projected");
        QTest::addColumn<PanelDetent>("expected");
        // Rests at 100, 300, 600.
        QTest::newRow("exact half-way collapsed/half goes low") << 200.0 << PanelDetent::Collapsed;
        QTest::newRow("just above half-way") << 200.001 << PanelDetent::Half;
        QTest::newRow("exact half-way half/full goes low") << 450.0 << PanelDetent::Half;
        QTest::newRow("beyond full") << 5000.0 << PanelDetent::Full;
        QTest::newRow("below collapsed") << -500.0 << PanelDetent::Collapsed;
    }
    void nearestDetent()
    {
        QFETCH(double, projected);
        QFETCH(PanelDetent, expected);
        QCOMPARE(SheetMath::nearestDetent(projected, { 100, 300, 600 }, {}), expected);
    }

    void releaseProjectsTheFling()
    {
        const DetentHeights h { 100, 300, 600 };
        // A short drag up from collapsed with no speed returns to collapsed, goingUp kept.
        auto r = SheetMath::release(PanelDetent::Collapsed, false, h, {}, -50, 0);
        // The sheet is let go at 150, nearest to collapsed. With the detent unchanged the
        // direction passed in is returned as it was.
        QCOMPARE(r.target, PanelDetent::Collapsed);
        QCOMPARE(r.goingUp, false);
        QCOMPARE(r.releaseHeight, 150.0);
        // The distance runs from the release height to the target, positive upwards: 100 - 150 =
        // -50.
        QCOMPARE(r.distance, -50.0);
        // The same drag flung upwards at 2000 px/s projects 500 px further: full.
        r = SheetMath::release(PanelDetent::Collapsed, false, h, {}, -50, -2000);
        // The projection is 150 + 2000 x 0.25 = 650, beyond full. The way left to go is 600 - 150
        // = 450.
        QCOMPARE(r.target, PanelDetent::Full);
        QCOMPARE(r.goingUp, true);
        QCOMPARE(r.velocity, 2000.0); // positive upwards
        QCOMPARE(r.distance, 450.0);
        // Flung down from full: collapsed, going down.
        r = SheetMath::release(PanelDetent::Full, true, h, {}, 30, 3000);
        // 600 - 30 = 570 at release, less 3000 x 0.25 = 750, projects to -180.
        QCOMPARE(r.target, PanelDetent::Collapsed);
        QCOMPARE(r.goingUp, false);
        QCOMPARE(r.velocity, -3000.0);
    }

    void tapCycleSequence()
    {
        PanelDetent d = PanelDetent::Collapsed;
        bool up = true;
        QList<PanelDetent> seen;
        for (int i = 0; i < 6; ++i) {
            // Half can go either way, so the direction has to be fed back together with the
            // detent. Without it the sequence could not pass through half to both ends.
            const auto c = SheetMath::cycle(d, up);
            d = c.target;
            up = c.goingUp;
            seen.append(d);
        }
        QCOMPARE(seen,
            (QList<PanelDetent> { PanelDetent::Half, PanelDetent::Full, PanelDetent::Half,
                PanelDetent::Collapsed, PanelDetent::Half, PanelDetent::Full }));
        // After a downward drag to half, the tap at half goes down.
        QCOMPARE(SheetMath::cycle(PanelDetent::Half, false).target, PanelDetent::Collapsed);
    }

    // Adjusting moves one step in the given direction and stays put at either end. Unlike the tap
    // cycle it needs no remembered direction.
    void adjustTable_data()
    {
        QTest::addColumn<PanelDetent>("from");
        QTest::addColumn<bool>("increment");
        QTest::addColumn<PanelDetent>("to");
        QTest::newRow("inc collapsed") << PanelDetent::Collapsed << true << PanelDetent::Half;
        QTest::newRow("inc half") << PanelDetent::Half << true << PanelDetent::Full;
        QTest::newRow("inc full") << PanelDetent::Full << true << PanelDetent::Full;
        QTest::newRow("dec collapsed") << PanelDetent::Collapsed << false << PanelDetent::Collapsed;
        QTest::newRow("dec half") << PanelDetent::Half << false << PanelDetent::Collapsed;
        QTest::newRow("dec full") << PanelDetent::Full << false << PanelDetent::Half;
    }
    void adjustTable()
    {
        QFETCH(PanelDetent, from);
        QFETCH(bool, increment);
        QFETCH(PanelDetent, to);
        QCOMPARE(SheetMath::adjust(from, increment), to);
    }

    void grabberAndOpacity()
    {
        QCOMPARE(SheetMath::grabberSize(0, false), QSizeF(38, 5));
        // A drag of 120 gives half of the possible stretch, 38 + 32 / 2 = 54. Only the size of the
        // drag matters, so -120 gives the same.
        QCOMPARE(SheetMath::grabberSize(120, false), QSizeF(54, 4));
        QCOMPARE(SheetMath::grabberSize(-120, false), QSizeF(54, 4));
        // Reduced motion keeps the resting size however far the drag goes.
        QCOMPARE(SheetMath::grabberSize(120, true), QSizeF(38, 5));
        QCOMPARE(SheetMath::contentOpacity(100, 100), 0.0);
        // The content is invisible at the collapsed height and half visible 40 px above it;
        // further up the value is held at 1.
        QCOMPARE(SheetMath::contentOpacity(140, 100), 0.5);
        QCOMPARE(SheetMath::contentOpacity(400, 100), 1.0);
        // A height that is not a number hides the content instead of passing an invalid opacity
        // on.
        QCOMPARE(SheetMath::contentOpacity(qQNaN(), 100), 0.0);
    }

    void headerHeightThreshold()
    {
        // Without an earlier measurement the new height is compared with 0. The step has to exceed
        // 0.5, so exactly 0.5 is not yet a change.
        QVERIFY(SheetMath::headerHeightChanged(std::nullopt, 0.6));
        QVERIFY(!SheetMath::headerHeightChanged(std::nullopt, 0.5));
        QVERIFY(!SheetMath::headerHeightChanged(72.0, 72.4));
        QVERIFY(SheetMath::headerHeightChanged(72.0, 72.6));
        QVERIFY(!SheetMath::headerHeightChanged(72.0, qQNaN()));
    }

    void panelHeights_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<DetentHeights>("expected");
        QTest::newRow("800") << 800.0 << DetentHeights { 60, 400, 684 };
        // Half is 200 / 2 = 100. Full may not fall below half, so both rest at 100.
        QTest::newRow("200") << 200.0 << DetentHeights { 60, 100, 100 };
        // Half would be 50, but no rest goes below the collapsed 60. The same floor catches the
        // height that is not a number in the next row.
        QTest::newRow("100") << 100.0 << DetentHeights { 60, 60, 60 };
        QTest::newRow("nan") << qQNaN() << DetentHeights { 60, 60, 60 };
    }
    void panelHeights()
    {
        QFETCH(double, available);
        QFETCH(DetentHeights, expected);
        QCOMPARE(SheetMath::panelHeights(available), expected);
    }

    void releaseAnimation()
    {
        // Reduced motion wins over any speed and distance.
        QCOMPARE(AppMotion::release(true, 3000, 300), AppMotion::reduced());
        // With half a pixel left to go, dividing the speed by the distance would give an enormous
        // value, so the plain settle curve is used.
        QCOMPARE(AppMotion::release(false, 3000, 0.5), AppMotion::settle());
        QCOMPARE(AppMotion::release(false, 0, 300), AppMotion::settle());
        const auto up = AppMotion::release(false, 3000, 300);
        QCOMPARE(up.kind(), MotionCurve::Kind::Spring);
        // The speed is taken relative to the distance, 3000 / 300 = 10, and capped at 4.
        QCOMPARE(up.springParameters().initialVelocity(), 4.0);
        // Speed and distance both point down here, so their quotient is positive again.
        QCOMPARE(AppMotion::release(false, -3000, -300).springParameters().initialVelocity(), 4.0);
        // Stiffness and damping for a mass of 1, from a response of 0.42 s and a damping ratio of
        // 0.78: about 223.8 and 23.3. The release spring and the settle spring must share them and
        // differ only in their initial velocity.
        const double k = std::pow(2 * std::numbers::pi / 0.42, 2);
        const double c = 4 * std::numbers::pi * 0.78 / 0.42;
        QVERIFY(std::abs(up.springParameters().stiffness() - k) < 1e-9);
        QVERIFY(std::abs(up.springParameters().damping() - c) < 1e-9);
        QVERIFY(std::abs(AppMotion::settle().springParameters().stiffness() - k) < 1e-9);
        QVERIFY(std::abs(AppMotion::settle().springParameters().damping() - c) < 1e-9);
    }

    void detentRawValues()
    {
        QCOMPARE(panelDetentFromRaw(0), std::optional(PanelDetent::Collapsed));
        QCOMPARE(panelDetentFromRaw(2), std::optional(PanelDetent::Full));
        // Raw values outside 0 to 2 give no detent, on either side, so a caller has to handle the
        // empty result.
        QCOMPARE(panelDetentFromRaw(3), std::nullopt);
        QCOMPARE(panelDetentFromRaw(-1), std::nullopt);
        QStringList names;
        for (PanelDetent d : kAllPanelDetents)
            names.append(panelDetentName(d));
        QCOMPARE(names, (QStringList { "Collapsed", "Half", "Full" }));
    }
};

// No application object is created, so nothing tested here may rely on an event loop or timers.
QTEST_APPLESS_MAIN(TstSheetMath)
#include "tst_sheetmath.moc"
