// SPDX-License-Identifier: MIT
#include "platform/feedback/recordingfeedback.h"
#include "ui/detentlanding.h"
#include "ui/kitfeedback.h"
#include "ui/sheetcontroller.h"

#include <QtTest>

using namespace qvn;

// Drives a sheet with rests 100 / 300 / 600 on a manual clock.
class TstSheetController : public QObject
{
    Q_OBJECT

private:
    // The recorder is shared by all tests and installed by address, so it has to live until
    // cleanupTestCase() has uninstalled it.
    RecordingFeedback m_feedback;

    // Runs the clock for at most 600 steps, ten seconds of sheet time, so a motion that never
    // comes to rest fails instead of hanging the test. A failed QVERIFY here leaves only this
    // helper; the calling test goes on, already marked as failed.
    void settle(SheetController &sheet)
    {
        for (int i = 0; i < 600 && sheet.animating(); ++i)
            sheet.advance(1.0 / 60);
        QVERIFY(!sheet.animating());
    }

    // A drag of `total` px over `seconds`, in 60 Hz steps, then a release.
    void drag(SheetController &sheet, double total, double seconds, double holdBeforeRelease = 0)
    {
        sheet.beginDrag();
        // At least one step is taken, so a very short drag neither divides by zero nor skips its
        // movement.
        const int steps = std::max(1, int(seconds * 60));
        for (int i = 1; i <= steps; ++i) {
            // Time moves before the position does, so each update arrives at a later instant than
            // the one before and the drag has a measurable speed.
            sheet.advance(seconds / steps);
            sheet.updateDrag(total * i / steps);
        }
        // Holding still lets that speed fade, so the release is judged by position alone. With 0
        // the sheet is let go at full speed.
        sheet.advance(holdBeforeRelease);
        sheet.endDrag(total);
    }

private slots:
    void initTestCase() { KitFeedback::install(&m_feedback); }
    void cleanupTestCase() { KitFeedback::install(nullptr); }
    // Runs before each test function, so the exact log comparisons see only what that test caused.
    void init()
    {
        m_feedback.clear();
        m_feedback.setScreenReaderRunning(true);
    }

    void slowDragLandsOnNearest()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        QCOMPARE(sheet.displayedHeight(), 100.0);
        // 250 px up, slowly, and held still: projected 350 -> half.
        drag(sheet, -250, 1.0, 0.2);
        // 350 is 50 away from half and 250 away from full.
        QCOMPARE(sheet.detent(), PanelDetent::Half);
        QCOMPARE(sheet.goingUp(), true);
        // The offset is cleared at release; the remaining way is covered by the animation, not by
        // the drag.
        QCOMPARE(sheet.drag(), 0.0);
        settle(sheet);
        QCOMPARE(sheet.displayedHeight(), 300.0);
        QCOMPARE(m_feedback.log(), (QStringList { "impact light", "announce Half" }));
        QCOMPARE(sheet.landing()->token(), 1);
        QCOMPARE(sheet.landing()->shownName(), QStringLiteral("Half"));
    }

    void flingProjectsFurther()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        // 120 px up in 0.1 s (1200 px/s): projected 100 + 120 + 300 = 520 -> full.
        drag(sheet, -120, 0.1);
        // The travelled 120 px alone would end at 220 and choose half. The speed adds a quarter of
        // a second of travel, 1200 x 0.25 = 300, and 520 is nearer to 600 than to 300.
        QCOMPARE(sheet.detent(), PanelDetent::Full);
        // The release spring carries the speed on: the sheet keeps rising right after.
        const double before = sheet.displayedHeight();
        sheet.advance(1.0 / 60);
        QVERIFY(sheet.displayedHeight() > before);
        settle(sheet);
        QCOMPARE(sheet.displayedHeight(), 600.0);
        // Down again with a fling from full: collapsed, going down.
        drag(sheet, 150, 0.1);
        // 150 px in 0.1 s is 1500 px/s, so the projection is 600 - 150 - 375 = 75, below the
        // lowest rest.
        QCOMPARE(sheet.detent(), PanelDetent::Collapsed);
        QCOMPARE(sheet.goingUp(), false);
        QCOMPARE(sheet.landing()->token(), 2);
    }

    void releaseOnSameDetentStillLands()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        sheet.setDetentValue(PanelDetent::Half);
        QCOMPARE(m_feedback.log(), QStringList()); // the caller's own move: no landing
        drag(sheet, -40, 1.0, 0.2);
        QCOMPARE(sheet.detent(), PanelDetent::Half);
        // 340 is still nearest to half, so the detent does not change, yet a release by the user
        // gives the impact and the announcement.
        QCOMPARE(m_feedback.log(), (QStringList { "impact light", "announce Half" }));
    }

    void dragFollowsWithRubberBand()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        sheet.setDetentValue(PanelDetent::Full);
        sheet.beginDrag();
        sheet.updateDrag(-400);
        // The finger asks for 1000, which is 400 past full. The band allows at most 160 there and
        // yields 160 x (1 - 1 / 2.125) = 84.7059.
        QVERIFY(std::abs(sheet.targetHeight() - 684.7059) < 1e-3);
        QVERIFY(sheet.displayedHeight() < sheet.targetHeight()); // trails by the drag spring
        // The drag is still held here, so the spring comes to rest on the banded target and not on
        // a detent.
        settle(sheet);
        QVERIFY(std::abs(sheet.displayedHeight() - 684.7059) < 1e-3);
        // The stretch follows the 400 px of the finger, not the banded height, and gives about
        // 62.6 of a possible 70.
        QCOMPARE(sheet.grabberWidth(), 38 + 32 * (400.0 / 120) / (1 + 400.0 / 120));
    }

    void tapCycleAndAdjust()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        QList<PanelDetent> seen;
        for (int i = 0; i < 4; ++i) {
            sheet.cycleDetent();
            seen.append(sheet.detent());
        }
        QCOMPARE(seen,
            (QList<PanelDetent> {
                PanelDetent::Half, PanelDetent::Full, PanelDetent::Half, PanelDetent::Collapsed }));
        // Clearing drops the entries of the four taps, but the landing token keeps counting, hence
        // 5 after the next landing.
        m_feedback.clear();
        sheet.adjust(false); // decrement at collapsed: stays, still lands
        QCOMPARE(sheet.detent(), PanelDetent::Collapsed);
        QCOMPARE(m_feedback.log(), (QStringList { "impact light", "announce Collapsed" }));
        QCOMPARE(sheet.landing()->token(), 5);
    }

    void headerMeasurement()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        sheet.reportHeaderHeight(72);
        // The measured header takes the place of the 100 given for collapsed, and a resting sheet
        // shows it without any clock step.
        QCOMPARE(sheet.displayedHeight(), 72.0);
        QSignalSpy spy(&sheet, &SheetController::headerHeightChanged);
        sheet.reportHeaderHeight(72.3);
        // A change of 0.3 px is below the threshold and is swallowed, which keeps layout noise
        // from moving the sheet.
        QCOMPARE(spy.count(), 0);
        sheet.reportHeaderHeight(qQNaN());
        QCOMPARE(spy.count(), 0);
    }

    void bumpDipsAndReturns()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        sheet.setDetentValue(PanelDetent::Half);
        sheet.playBump();
        QCOMPARE(sheet.bump(), -16.0);
        sheet.advance(0.08);
        QVERIFY(std::abs(sheet.displayedHeight() - 284) < 1e-6); // the dip is complete
        sheet.advance(0.001);
        // bump() tells where the bump is heading, not where the sheet is: it is 0 again as soon as
        // the return begins, while the height is still near 284.
        QCOMPARE(sheet.bump(), 0.0); // the return has started
        double lowest = 1e9;
        for (int i = 0; i < 600 && sheet.animating(); ++i) {
            sheet.advance(1.0 / 120);
            lowest = std::min(lowest, sheet.displayedHeight());
        }
        // The way back may not dip noticeably below the 284 already reached.
        QVERIFY(lowest > 283.9);
        QCOMPARE(sheet.displayedHeight(), 300.0);
    }

    void bumpIgnoredWhileDraggingOrReduced()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setHeights({ 100, 300, 600 });
        sheet.beginDrag();
        sheet.updateDrag(-20);
        sheet.playBump();
        QCOMPARE(sheet.bump(), 0.0);
        // The drag has to end first, so that the second half of the test has reduced motion as the
        // only reason for ignoring the bump.
        sheet.endDrag(-20, 0);
        sheet.setReduceMotion(true);
        sheet.playBump();
        QCOMPARE(sheet.bump(), 0.0);
    }

    void reduceMotionFollowsExactly()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setReduceMotion(true);
        sheet.setHeights({ 100, 300, 600 });
        sheet.beginDrag();
        sheet.updateDrag(-50);
        // The height is right without any clock step, since no drag spring trails the finger in
        // this mode.
        QCOMPARE(sheet.displayedHeight(), 150.0);
        QCOMPARE(sheet.grabberWidth(), 38.0);
        sheet.endDrag(-50, 0);
        sheet.advance(0.2); // the 0.2 s ease-in-out and nothing longer
        // 150 is 50 from collapsed and 150 from half, so the sheet goes back down.
        QCOMPARE(sheet.displayedHeight(), 100.0);
        QVERIFY(!sheet.animating());
    }

    void landsOnlyOnChange()
    {
        SheetController sheet;
        sheet.setManualClock(true);
        sheet.setLandsOnlyOnChange(true);
        sheet.setHeights({ 100, 300, 600 });
        drag(sheet, -20, 1.0, 0.2); // back to collapsed: no landing
        // 120 is nearest to collapsed, where the drag began. By default this release would have
        // landed.
        QCOMPARE(sheet.landing()->token(), 0);
        sheet.cycleDetent();
        QCOMPARE(sheet.landing()->token(), 1);
    }

    void landingResetKeepsLatest()
    {
        DetentLanding landing;
        landing.land(PanelDetent::Half);
        landing.land(PanelDetent::Full);
        // Landings are numbered from 1, and a reset clears only the landing whose number it
        // carries. Without that check the late reset would wipe "Full" too early.
        landing.expire(1); // the first landing's reset comes after the second landing
        QCOMPARE(landing.shownName(), QStringLiteral("Full"));
        landing.expire(2);
        QCOMPARE(landing.shown(), std::nullopt);
        QSignalSpy spy(&landing, &DetentLanding::shownChanged);
        landing.expire(2);
        // Nothing is shown any more, so a repeated reset must not signal a change.
        QCOMPARE(spy.count(), 0);
        // The real timer clears it too.
        landing.setResetDelayMs(10);
        landing.land(PanelDetent::Collapsed);
        // -1 is the raw form of nothing shown. The macro keeps the event loop running while it
        // waits, which the timer needs.
        QTRY_COMPARE(landing.shownRaw(), -1);
    }

    void badRawValues()
    {
        SheetController sheet;
        // Must come before the call it refers to. The test also fails if the warning is not given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no detent with raw value 7"));
        sheet.setDetentRaw(7);
        QCOMPARE(sheet.detent(), PanelDetent::Collapsed);
        sheet.setHalfHeight(qQNaN());
        // A height that is not a number must not reach the displayed height, where it would spoil
        // any later arithmetic.
        QVERIFY(std::isfinite(sheet.displayedHeight()));
    }
};

QTEST_GUILESS_MAIN(TstSheetController)
#include "tst_sheetcontroller.moc"
