// SPDX-License-Identifier: MIT
// Runs inside its own D-Bus session with a freshly unlocked gnome-keyring (see CMakeLists.txt).
#include "platform/keychain/secretservicekeychainstore.h"

#include <QtTest>

using namespace qvn;

class TestSecretService : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        SecretServiceKeychainStore store(QStringLiteral("app.quorvane.test"));
        const QByteArray secret("\x00\xffkey bytes\n", 12);
        store.remove(QStringLiteral("qvn.auth.token"));
        QCOMPARE(store.read(QStringLiteral("qvn.auth.token")), std::nullopt);

        store.write(
            secret, QStringLiteral("qvn.auth.token"), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        QCOMPARE(store.read(QStringLiteral("qvn.auth.token")), std::optional<QByteArray>(secret));

        store.write("second", QStringLiteral("qvn.auth.token"), KeychainAccessibility::AfterFirstUnlock);
        QCOMPARE(store.read(QStringLiteral("qvn.auth.token")), std::optional<QByteArray>("second"));

        // Another service name does not see the item.
        SecretServiceKeychainStore other(QStringLiteral("app.other"));
        QCOMPARE(other.read(QStringLiteral("qvn.auth.token")), std::nullopt);

        store.remove(QStringLiteral("qvn.auth.token"));
        QCOMPARE(store.read(QStringLiteral("qvn.auth.token")), std::nullopt);
    }

    void readsFromAnotherThread()
    {
        SecretServiceKeychainStore store(QStringLiteral("app.quorvane.test"));
        store.write("threaded", QStringLiteral("qvn.thread"), KeychainAccessibility::AfterFirstUnlock);
        std::optional<QByteArray> seen;
        QThread *thread = QThread::create([&] { seen = store.read(QStringLiteral("qvn.thread")); });
        thread->start();
        QVERIFY(thread->wait(60000));
        delete thread;
        QCOMPARE(seen, std::optional<QByteArray>("threaded"));
        store.remove(QStringLiteral("qvn.thread"));
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "it_secretservice.moc"
