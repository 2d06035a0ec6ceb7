// SPDX-License-Identifier: MIT
// Device keys on the keychain store: creation, reuse, repair of damaged items, and the signed
// body that publishes the agreement key.
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/crypto/base64.h"
#include "sharing/vismokeys.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qvn;

namespace {

// Built during static initialisation, before main runs the tests. The accounts name the three
// items that a device with its keys holds in the store.
const QString kAgreement = QString(VismoKeys::kAgreementAccount);
const QString kSigning = QString(VismoKeys::kSigningAccount);
const QString kDeviceId = QString(VismoKeys::kDeviceIdAccount);

} // namespace

// Loads the keys, failing the calling test when the load fails.
#define LOAD_OK(keys, store)                                                                                 \
    auto keys##Result = VismoKeys::load(store);                                                              \
    QVERIFY2(keys##Result.ok(), qPrintable(keys##Result.error()));                                           \
    const VismoKeys &keys = keys##Result.value()

// Most slots work on a MemoryKeychainStore of their own, passed to VismoKeys::load, so nothing
// carries over between them; the last one goes through the process-wide store. LOAD_OK declares
// two locals, the result and a reference into it, so the keys live until the slot ends, two loads
// in one slot need different names, and the macro cannot be the body of an unbraced `if`.
class TestVismoKeys : public QObject
{
    Q_OBJECT
private slots:
    void firstLaunchCreatesThreeItems()
    {
        MemoryKeychainStore store;
        LOAD_OK(keys, store);
        QCOMPARE(store.size(), 3);
        // The items must be readable while the device is locked, once it has been unlocked after a
        // restart, and must not move to another device through a backup.
        for (const QString &account : { kAgreement, kSigning, kDeviceId })
            QCOMPARE(store.accessibility(account), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        // Fixes the stored format: the raw agreement key, the Ed25519 seed and the id as UTF-8.
        // Changing one of these encodings would make the items already on devices unreadable, and
        // load would replace them with new keys.
        QCOMPARE(*store.held(kAgreement), keys.agreement().raw().view().toByteArray());
        QCOMPARE(*store.held(kSigning), keys.signing().seed().view().toByteArray());
        QCOMPARE(*store.held(kDeviceId), keys.deviceId().toUtf8());
        // Lower-case digits only. The pattern allows 8 + 4 + 4 + 4 + 12 digits and four hyphens,
        // 36 characters in all.
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        QVERIFY(uuid.match(keys.deviceId()).hasMatch());
        QCOMPARE(keys.deviceId().size(), VismoKeys::kDeviceIdLength);
    }

    void nextLaunchYieldsTheSameKeys()
    {
        MemoryKeychainStore store;
        LOAD_OK(first, store);
        LOAD_OK(second, store);
        QVERIFY(first.agreement().raw() == second.agreement().raw());
        QVERIFY(first.signing().seed() == second.signing().seed());
        QCOMPARE(first.deviceId(), second.deviceId());
        // Still three: the second load read the items and added none.
        QCOMPARE(store.size(), 3);
    }

    // One item of a device that has its keys is made missing, unreadable, or the store fails.
    // A new item is made only where the store said "missing" or the bytes did not decode (they
    // are kept aside first); a failing store changes nothing and the load reports it.
    void keychainStates_data()
    {
        QTest::addColumn<QString>("account");
        // An empty optional and an optional holding an empty array are different cases: the first
        // is an item that does not exist, the second one that exists with no bytes, which counts
        // as unreadable and is kept aside.
        QTest::addColumn<std::optional<QByteArray>>("stored"); // nothing: the item is missing
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("loads");

        const std::optional<QByteArray> missing;
        QTest::newRow("agreement missing") << kAgreement << missing << false << false << true;
        QTest::newRow("identity missing") << kSigning << missing << false << false << true;
        QTest::newRow("device id missing") << kDeviceId << missing << false << false << true;
        // The item is missing and reads fail too. The failure must win: taking it for "missing"
        // would create a new key over one that may still be there once the keychain answers again.
        QTest::newRow("read fails") << kAgreement << missing << true << false << false;
        QTest::newRow("read fails, identity garbage")
            << kSigning << std::optional<QByteArray>("12345") << true << false << false;
        QTest::newRow("write fails, agreement missing") << kAgreement << missing << false << true << false;
        // Here the unreadable bytes cannot be copied aside, so they must stay where they are:
        // replacing them first would lose the sole copy.
        QTest::newRow("write fails, agreement garbage")
            << kAgreement << std::optional<QByteArray>("12345") << false << true << false;
        QTest::newRow("agreement of 5 bytes")
            << kAgreement << std::optional<QByteArray>("12345") << false << false << true;
        QTest::newRow("agreement of 33 bytes")
            << kAgreement << std::optional<QByteArray>(QByteArray(33, 'a')) << false << false << true;
        QTest::newRow("identity empty")
            << kSigning << std::optional<QByteArray>(QByteArray()) << false << false << true;
        // Twice the length of a seed. It is treated as unreadable, not cut down to its first 32
        // bytes.
        QTest::newRow("identity of 64 bytes")
            << kSigning << std::optional<QByteArray>(QByteArray(64, 's')) << false << false << true;
        QTest::newRow("device id empty")
            << kDeviceId << std::optional<QByteArray>(QByteArray()) << false << false << true;
        // The bytes ff and fe occur nowhere in valid UTF-8, so the id cannot be decoded and a new
        // one is made.
        QTest::newRow("device id not UTF-8")
            << kDeviceId << std::optional<QByteArray>("\xff\xfe-id") << false << false << true;
    }
    void keychainStates()
    {
        QFETCH(QString, account);
        QFETCH(std::optional<QByteArray>, stored);
        QFETCH(bool, failReads);
        QFETCH(bool, failWrites);
        QFETCH(bool, loads);

        MemoryKeychainStore store;
        // The first load has to run on a working store: it creates the three items, and `before`
        // keeps their values for the comparison after the damage.
        LOAD_OK(before, store);
        if (stored)
            store.hold(account, *stored);
        else
            QVERIFY(store.remove(account));
        // Taken after the damage and before the failure switches, so it records exactly what the
        // second load finds. The checks below also call held() while reads are failing, so it has
        // to bypass that switch.
        QHash<QString, std::optional<QByteArray>> held;
        for (const QString &each : { kAgreement, kSigning, kDeviceId })
            held.insert(each, store.held(each));
        store.setFailReads(failReads);
        store.setFailWrites(failWrites);

        // Called directly and not through LOAD_OK, because some rows expect the load to fail.
        const auto after = VismoKeys::load(store);
        QCOMPARE(after.ok(), loads);
        if (!loads) {
            QVERIFY(after.error().contains(MemoryKeychainStore::kFailureText));
            for (const QString &each : { kAgreement, kSigning, kDeviceId })
                QCOMPARE(store.held(each), held.value(each)); // nothing overwritten or created
            QCOMPARE(store.held(account + kUnreadableSuffix), std::nullopt);
            return;
        }
        const VismoKeys &keys = after.value();
        // Each comparison must be true for the items left alone and false for the damaged one.
        // With kSigning damaged, the agreement key and the device id are equal to the earlier ones
        // and the seed is not, so repairing one item must not renew the others.
        QCOMPARE(keys.agreement().raw() == before.agreement().raw(), account != kAgreement);
        QCOMPARE(keys.signing().seed() == before.signing().seed(), account != kSigning);
        QCOMPARE(keys.deviceId() == before.deviceId(), account != kDeviceId);
        QVERIFY(store.held(account) != stored); // the new item was stored
        // Covers both cases with one line: in the "missing" rows `stored` is empty, and so must be
        // the copy, as there was nothing to keep.
        QCOMPARE(store.held(account + kUnreadableSuffix), stored); // the unreadable one kept aside
        // Three items, plus the copy kept aside if there were bytes to keep.
        QCOMPARE(store.size(), stored ? 4 : 3);
    }

    // An unreadable copy kept aside earlier is replaced by the newest one.
    void unreadableCopyIsReplaced()
    {
        MemoryKeychainStore store;
        // Five bytes are no valid agreement key. The load moves them aside and creates all three
        // items; the next hold then overwrites the good key with another unreadable value.
        store.hold(kAgreement, "first");
        QVERIFY(VismoKeys::load(store));
        store.hold(kAgreement, "second");
        QVERIFY(VismoKeys::load(store));
        QCOMPARE(store.held(kAgreement + kUnreadableSuffix), std::optional<QByteArray>("second"));
        // Three items and one copy: repeated damage does not pile up copies.
        QCOMPARE(store.size(), 4);
    }

    void storedIdIsTakenAsIs()
    {
        MemoryKeychainStore store;
        // Not a UUID, with capitals and only 11 characters. A stored id has to be non-empty UTF-8;
        // the format and length of new ids are not demanded of it, so a device keeps the id it is
        // known by.
        store.hold(kDeviceId, "Some-Device");
        LOAD_OK(keys, store);
        QCOMPARE(keys.deviceId(), QStringLiteral("Some-Device"));
    }

    void deviceKeyBodySignsTheRawPublicKey()
    {
        MemoryKeychainStore store;
        LOAD_OK(keys, store);
        const auto body = keys.deviceKeyBody();
        QVERIFY(body);
        QCOMPARE(body->deviceId, keys.deviceId());
        const auto raw = Base64::decode(body->pubkeyB64);
        QVERIFY(raw);
        QCOMPARE(*raw, keys.agreement().publicKey().view().toByteArray());
        const auto signature = Base64::decode(body->signatureB64);
        QVERIFY(signature && signature->size() == 64);
        QVERIFY(keys.signing().publicKey().verify(*raw, *signature));
        // The signature covers the 32 decoded key bytes, not their Base64 text. Whoever checks the
        // body must decode pubkeyB64 first, and signing the text instead would break that.
        QVERIFY(!keys.signing().publicKey().verify(body->pubkeyB64.toLatin1(), *signature));
    }

    // The process's keys: a keychain that fails gives its error and nothing is kept, so the
    // next call asks again; once loaded, every call gives the same instance.
    void sharedRetriesUntilItLoads()
    {
        // Held by shared pointer because the process-wide setting refers to it as well, while the
        // test goes on switching its failures.
        auto store = std::make_shared<MemoryKeychainStore>();
        setKeychainStore(store);
        // The failing phase has to come first: once shared() has succeeded, the instance is kept
        // for the rest of the process and a failing store no longer shows. For the same reason no
        // earlier slot may load the shared keys.
        store->setFailReads(true);
        const auto failed = VismoKeys::shared();
        QVERIFY(!failed);
        QVERIFY(failed.error().contains(MemoryKeychainStore::kFailureText));
        // The failed call left no half-made set of items behind.
        QCOMPARE(store->size(), 0);

        store->setFailReads(false);
        const auto loaded = VismoKeys::shared();
        QVERIFY(loaded);
        QVERIFY(loaded.value());
        // Shows that the instance came from the store set above: its id is the one this store now
        // holds.
        QCOMPARE(store->held(kDeviceId), std::optional<QByteArray>(loaded.value()->deviceId().toUtf8()));

        store->setFailReads(true); // loaded keys are not read again
        const auto again = VismoKeys::shared();
        QVERIFY(again);
        // Compares the held pointers, not the key values: both calls must give the same object.
        QCOMPARE(again.value(), loaded.value());
        // The setting outlives the slot, and the store in it still fails its reads, so it is taken
        // out again.
        setKeychainStore(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestVismoKeys)
#include "tst_vismokeys.moc"
