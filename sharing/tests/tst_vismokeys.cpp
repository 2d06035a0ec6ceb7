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

const QString kAgreement = QString(VismoKeys::kAgreementAccount);
const QString kSigning = QString(VismoKeys::kSigningAccount);
const QString kDeviceId = QString(VismoKeys::kDeviceIdAccount);

} // namespace

class TestVismoKeys : public QObject
{
    Q_OBJECT
private slots:
    void firstLaunchCreatesThreeItems()
    {
        MemoryKeychainStore store;
        const VismoKeys keys = VismoKeys::load(store);
        QCOMPARE(store.size(), 3);
        for (const QString &account : { kAgreement, kSigning, kDeviceId })
            QCOMPARE(store.accessibility(account), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        QCOMPARE(*store.read(kAgreement), keys.agreement().raw().view().toByteArray());
        QCOMPARE(*store.read(kSigning), keys.signing().seed().view().toByteArray());
        QCOMPARE(*store.read(kDeviceId), keys.deviceId().toUtf8());
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        QVERIFY(uuid.match(keys.deviceId()).hasMatch());
        QCOMPARE(keys.deviceId().size(), VismoKeys::kDeviceIdLength);
    }

    void nextLaunchYieldsTheSameKeys()
    {
        MemoryKeychainStore store;
        const VismoKeys first = VismoKeys::load(store);
        const VismoKeys second = VismoKeys::load(store);
        QVERIFY(first.agreement().raw() == second.agreement().raw());
        QVERIFY(first.signing().seed() == second.signing().seed());
        QCOMPARE(first.deviceId(), second.deviceId());
        QCOMPARE(store.size(), 3);
    }

    // A damaged item is replaced; the other two stay as they were.
    void damagedItemsAreReplaced_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("agreement of 5 bytes") << kAgreement << QByteArray("12345");
        QTest::newRow("agreement of 33 bytes") << kAgreement << QByteArray(33, 'a');
        QTest::newRow("identity empty") << kSigning << QByteArray();
        QTest::newRow("identity of 64 bytes") << kSigning << QByteArray(64, 's');
        QTest::newRow("device id empty") << kDeviceId << QByteArray();
        QTest::newRow("device id not UTF-8") << kDeviceId << QByteArray("\xff\xfe-id");
    }
    void damagedItemsAreReplaced()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, bytes);
        MemoryKeychainStore store;
        const VismoKeys before = VismoKeys::load(store);
        store.write(bytes, account, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        const VismoKeys after = VismoKeys::load(store);

        QCOMPARE(after.agreement().raw() == before.agreement().raw(), account != kAgreement);
        QCOMPARE(after.signing().seed() == before.signing().seed(), account != kSigning);
        QCOMPARE(after.deviceId() == before.deviceId(), account != kDeviceId);
        QVERIFY(*store.read(account) != bytes); // the replacement was stored
        QCOMPARE(store.size(), 3);
    }

    void missingItemIsCreatedOthersKept()
    {
        MemoryKeychainStore store;
        const VismoKeys before = VismoKeys::load(store);
        store.remove(kSigning);
        const VismoKeys after = VismoKeys::load(store);
        QVERIFY(after.agreement().raw() == before.agreement().raw());
        QVERIFY(!(after.signing().seed() == before.signing().seed()));
        QCOMPARE(after.deviceId(), before.deviceId());
    }

    void storedIdIsTakenAsIs()
    {
        MemoryKeychainStore store;
        store.write("Some-Device", kDeviceId, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        QCOMPARE(VismoKeys::load(store).deviceId(), QStringLiteral("Some-Device"));
    }

    void deviceKeyBodySignsTheRawPublicKey()
    {
        MemoryKeychainStore store;
        const VismoKeys keys = VismoKeys::load(store);
        const auto body = keys.deviceKeyBody();
        QVERIFY(body);
        QCOMPARE(body->deviceId, keys.deviceId());
        const auto raw = Base64::decode(body->pubkeyB64);
        QVERIFY(raw);
        QCOMPARE(*raw, keys.agreement().publicKey().view().toByteArray());
        const auto signature = Base64::decode(body->signatureB64);
        QVERIFY(signature && signature->size() == 64);
        QVERIFY(keys.signing().publicKey().verify(*raw, *signature));
        QVERIFY(!keys.signing().publicKey().verify(body->pubkeyB64.toLatin1(), *signature));
    }

    void sharedIsOneInstance()
    {
        const VismoKeys &a = VismoKeys::shared();
        const VismoKeys &b = VismoKeys::shared();
        QCOMPARE(&a, &b);
        QCOMPARE(keychainRead(kDeviceId), std::optional<QByteArray>(a.deviceId().toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestVismoKeys)
#include "tst_vismokeys.moc"
