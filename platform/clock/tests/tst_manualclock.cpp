// SPDX-License-Identifier: MIT
#include "platform/clock/manualclock.h"

#include <QTest>

using namespace qvn;

// Runs one scenario on a clock that starts at 100, covering firing order, a call made inside a
// callback, and cancellation.
class TestManualClock : public QObject
{
    Q_OBJECT
private slots:
    void firesInDueOrderAtDueTime()
    {
        ManualClock clock(100);
        QList<double> fired;
        clock.callAfter(5, [&] { fired << clock.now(); });
        clock.callAfter(1, [&] {
            fired << clock.now();
            clock.callAfter(1, [&] { fired << clock.now(); });
        });
        const auto cancelled = clock.callAfter(3, [&] { fired << -1; });
        clock.cancel(cancelled);
        // Moves to 104: the call due at 101 makes another for 102, which still falls within this
        // advance, while the one for 105 waits.
        clock.advance(4);
        QCOMPARE(fired, (QList<double> { 101, 102 }));
        // Time goes on to the requested end, not just to the last callback.
        QCOMPARE(clock.now(), 104.0);
        clock.advance(10);
        QCOMPARE(fired, (QList<double> { 101, 102, 105 }));
        QCOMPARE(clock.pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TestManualClock)
#include "tst_manualclock.moc"
