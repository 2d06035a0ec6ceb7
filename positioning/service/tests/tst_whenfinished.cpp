// SPDX-License-Identifier: MIT
#include "positioning/service/whenfinished.h"

#include <QPromise>
#include <QTest>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace qvn;

class TestWhenFinished : public QObject
{
    Q_OBJECT
private slots:
    // A future finished by another thread while its continuation is being attached: each
    // continuation runs once. The finishing thread starts at a sweep of small offsets from the
    // attach, so some of the attaches land inside the finish itself.
    void continuationRunsOnceWhileAnotherThreadFinishes()
    {
        constexpr int kRounds = 30000;
        std::atomic<QPromise<int> *> toFinish { nullptr };
        std::atomic<bool> finished { false };
        std::atomic<bool> stop { false };
        // Both threads wait by yielding: on a busy machine a thread that only spun would hold
        // its core while the other waits for one.
        std::thread finisher([&] {
            while (!stop.load()) {
                if (QPromise<int> *promise = toFinish.load()) {
                    promise->addResult(1);
                    promise->finish();
                    toFinish.store(nullptr);
                    finished.store(true);
                } else {
                    std::this_thread::yield();
                }
            }
        });
        QObject context;
        int runs = 0;
        int values = 0;
        for (int round = 0; round < kRounds; ++round) {
            auto promise = std::make_unique<QPromise<int>>();
            QFuture<int> future = promise->future();
            promise->start();
            finished.store(false);
            toFinish.store(promise.get());
            for (int spin = 0; spin < round % 300; ++spin)
                std::atomic_signal_fence(std::memory_order_seq_cst);
            whenFinished(future, &context, [&runs, &values](QFuture<int> done) {
                ++runs;
                values += done.result();
            });
            while (!finished.load())
                std::this_thread::yield();
            promise.reset();
            if (round % 64 == 63)
                QCoreApplication::sendPostedEvents();
        }
        stop.store(true);
        finisher.join();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(); // the watchers' deletions
        QCOMPARE(runs, kRounds);
        QCOMPARE(values, kRounds);
        QVERIFY(context.children().isEmpty());
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("reached");
        QTest::newRow("value") << QStringLiteral("value") << true;
        QTest::newRow("failure") << QStringLiteral("failure") << true;
        QTest::newRow("promise dropped unfinished") << QStringLiteral("dropped") << false;
        QTest::newRow("context gone first") << QStringLiteral("context gone") << false;
    }

    // Each kind of end, with the future finished before the continuation is attached: it runs
    // from an event of its own, never inside the call that attaches it.
    void outcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, reached);
        auto context = std::make_unique<QObject>();
        std::optional<QPromise<int>> promise(std::in_place);
        QFuture<int> future = promise->future();
        promise->start();
        if (outcome == u"failure")
            promise->setException(std::make_exception_ptr(std::runtime_error("engine failed")));
        else if (outcome != u"dropped")
            promise->addResult(7);
        if (outcome == u"dropped")
            promise.reset();
        else
            promise->finish();

        QString seen;
        whenFinished(future, context.get(), [&seen](QFuture<int> done) {
            try {
                seen = QString::number(done.result());
            } catch (const std::runtime_error &e) {
                seen = QString::fromLatin1(e.what());
            }
        });
        QVERIFY(seen.isEmpty());
        if (outcome == u"context gone")
            context.reset();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(!seen.isEmpty(), reached);
        if (outcome == u"value")
            QCOMPARE(seen, QStringLiteral("7"));
        if (outcome == u"failure")
            QCOMPARE(seen, QStringLiteral("engine failed"));
    }
};

QTEST_GUILESS_MAIN(TestWhenFinished)
#include "tst_whenfinished.moc"
