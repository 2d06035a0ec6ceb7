// SPDX-License-Identifier: MIT
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"

#include <QtTest>

using namespace qvn;

class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    void init() { setKeychainStore(m_store = std::make_shared<MemoryKeychainStore>()); }

    void writeReadDelete()
    {
        QCOMPARE(keychainRead("qvn.auth.token"), std::nullopt);
        keychainWrite(
            QByteArray("\x00\x01secret", 8), "qvn.vismo.x25519", KeychainAccessibility::AfterFirstUnlock);
        QCOMPARE(
            keychainRead("qvn.vismo.x25519"), std::optional<QByteArray>(QByteArray("\x00\x01secret", 8)));
        QCOMPARE(m_store->accessibility("qvn.vismo.x25519"),
            std::optional(KeychainAccessibility::AfterFirstUnlock));
        keychainDelete("qvn.vismo.x25519");
        QCOMPARE(keychainRead("qvn.vismo.x25519"), std::nullopt);
        keychainDelete("qvn.vismo.x25519"); // deleting a missing item is quiet
    }

    void writeReplaces()
    {
        keychainWrite("one", "qvn.auth.token", KeychainAccessibility::AfterFirstUnlock);
        keychainWrite("two", "qvn.auth.token", KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        QCOMPARE(keychainRead("qvn.auth.token"), std::optional<QByteArray>("two"));
        QCOMPARE(m_store->size(), 1);
        QCOMPARE(m_store->accessibility("qvn.auth.token"),
            std::optional(KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
    }

    void stringsAreUtf8AndThisDeviceOnly()
    {
        keychainWriteString(QStringLiteral("tök€n"), "qvn.auth.token");
        QCOMPARE(keychainRead("qvn.auth.token"), std::optional<QByteArray>(QStringLiteral("tök€n").toUtf8()));
        QCOMPARE(m_store->accessibility("qvn.auth.token"),
            std::optional(KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
    }

    void accountsAreSeparate()
    {
        keychainWrite("a", "qvn.one", KeychainAccessibility::AfterFirstUnlock);
        keychainWrite("b", "qvn.two", KeychainAccessibility::AfterFirstUnlock);
        keychainDelete("qvn.one");
        QCOMPARE(keychainRead("qvn.two"), std::optional<QByteArray>("b"));
    }

    void resettingInstallsAFreshMemoryStore()
    {
        keychainWrite("a", "qvn.one", KeychainAccessibility::AfterFirstUnlock);
        setKeychainStore(nullptr);
        QCOMPARE(keychainRead("qvn.one"), std::nullopt);
        QVERIFY(keychainStore());
    }

private:
    std::shared_ptr<MemoryKeychainStore> m_store;
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
