// SPDX-License-Identifier: MIT
#include "positioning/fusionsampleinbox.h"

#include <QtTest>
#include <atomic>
#include <limits>
#include <thread>

using namespace qvn;

// Checks what becomes of samples between append and drain, through the batches, the return value
// and the counters. One case has four producer threads append to one inbox while the test thread
// drains it and checks order across batches. The others run on a single thread and pin down
// overflow, ties in time, refusal of non-finite values and the smallest capacity. Every case
// builds its own inbox, so the counters start afresh and the exact values compared at the end
// depend on that case alone.
class TestFusionSampleInbox : public QObject
{
    Q_OBJECT
private slots:
    // Producers on four threads while a consumer drains: every sample arrives exactly once,
    // each drain is sorted, and each producer's samples keep their order.
    void concurrentProducersLoseNothing()
    {
        constexpr int kProducers = 4;
        constexpr int kPerProducer = 100000;
        // Room for all 400000 samples, so nothing may be dropped for lack of space even if the
        // consumer gets no turn until the producers are done.
        FusionSampleInbox inbox(kProducers * kPerProducer);
        std::atomic<int> running { kProducers };
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            // The loop variable p is captured by value because it changes while the thread runs.
            // The inbox and the counter are captured by reference and outlive the threads, which
            // are joined below.
            producers.emplace_back([&inbox, &running, p] {
                for (int i = 0; i < kPerProducer; ++i)
                    inbox.append(FusionSample::accel(double(i), double(p)));
                // Counted down after this thread's last append, so a value of 0 means that every
                // append has returned.
                running.fetch_sub(1);
            });
        }
        // The time expected next from each producer. It lives outside consume, so a sample that
        // slips from one batch into a later one still shows up as out of order.
        std::vector<int> next(kProducers, 0);
        int received = 0;
        bool sorted = true;
        bool ordered = true;
        auto consume = [&](const std::vector<FusionSample> &batch) {
            for (size_t k = 0; k < batch.size(); ++k) {
                // Equal times are allowed: all four producers use the times 0 to 99999, so ties
                // between them are normal.
                if (k > 0 && batch[k].t < batch[k - 1].t)
                    sorted = false;
            }
            // Per producer the times are increasing, so its samples must come out in order
            // across drains as well.
            for (const FusionSample &s : batch) {
                const int p = int(s.a);
                if (int(s.t) != next[size_t(p)])
                    ordered = false;
                // Continues from the sample just seen, so one gap clears the flag once and later
                // samples are judged by their own predecessor.
                next[size_t(p)] = int(s.t) + 1;
                ++received;
            }
        };
        while (running.load() > 0)
            consume(inbox.drain());
        for (std::thread &t : producers)
            t.join();
        // The last drain in the loop may have run before the final appends, so one more after the
        // joins collects what is left.
        consume(inbox.drain());
        QVERIFY(sorted);
        QVERIFY(ordered);
        QCOMPARE(received, kProducers * kPerProducer);
        QCOMPARE(inbox.overflowed(), uint64_t(0));
        QCOMPARE(inbox.count(), 0);
    }

    void overflowKeepsNewest()
    {
        FusionSampleInbox inbox(4096);
        // Times 0 to 4096 are 4097 samples for 4096 places, so exactly one, the sample with time
        // 0, has to give way.
        for (int i = 0; i < 4097; ++i)
            inbox.append(FusionSample::altitude(double(i), 0));
        QCOMPARE(inbox.count(), 4096);
        const auto out = inbox.drain();
        QCOMPARE(int(out.size()), 4096);
        QCOMPARE(out.front().t, 1.0); // the first one is gone
        QCOMPARE(out.back().t, 4096.0); // the newest is present
        QCOMPARE(inbox.overflowed(), uint64_t(1));
        QVERIFY(inbox.drain().empty()); // a second drain right away is empty
    }

    void drainIsStableByTime()
    {
        FusionSampleInbox inbox(16);
        inbox.append(FusionSample::heading(5, 10, 5));
        inbox.append(FusionSample::heading(5, 20, 5));
        inbox.append(FusionSample::accel(3, 1)); // appended later with an earlier time
        inbox.append(FusionSample::heading(5, 30, 5));
        // The times went in as 5, 5, 3, 5. The sample at 3 moves to the front and the headings 10,
        // 20, 30 keep their append order, which a sort that is not stable could change.
        const auto out = inbox.drain();
        QCOMPARE(int(out.size()), 4);
        QCOMPARE(out[0], FusionSample::accel(3, 1));
        QCOMPARE(out[1].deg, 10.0);
        QCOMPARE(out[2].deg, 20.0);
        QCOMPARE(out[3].deg, 30.0);
    }

    void nonFiniteSamplesAreRefused_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<FusionSample>("sample");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accel ok") << FusionSample::accel(1, 0.3) << true;
        QTest::newRow("accel NaN") << FusionSample::accel(1, nan) << false;
        QTest::newRow("time inf") << FusionSample::accel(inf, 0.3) << false;
        QTest::newRow("heading NaN") << FusionSample::heading(1, nan, 5) << false;
        // An accuracy of -1 is odd but finite, so the inbox takes it; refusal depends on NaN and
        // infinity, not on plausibility.
        QTest::newRow("heading bad accuracy stays") << FusionSample::heading(1, 90, -1) << true;
        QTest::newRow("altitude -inf") << FusionSample::altitude(1, -inf) << false;
        QTest::newRow("pedometer NaN time") << FusionSample::pedometer(nan, 12) << false;
        QTest::newRow("gps NaN lat") << FusionSample::gps(1, nan, 7.4, 5) << false;
        QTest::newRow("gps inf accuracy") << FusionSample::gps(1, 46.9, 7.4, inf) << false;
        QTest::newRow("gps ok") << FusionSample::gps(1, 46.9, 7.4, 5) << true;
    }
    void nonFiniteSamplesAreRefused()
    {
        QFETCH(FusionSample, sample);
        QFETCH(bool, accepted);
        FusionSampleInbox inbox(8);
        QCOMPARE(inbox.append(sample), accepted);
        // A refused sample takes up no place and is counted as rejected instead.
        QCOMPARE(inbox.count(), accepted ? 1 : 0);
        QCOMPARE(inbox.rejected(), uint64_t(accepted ? 0 : 1));
    }

    void capacityBelowOneHoldsOne()
    {
        // A capacity of 0 is raised to 1, so the second append pushes out the first and the sample
        // at time 2 remains.
        FusionSampleInbox inbox(0);
        QCOMPARE(inbox.capacity(), 1);
        inbox.append(FusionSample::accel(1, 0));
        inbox.append(FusionSample::accel(2, 0));
        const auto out = inbox.drain();
        QCOMPARE(int(out.size()), 1);
        QCOMPARE(out[0].t, 2.0);
    }
};

QTEST_APPLESS_MAIN(TestFusionSampleInbox)
#include "tst_fusionsampleinbox.moc"
