// SPDX-License-Identifier: MIT
// The derivations run on a pool thread, never inline on the awaiting thread, and give the
// same keys as the synchronous engine.
#include "sharing/backgroundderivation.h"
#include "sharing/crypto/base64.h"

#include <QSemaphore>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace qvn;

namespace {

constexpr int kTestRounds = 1000;

// Runs a task to completion on this thread's event loop (results need not be default-constructible).
template <typename T> T await(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    auto collect = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
    QCoro::waitFor(collect());
    return std::move(*out);
}

} // namespace

class TestBackgroundDerivation : public QObject
{
    Q_OBJECT
private slots:
    void passwordKeysMatchEngine()
    {
        const auto keys = await(BackgroundDerivation::passwordKeys(
            QStringLiteral("  Alice\n"), QStringLiteral("correct horse"), kTestRounds));
        QVERIFY(keys);
        QCOMPARE(keys.value().authKeyB64, QStringLiteral("wT8Kw9Z9+Ij565ByJ3pSPg3SSs8KZrr+u3z8a5XQcjQ="));
        QCOMPARE(Base64::encode(keys.value().encKey.view()),
            QStringLiteral("4vdBkDRoWzJ3GdT49v/Q/0R5vNxcmMRSXI6lipf8oeY="));
    }

    void ssoKeyMatchesEngine()
    {
        const auto key = await(BackgroundDerivation::ssoKey(
            QStringLiteral("User-42"), QStringLiteral("pass phrase"), kTestRounds));
        QVERIFY(key);
        QCOMPARE(Base64::encode(key.value().view()),
            QStringLiteral("dZfZInANuOquv+snTYS+Cz/YQwpAnmAa2LJ69T1szmA="));
    }

    void failureIsReported()
    {
        const auto keys
            = await(BackgroundDerivation::passwordKeys(QStringLiteral("a"), QStringLiteral("b"), 0));
        QVERIFY(!keys);
        QCOMPARE(keys.error(), CryptoError::pbkdf2Failed);
    }

    // With the pool's only thread held, the derivation cannot finish: it is queued on the pool,
    // not run inline by the caller.
    void runsOnThePool()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QSemaphore hold;
        pool.start([&hold] { hold.acquire(); });
        auto task = BackgroundDerivation::passwordKeys(
            QStringLiteral("a"), QStringLiteral("b"), kTestRounds, &pool);
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        hold.release();
        const auto keys = await(std::move(task));
        QVERIFY(keys);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundDerivation)
#include "tst_backgroundderivation.moc"
