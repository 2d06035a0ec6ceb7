// SPDX-License-Identifier: MIT
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"

#include <QtTest>

using namespace qvn;

namespace {

// Tests the keychain free functions and keepUnreadableAside against an in-memory store. init()
// installs a fresh store before each test and keeps it in m_store, so a test can act through the
// free functions and then look at, fill or fail the same store directly. Reads are compared as
// text built by readAs, which keeps an item, a missing item and a failure apart and shows in a
// failed comparison which of them came back.
const QString kNoItem = QStringLiteral("no item");

// Hex keeps zero and unprintable bytes visible, and the prefix keeps an empty item ("item ")
// distinct from kNoItem.
QString found(const QByteArray &bytes)
{
    return QStringLiteral("item ") + QString::fromLatin1(bytes.toHex());
}

// What a read found, as one comparable text: found(bytes), kNoItem, or the failure.
QString readAs(const KeychainResult<std::optional<QByteArray>> &item)
{
    // The failure is tested first: an empty optional inside a successful result means that the
    // account has no item, not that the read failed.
    if (!item)
        return QStringLiteral("failed: ") + item.error();
    return item.value() ? found(*item.value()) : kNoItem;
}

const QString kFailed = QStringLiteral("failed: ") + MemoryKeychainStore::kFailureText;

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    void init() { setKeychainStore(m_store = std::make_shared<MemoryKeychainStore>()); }

    void writeReadDelete()
    {
        QCOMPARE(readAs(keychainRead("qvn.auth.token")), kNoItem);
        // The explicit length 8 is needed: the data starts with a zero byte, at which a plain C
        // string would end.
        QVERIFY(keychainWrite(
            QByteArray("\x00\x01secret", 8), "qvn.vismo.x25519", KeychainAccessibility::AfterFirstUnlock));
        QCOMPARE(readAs(keychainRead("qvn.vismo.x25519")), found(QByteArray("\x00\x01secret", 8)));
        QCOMPARE(m_store->accessibility("qvn.vismo.x25519"),
            std::optional(KeychainAccessibility::AfterFirstUnlock));
        QVERIFY(keychainDelete("qvn.vismo.x25519"));
        QCOMPARE(readAs(keychainRead("qvn.vismo.x25519")), kNoItem);
        QVERIFY(keychainDelete("qvn.vismo.x25519")); // deleting a missing item is no error
    }

    void writeReplaces()
    {
        QVERIFY(keychainWrite("one", "qvn.auth.token", KeychainAccessibility::AfterFirstUnlock));
        QVERIFY(
            keychainWrite("two", "qvn.auth.token", KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
        QCOMPARE(readAs(keychainRead("qvn.auth.token")), found("two"));
        // One item after two writes: the second replaced the bytes and the accessibility instead
        // of adding an item beside the first.
        QCOMPARE(m_store->size(), 1);
        QCOMPARE(m_store->accessibility("qvn.auth.token"),
            std::optional(KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
    }

    void stringsAreUtf8AndThisDeviceOnly()
    {
        // Five characters become eight bytes in UTF-8 (ö takes two, € three), so another encoding
        // would show in the hex.
        QVERIFY(keychainWriteString(QStringLiteral("tök€n"), "qvn.auth.token"));
        QCOMPARE(readAs(keychainRead("qvn.auth.token")), found(QStringLiteral("tök€n").toUtf8()));
        QCOMPARE(m_store->accessibility("qvn.auth.token"),
            std::optional(KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
    }

    void accountsAreSeparate()
    {
        QVERIFY(keychainWrite("a", "qvn.one", KeychainAccessibility::AfterFirstUnlock));
        QVERIFY(keychainWrite("b", "qvn.two", KeychainAccessibility::AfterFirstUnlock));
        QVERIFY(keychainDelete("qvn.one"));
        QCOMPARE(readAs(keychainRead("qvn.two")), found("b"));
    }

    void resettingInstallsAFreshMemoryStore()
    {
        QVERIFY(keychainWrite("a", "qvn.one", KeychainAccessibility::AfterFirstUnlock));
        // m_store still owns the old store with its item, so finding no item below shows that
        // calls now reach another store.
        setKeychainStore(nullptr);
        QCOMPARE(readAs(keychainRead("qvn.one")), kNoItem);
        QVERIFY(keychainStore());
    }

    // The memory store's switches: a failing store is told apart from a missing item, and a
    // failed write or removal changes nothing.
    void switchesFailCallsAndChangeNothing()
    {
        m_store->hold("qvn.one", "held");
        m_store->setFailReads(true);
        QCOMPARE(readAs(keychainRead("qvn.one")), kFailed);
        // A missing account fails too, so a caller cannot take a broken store for an absent item.
        QCOMPARE(readAs(keychainRead("qvn.missing")), kFailed);
        m_store->setFailReads(false);

        m_store->setFailWrites(true);
        const auto written = keychainWrite("new", "qvn.one", KeychainAccessibility::AfterFirstUnlock);
        QVERIFY(!written);
        QCOMPARE(written.error(), QString(MemoryKeychainStore::kFailureText));
        QVERIFY(!keychainWrite("new", "qvn.two", KeychainAccessibility::AfterFirstUnlock));
        QVERIFY(!keychainDelete("qvn.one"));
        QCOMPARE(readAs(keychainRead("qvn.one")), found("held"));
        // Still one item: the refused write added no qvn.two and the refused removal left qvn.one.
        QCOMPARE(m_store->size(), 1);

        m_store->hold("qvn.two", "held too"); // holding ignores the switches
        QCOMPARE(m_store->held("qvn.two"), std::optional<QByteArray>("held too"));
    }

    void unreadableItemIsKeptAside_data()
    {
        QTest::addColumn<bool>("failWrites");
        QTest::newRow("kept aside, replacing the earlier one") << false;
        QTest::newRow("write fails") << true;
    }
    void unreadableItemIsKeptAside()
    {
        QFETCH(bool, failWrites);
        m_store->hold("qvn.key", "garbage");
        // An earlier copy lets both rows tell something: it must be replaced when the write
        // succeeds and survive when it fails.
        m_store->hold("qvn.key.unreadable", "earlier garbage");
        m_store->setFailWrites(failWrites);
        const auto kept
            = keepUnreadableAside(*m_store, "qvn.key", "garbage", KeychainAccessibility::AfterFirstUnlock);
        QCOMPARE(kept.ok(), !failWrites);
        QCOMPARE(m_store->held("qvn.key.unreadable"),
            std::optional<QByteArray>(failWrites ? "earlier garbage" : "garbage"));
        QCOMPARE(m_store->held("qvn.key"), std::optional<QByteArray>("garbage")); // left to the caller
        if (failWrites)
            QVERIFY(kept.error().contains("qvn.key"));
    }

private:
    std::shared_ptr<MemoryKeychainStore> m_store;
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
