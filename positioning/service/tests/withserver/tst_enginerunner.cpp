// SPDX-License-Identifier: MIT
#include "positioning/service/enginerunner.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

using namespace qvn;

// Each test loads the HG bundle, builds an EngineRunner on it and sets a probe where needed. The
// runner calls the probe as an operation enters and again as it leaves, so a test can count
// operations, detect overlap or throw from inside one. Requests come back as futures, and the
// checks wait on those. The build directory comes from the QVN_BUILD_DIR environment variable, so
// the tests cannot pass without the campus data there.
class TestEngineRunner : public QObject
{
    Q_OBJECT
private slots:
    // Steps, resets and option changes requested from four threads at once run one at a time.
    void concurrentCallsNeverInterleave()
    {
        const QString dir = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/localizer/HG");
        const auto loaded = LocalizerBundle::load(dir, true);
        QVERIFY2(loaded, qPrintable(dir));
        EngineRunner runner(loaded.bundle, {});
        std::atomic<int> inside { 0 };
        std::atomic<int> overlaps { 0 };
        std::atomic<int> operations { 0 };
        runner.setProbe([&](bool entering) {
            if (entering) {
                // fetch_add returns the value from before the addition, so an operation that
                // enters alone sees 0. A second one entering before the first has left sees 1 and
                // counts as an overlap.
                if (inside.fetch_add(1) != 0)
                    overlaps.fetch_add(1);
                operations.fetch_add(1);
                // Giving up the processor while inside makes an overlap far more likely to show if
                // operations were not serialized.
                std::this_thread::yield();
            } else {
                inside.fetch_sub(1);
            }
        });
        // A beacon from the bundle itself, so that the readings give the engine something to
        // locate.
        const QString key = loaded.bundle->meta().beacons.first();
        constexpr int kPerThread = 25;
        std::vector<std::thread> threads;
        std::vector<QFuture<EngineRunner::StepResult>> steps[4];
        std::mutex lock;
        for (int k = 0; k < 4; ++k) {
            // k is copied because the loop changes it while the threads run. The rest is captured
            // by reference, which holds because the threads are joined before those locals go
            // away.
            threads.emplace_back([&, k] {
                for (int i = 0; i < kPerThread; ++i) {
                    if (k == 0) {
                        auto f = runner.step(1000.0 + i, { BeaconReading(key, -65) }, {});
                        std::lock_guard guard(lock);
                        steps[k].push_back(f);
                    } else if (k == 1) {
                        (void)runner.resetBelief();
                    } else if (k == 2) {
                        (void)runner.setLevelElevations({ { QStringLiteral("x"), double(i) } });
                    } else {
                        (void)runner.setLiftUnits({});
                    }
                }
            });
        }
        for (auto &t : threads)
            t.join();
        // The last request queued behind all others: once it is done, every one is.
        runner.resetBelief().waitForFinished();
        QCOMPARE(overlaps.load(), 0);
        // 4 threads times 25 requests plus the final reset gives 101, so a dropped or doubled
        // operation fails here.
        QCOMPARE(operations.load(), 4 * kPerThread + 1);
        // isFinished() is checked before result(), which would block and so hide a step that was
        // still pending.
        for (auto &f : steps[0]) {
            QVERIFY(f.isFinished());
            QVERIFY(f.result().raw.has_value());
        }
    }

    // An operation that throws fails its own future with the exception (instead of ending the
    // process from the runner's thread); the runner goes on with the next one.
    void throwingOperationFailsItsFuture_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("step") << QStringLiteral("step");
        QTest::newRow("level elevations") << QStringLiteral("levels");
        QTest::newRow("lift units") << QStringLiteral("lifts");
        QTest::newRow("belief reset") << QStringLiteral("reset");
    }

    void throwingOperationFailsItsFuture()
    {
        QFETCH(QString, operation);
        const QString dir = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/localizer/HG");
        const auto loaded = LocalizerBundle::load(dir, true);
        QVERIFY(loaded);
        EngineRunner runner(loaded.bundle, {});
        std::atomic<bool> armed { true };
        runner.setProbe([&armed](bool entering) {
            // exchange(false) yields true once, so the first operation to enter throws and later
            // ones pass. Leaving calls do not touch the flag.
            if (entering && armed.exchange(false))
                throw std::runtime_error("engine fault");
        });
        const QString key = loaded.bundle->meta().beacons.first();
        // A step returns a future with a value and the others a QFuture<void>. Wrapping the wait
        // lets one try block below serve both, since result() and waitForFinished() each rethrow
        // the stored exception.
        std::function<void()> wait;
        if (operation == QLatin1String("step")) {
            auto f = runner.step(1000.0, { BeaconReading(key, -60) }, {});
            wait = [f]() mutable { (void)f.result(); };
        } else {
            QFuture<void> f = operation == QLatin1String("levels") ? runner.setLevelElevations({})
                : operation == QLatin1String("lifts")              ? runner.setLiftUnits({})
                                                                   : runner.resetBelief();
            wait = [f]() mutable { f.waitForFinished(); };
        }
        QString caught;
        try {
            wait();
        } catch (const std::runtime_error &e) {
            caught = QString::fromUtf8(e.what());
        }
        QCOMPARE(caught, QStringLiteral("engine fault"));

        // The probe is disarmed by now, so this step succeeds only if the runner survived the
        // failure.
        auto next = runner.step(1001.0, { BeaconReading(key, -60) }, {});
        QVERIFY(next.result().raw.has_value());
    }

    // A carried-over estimate is not fresh; a new output is reported once.
    void freshOnlyOnce()
    {
        const QString dir = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/localizer/HG");
        const auto loaded = LocalizerBundle::load(dir, true);
        QVERIFY(loaded);
        EngineRunner runner(loaded.bundle, {});
        const QString key = loaded.bundle->meta().beacons.first();
        auto first = runner.step(1000.0, { BeaconReading(key, -60) }, {});
        first.waitForFinished();
        QVERIFY(first.result().fused);
        QCOMPARE(first.result().fused->t, 1000.0);
        // No beacons long after: the engine hands back its earlier output, which is not new.
        auto later = runner.step(1100.0, {}, {});
        later.waitForFinished();
        // Either no fused output or one later than 1000.0 is accepted. A repeat of the first
        // output, still stamped 1000.0, fails.
        QVERIFY(!later.result().fused || later.result().fused->t > 1000.0);
    }
};

QTEST_GUILESS_MAIN(TestEngineRunner)
#include "tst_enginerunner.moc"
