// SPDX-License-Identifier: MIT
// The async pattern: sleeps on the injected clock that a cancel ends early, detached tasks
// that run to their end and report what escapes them, and tickets that let only the newest
// result through.

#include "core/async.h"
#include "platform/clock/manualclock.h"

#include <QPointer>
#include <QTest>
#include <stdexcept>

using namespace qvn;

namespace {

// A model-like owner: its destructor cancels the sleep its task waits in.
class Waiter : public QObject
{
public:
    explicit Waiter(Clock &clock)
        : m_clock(clock)
    {
    }
    // cancel() resumes the waiting task right here, while m_token and the other members still
    // exist. The QPointer in the task is not cleared yet, since that happens in ~QObject, so the
    // false answer from sleep() is what makes the task leave.
    ~Waiter() override { m_token.cancel(); }

    QCoro::Task<> waitThenMark(double seconds)
    {
        // Taken before the first suspension, because afterwards "this" may already be destroyed
        // and could not be checked.
        QPointer<Waiter> self(this);
        const bool elapsed = co_await sleep(m_clock, seconds, m_token);
        if (!elapsed || !self)
            co_return;
        ++marks;
    }

    int marks = 0;

private:
    Clock &m_clock;
    CancelToken m_token;
};

// Appends 1 when the time ran out and 0 when the sleep was cancelled. The token is a copy that
// shares its state with the caller's; the clock and the list are references and must outlive the
// task.
QCoro::Task<> recordSleep(Clock &clock, double seconds, CancelToken token, QList<int> &answers)
{
    answers.append(co_await sleep(clock, seconds, token) ? 1 : 0);
}

// Throws only after the sleep, so the exception arises on a later resume, when no caller is left
// to catch it.
QCoro::Task<int> failAfter(Clock &clock, double seconds)
{
    co_await sleep(clock, seconds);
    throw std::runtime_error("venue gone");
    co_return 0;
}

QCoro::Task<> countAfter(Clock &clock, double seconds, int &count)
{
    co_await sleep(clock, seconds);
    ++count;
}

} // namespace

// ManualClock moves only when a test advances it, and due sleeps resume inside that call. Results
// can therefore be checked on the next line, without an event loop or real waiting.
class TestAsync : public QObject
{
    Q_OBJECT

private slots:
    void sleepEndsOnTheClock_data()
    {
        QTest::addColumn<double>("seconds");
        // A first step that must not end the sleep yet; a negative value skips it. For two
        // seconds, 1.9 leaves the list empty and the remaining 0.1 completes it.
        QTest::addColumn<double>("advanceShort");
        QTest::addColumn<double>("advanceRest");

        QTest::newRow("two seconds") << 2.0 << 1.9 << 0.1;
        QTest::newRow("zero resumes on the next due call") << 0.0 << -1.0 << 0.0;
        QTest::newRow("negative counts as zero") << -5.0 << -1.0 << 0.0;
    }

    void sleepEndsOnTheClock()
    {
        QFETCH(double, seconds);
        QFETCH(double, advanceShort);
        QFETCH(double, advanceRest);
        ManualClock clock(1000.0);
        QList<int> answers;
        recordSleep(clock, seconds, CancelToken(), answers);
        QVERIFY2(answers.isEmpty(), "a sleep never resumes inside the call");
        if (advanceShort >= 0) {
            clock.advance(advanceShort);
            QVERIFY(answers.isEmpty());
        }
        // Runs even when the rest is 0.0: a sleep of zero length still needs one call on the clock
        // before it resumes.
        clock.advanceTo(clock.now() + advanceRest);
        QCOMPARE(answers, QList<int>({ 1 }));
    }

    void cancelEndsEverySleepOnTheTokenAtOnce()
    {
        ManualClock clock(0.0);
        CancelToken token;
        CancelToken other;
        QList<int> answers;
        recordSleep(clock, 5, token, answers);
        recordSleep(clock, 50, token, answers);
        recordSleep(clock, 5, other, answers);
        // Both waiting tasks resume before cancel() returns, and the sleep on the other token is
        // left alone.
        token.cancel();
        QCOMPARE(answers, QList<int>({ 0, 0 }));
        clock.advance(60);
        QCOMPARE(answers, QList<int>({ 0, 0, 1 })); // the cancelled ones never fire again
        recordSleep(clock, 5, token, answers); // a cancelled token ends new sleeps at once
        QCOMPARE(answers, QList<int>({ 0, 0, 1, 0 }));
    }

    void destroyedOwnerIsNeverTouched()
    {
        ManualClock clock(0.0);
        auto *waiter = new Waiter(clock);
        waiter->waitThenMark(10);
        delete waiter; // resumes the task inside the destructor; it must return untouched
        clock.advance(20);

        Waiter kept(clock);
        kept.waitThenMark(10);
        clock.advance(10);
        QCOMPARE(kept.marks, 1);
    }

    void detachedTaskRunsToItsEndAndReportsItsFailure()
    {
        ManualClock clock(0.0);
        int count = 0;
        detach(countAfter(clock, 3, count), "counting");
        detach(failAfter(clock, 1), "venue load");
        // Must be registered before the clock moves, because the warning comes out during
        // advance(1). The test also fails if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, "venue load failed: venue gone");
        clock.advance(1);
        QCOMPARE(count, 0);
        clock.advance(2);
        QCOMPARE(count, 1);
    }

    void onlyTheLatestTicketWrites()
    {
        LatestOnly latest;
        const auto first = latest.take();
        const auto second = latest.take();
        QVERIFY(!latest.isLatest(first));
        QVERIFY(latest.isLatest(second));
        // Makes every ticket handed out so far stale without issuing a new one, so a result still
        // under way is dropped.
        latest.invalidate();
        QVERIFY(!latest.isLatest(second));
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
