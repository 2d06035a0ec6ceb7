// SPDX-License-Identifier: MIT
// Runs inside its own D-Bus session with a freshly unlocked gnome-keyring (see CMakeLists.txt).
#include "platform/keychain/secretservicekeychainstore.h"

#include <QCoroTimer>
#include <QtTest>

using namespace qvn;

#define QVERIFY_OK(result)                                                                                   \
    do {                                                                                                     \
        const auto &outcome_ = (result);                                                                     \
        QVERIFY2(outcome_.ok(), qPrintable(outcome_.error()));                                               \
    } while (false)

namespace {

const QString kNoItem = QStringLiteral("no item");

QString found(const QByteArray &bytes)
{
    return QStringLiteral("item ") + QString::fromLatin1(bytes.toHex());
}

// What a read found, as one comparable text: found(bytes), kNoItem, or the failure.
QString readAs(KeychainStore &store, const QString &account)
{
    const auto item = store.read(account);
    if (!item)
        return QStringLiteral("failed: ") + item.error();
    return item.value() ? found(*item.value()) : kNoItem;
}

// Suspends on a timer that is due at once and notes when it resumes.
QCoro::Task<> resumeOnDueTimer(QStringList &events)
{
    QTimer due;
    due.setSingleShot(true);
    due.start(0);
    co_await qCoro(due).waitForTimeout();
    events << QStringLiteral("timer");
}

// Writes, reads and removes an item, noting when each call starts.
QCoro::Task<> callKeychain(KeychainStore &store, QStringList &events)
{
    const QString account = QStringLiteral("qvn.ordering");
    events << QStringLiteral("write");
    (void)store.write("bytes", account, KeychainAccessibility::AfterFirstUnlock);
    events << QStringLiteral("read");
    (void)store.read(account);
    events << QStringLiteral("remove");
    (void)store.remove(account);
    events << QStringLiteral("done");
    co_return;
}

} // namespace

class TestSecretService : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        SecretServiceKeychainStore store(QStringLiteral("app.quorvane.test"));
        const QString account = QStringLiteral("qvn.auth.token");
        const QByteArray secret("\x00\xffkey bytes\n", 12);
        QVERIFY_OK(store.remove(account));
        QCOMPARE(readAs(store, account), kNoItem);

        QVERIFY_OK(store.write(secret, account, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
        QCOMPARE(readAs(store, account), found(secret));

        // A write replaces the item in place.
        QVERIFY_OK(store.write("second", account, KeychainAccessibility::AfterFirstUnlock));
        QCOMPARE(readAs(store, account), found("second"));

        // Another service name does not see the item.
        SecretServiceKeychainStore other(QStringLiteral("app.other"));
        QCOMPARE(readAs(other, account), kNoItem);

        QVERIFY_OK(store.remove(account));
        QCOMPARE(readAs(store, account), kNoItem);
        QVERIFY_OK(store.remove(account)); // removing a missing item is no error
    }

    // A keychain call made from a coroutine on the main thread runs to its end before any other
    // coroutine of that thread resumes, even one whose timer is already due: nothing of the
    // caller's thread runs inside the call.
    void noCoroutineResumesInsideACall()
    {
        SecretServiceKeychainStore store(QStringLiteral("app.quorvane.test"));
        QStringList events;
        QCoro::Task<> waiter = resumeOnDueTimer(events);
        QCoro::Task<> caller = callKeychain(store, events);
        QCoro::waitFor(std::move(caller));
        QCoro::waitFor(std::move(waiter));
        QCOMPARE(events,
            QStringList({ QStringLiteral("write"), QStringLiteral("read"), QStringLiteral("remove"),
                QStringLiteral("done"), QStringLiteral("timer") }));
    }

    void readsFromAnotherThread()
    {
        SecretServiceKeychainStore store(QStringLiteral("app.quorvane.test"));
        QVERIFY_OK(
            store.write("threaded", QStringLiteral("qvn.thread"), KeychainAccessibility::AfterFirstUnlock));
        std::optional<QByteArray> seen;
        QThread *thread = QThread::create([&] {
            auto item = store.read(QStringLiteral("qvn.thread"));
            if (item)
                seen = item.value();
        });
        thread->start();
        QVERIFY(thread->wait(60000));
        delete thread;
        QCOMPARE(seen, std::optional<QByteArray>("threaded"));
        QVERIFY_OK(store.remove(QStringLiteral("qvn.thread")));
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "it_secretservice.moc"
