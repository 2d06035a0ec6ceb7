// SPDX-License-Identifier: MIT
// The account key against the development server over loopback: creation and upload, a second
// device unwrapping the same key, wrong passwords, foreign blobs, upload conflicts and server
// failures, and what the keychain holds afterwards.
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/accountkey.h"
#include "sharing/crypto/base64.h"
#include "sharing/crypto/keywrap.h"
#include "sharing/cryptofailure.h"
#include "sharing/keychainfailure.h"
#include "sharing/vismokeys.h"
#include "tools/devserver/devserverthread.h"

#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace qvn;

namespace {

// A low number of rounds keeps the tests quick, since nearly every one derives at least one key.
constexpr int kTestRounds = 1000;
const QString kUser = QStringLiteral("u-ada");

// The name and rounds are fixed, so the result depends on the password alone. Two calls with "pw"
// give the same wrapping key, which is how the tests play two devices of one user.
KeyDerivation::SymmetricKey encKeyFor(const QString &password)
{
    const auto master = KeyDerivation::passwordMaster(QStringLiteral("ada"), password, kTestRounds);
    return KeyDerivation::Keys::fromMaster(master.value())->encKey;
}

// The outcome of one bootstrap run to completion on this thread.
struct Outcome
{
    // After runBootstrap exactly one of the two is set: the key if bootstrap returned, the error
    // if it threw.
    std::optional<X25519PrivateKey> key;
    std::exception_ptr error;

    // Rethrows the stored exception to find out its type. The result is null when there was no
    // error and also when the error has another type, so a test can rule a type out as well as ask
    // for it.
    template <typename E> [[nodiscard]] const E *errorAs() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const E &e) {
            // The caller gets a pointer to a copy that outlives the handler. There is one slot per
            // type and thread, so a later call for the same type replaces what an earlier pointer
            // shows.
            static thread_local std::optional<E> kept;
            kept.emplace(e);
            return &*kept;
        } catch (...) {
        }
        return nullptr;
    }
};

Outcome runBootstrap(APIClient &api, const QString &userId, const KeyDerivation::SymmetricKey &encKey,
    bool replace, std::shared_ptr<KeychainStore> store)
{
    Outcome outcome;
    // The coroutine refers to the locals of this function through the lambda's captures. That
    // holds only because waitFor below does not return before the coroutine has finished; it must
    // not be started and left running.
    auto run = [&]() -> QCoro::Task<> {
        try {
            outcome.key.emplace(co_await AccountKey::bootstrap(api, userId, encKey, replace, store));
        } catch (...) {
            // Exceptions are kept rather than let through, so a test can check the error together
            // with the state of the server and the keychain.
            outcome.error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    return outcome;
}

QString publicB64(const X25519PrivateKey &key)
{
    return Base64::encode(key.publicKey().view());
}

} // namespace

class TestAccountKey : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<dev::DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;

    // Returns the state without locking it. The server runs on its own thread, so callers hold
    // state().mutex while they read or write a field.
    dev::DevState &state() { return m_server->server().state(); }

    // Returns a copy, so the result stays valid after the lock is released. It is nullopt when the
    // server has no key for kUser.
    std::optional<QJsonObject> serverKey()
    {
        QMutexLocker lock(&state().mutex);
        const auto it = state().accountKeys.constFind(kUser);
        return it == state().accountKeys.cend() ? std::nullopt : std::optional<QJsonObject>(*it);
    }

    // The server's published key, or an empty text when it has none.
    QString serverPublicKey()
    {
        const auto key = serverKey();
        return key ? key->value("pubkey_b64").toString() : QString();
    }

    // Writes straight into the server's state, past the upload endpoint and its conflict check.
    // The public key and the blob are separate arguments so that a test can plant a pair that does
    // not match.
    void putServerKey(const QString &pubkeyB64, const KeyBlob &blob)
    {
        QMutexLocker lock(&state().mutex);
        state().accountKeys.insert(kUser,
            QJsonObject {
                { QStringLiteral("pubkey_b64"), pubkeyB64 }, { QStringLiteral("key_blob"), blob.toJson() } });
    }

private slots:
    // Qt Test runs this before each test and each data row, so every row starts with a fresh
    // server without keys, faults or earlier requests.
    void init()
    {
        m_server = std::make_unique<dev::DevServerThread>();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        // Issuing a token changes the server's state, hence the lock. The token signs the client
        // in as kUser, the same id the tests pass to bootstrap.
        QMutexLocker lock(&state().mutex);
        m_api->setToken(state().issueToken(kUser));
    }
    void cleanup()
    {
        // The client goes first, so it never outlives the server it talks to.
        m_api.reset();
        m_server.reset();
    }

    void firstDeviceCreatesAndUploads()
    {
        auto keychain = std::make_shared<MemoryKeychainStore>();
        // Requests are counted as a difference, so only those made by this bootstrap are compared.
        const int before = m_server->server().requestCount();
        const Outcome outcome = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, keychain);
        QVERIFY(outcome.key);
        QCOMPARE(m_server->server().requestCount() - before, 2); // one GET (404), one PUT

        const auto stored = serverKey();
        QVERIFY(stored);
        QCOMPARE(stored->value("pubkey_b64").toString(), publicB64(*outcome.key));
        const auto blob = KeyBlob::fromJson(stored->value("key_blob").toObject());
        QVERIFY(blob);
        QCOMPARE(blob->v, std::optional<int>(1));
        QCOMPARE(blob->alg, std::optional<QString>("AES-256-GCM"));
        QCOMPARE(Base64::decode(blob->nonceB64)->size(), 12);
        // AES-GCM appends a 16-byte tag to the 32 bytes of the private key, which makes 48. The 12
        // bytes above are its usual nonce size.
        QCOMPARE(Base64::decode(blob->ctB64)->size(), 48);

        // The keychain holds the raw private key under the user's item, on this device only.
        QCOMPARE(keychain->size(), 1);
        QCOMPARE(*keychain->held("qvn.vismo.account.u-ada"), outcome.key->raw().view().toByteArray());
        QCOMPARE(keychain->accessibility("qvn.vismo.account.u-ada"),
            KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        // The comparison above looks at raw bytes; this one shows that the reader used at a later
        // start turns them back into the same key.
        QVERIFY(AccountKey::loadFromKeychain(kUser, *keychain).value()->raw() == outcome.key->raw());
    }

    void secondDeviceUnwrapsTheSameKey_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace false") << false;
        // replace matters only when the server's blob does not open. Here it opens, so the flag
        // must not lead to a new key or an upload.
        QTest::newRow("replace true plays no part") << true;
    }
    void secondDeviceUnwrapsTheSameKey()
    {
        QFETCH(bool, replace);
        const Outcome first
            = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, std::make_shared<MemoryKeychainStore>());
        QVERIFY(first.key);
        auto secondKeychain = std::make_shared<MemoryKeychainStore>();
        // The old item differs in both content and accessibility, so the checks below show that
        // saving replaces both and does not leave the weaker accessibility in place.
        secondKeychain->hold("qvn.vismo.account.u-ada", "stale", KeychainAccessibility::AfterFirstUnlock);
        const int before = m_server->server().requestCount();
        const Outcome second = runBootstrap(*m_api, kUser, encKeyFor("pw"), replace, secondKeychain);
        QVERIFY(second.key);
        QCOMPARE(m_server->server().requestCount() - before, 1); // GET only, no PUT
        QVERIFY(second.key->raw() == first.key->raw());
        QCOMPARE(*secondKeychain->held("qvn.vismo.account.u-ada"), first.key->raw().view().toByteArray());
        QCOMPARE(secondKeychain->accessibility("qvn.vismo.account.u-ada"),
            KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    }

    void wrongPasswordFails()
    {
        const Outcome first
            = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, std::make_shared<MemoryKeychainStore>());
        QVERIFY(first.key);
        auto keychain = std::make_shared<MemoryKeychainStore>();
        const int before = m_server->server().requestCount();
        // The password differs only in case, which is enough to derive another wrapping key.
        // Without replace the run must stop after the fetch and leave both the keychain and the
        // server's key as they were.
        const Outcome wrong = runBootstrap(*m_api, kUser, encKeyFor("Pw"), false, keychain);
        QVERIFY(!wrong.key);
        QVERIFY(wrong.errorAs<BootstrapError>());
        QCOMPARE(m_server->server().requestCount() - before, 1); // no PUT
        QCOMPARE(keychain->size(), 0);
        QCOMPARE(serverKey()->value("pubkey_b64").toString(), publicB64(*first.key));
    }

    // With replace set, a blob that does not open is given up: a new key is generated, wrapped
    // under the new password and uploaded over the old one. The first key is then gone from the
    // server.
    void wrongPasswordWithReplaceMakesANewKey()
    {
        const Outcome first
            = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, std::make_shared<MemoryKeychainStore>());
        auto keychain = std::make_shared<MemoryKeychainStore>();
        const Outcome replaced = runBootstrap(*m_api, kUser, encKeyFor("new pw"), true, keychain);
        QVERIFY(replaced.key);
        QVERIFY(!(replaced.key->raw() == first.key->raw()));
        // The server took the upload only because it said "replace": true.
        QCOMPARE(serverKey()->value("pubkey_b64").toString(), publicB64(*replaced.key));
        QCOMPARE(*keychain->held("qvn.vismo.account.u-ada"), replaced.key->raw().view().toByteArray());
        // The old password no longer opens it.
        QVERIFY(runBootstrap(*m_api, kUser, encKeyFor("pw"), false, keychain).errorAs<BootstrapError>());
    }

    // Blobs that must not be used even where AES-GCM would open them.
    void foreignBlobIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("wrapped for another user id") << 0;
        QTest::newRow("published key is someone else's") << 1;
        QTest::newRow("published key is not Base64") << 2;
        QTest::newRow("unknown algorithm") << 3;
    }
    void foreignBlobIsRefused()
    {
        QFETCH(int, kind);
        const auto encKey = encKeyFor("pw");
        const auto key = X25519PrivateKey::generate().value();
        const auto other = X25519PrivateKey::generate().value();
        // For kind 0 the key and the wrapping key are both right, so the user id given to wrap is
        // the only reason for the refusal.
        KeyBlob blob = KeyWrap::wrap(key, encKey, kind == 0 ? QStringLiteral("u-grace") : kUser).value();
        QString published = publicB64(key);
        // The blob itself still opens here; only a comparison of the opened key's public half with
        // the published one can reveal the mismatch.
        if (kind == 1)
            published = publicB64(other);
        if (kind == 2)
            published = QStringLiteral("not base64");
        // Changed after wrapping, so the ciphertext is intact and the label alone must cause the
        // refusal.
        if (kind == 3)
            blob.alg = QStringLiteral("AES-128-GCM");
        putServerKey(published, blob);

        auto keychain = std::make_shared<MemoryKeychainStore>();
        const Outcome refused = runBootstrap(*m_api, kUser, encKey, false, keychain);
        QVERIFY(!refused.key);
        QVERIFY(refused.errorAs<BootstrapError>());
        QCOMPARE(keychain->size(), 0);
    }

    void uploadConflictAdoptsTheOtherDevicesKey()
    {
        const auto encKey = encKeyFor("pw");
        const auto winner = X25519PrivateKey::generate().value();
        {
            QMutexLocker lock(&state().mutex);
            // The racing key is not visible to the first fetch. Bootstrap therefore creates its
            // own key, gets 409 for the upload, and finds the winner's key on the second fetch.
            state().accountKeyRace.insert(kUser,
                QJsonObject { { QStringLiteral("pubkey_b64"), publicB64(winner) },
                    { QStringLiteral("key_blob"), KeyWrap::wrap(winner, encKey, kUser).value().toJson() } });
        }
        auto keychain = std::make_shared<MemoryKeychainStore>();
        const int before = m_server->server().requestCount();
        const Outcome outcome = runBootstrap(*m_api, kUser, encKey, false, keychain);
        QVERIFY(outcome.key);
        QCOMPARE(m_server->server().requestCount() - before, 3); // GET, PUT (409), GET
        // The key generated before the conflict is dropped. Keeping it would leave this device
        // with a key that the server does not publish.
        QVERIFY(outcome.key->raw() == winner.raw());
        QCOMPARE(*keychain->held("qvn.vismo.account.u-ada"), winner.raw().view().toByteArray());
    }

    void uploadConflictWithoutKeyThrows409()
    {
        {
            QMutexLocker lock(&state().mutex);
            // The upload is refused although no other device has stored a key, so the fetch after
            // the conflict finds nothing to adopt.
            state().accountKeyUploadStatus = 409;
        }
        auto keychain = std::make_shared<MemoryKeychainStore>();
        const Outcome outcome = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, keychain);
        QVERIFY(!outcome.key);
        const auto *error = outcome.errorAs<QVNAPIError>();
        QVERIFY(error);
        QVERIFY(error->isHttp(409));
        // The body identifies the error as the upload's own answer, not one from the fetch that
        // followed it.
        QVERIFY(error->body().contains("injected upload failure"));
        QCOMPARE(keychain->size(), 0);
    }

    void uploadConflictWithUnopenableKeyThrowsUnwrapError()
    {
        const auto winner = X25519PrivateKey::generate().value();
        {
            QMutexLocker lock(&state().mutex);
            state().accountKeyRace.insert(kUser,
                QJsonObject { { QStringLiteral("pubkey_b64"), publicB64(winner) },
                    { QStringLiteral("key_blob"),
                        KeyWrap::wrap(winner, encKeyFor("other"), kUser).value().toJson() } });
        }
        auto keychain = std::make_shared<MemoryKeychainStore>();
        const Outcome outcome = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, keychain);
        QVERIFY(!outcome.key);
        // The same unopenable blob gives a BootstrapError when the first fetch finds it, as in
        // wrongPasswordFails. After a conflict the crypto error itself reaches the caller, here
        // aead because the winner was wrapped under another password.
        QVERIFY(!outcome.errorAs<BootstrapError>());
        const auto *error = outcome.errorAs<CryptoFailure>();
        QVERIFY(error);
        QCOMPARE(error->error(), CryptoError::aead);
        QCOMPARE(keychain->size(), 0);
    }

    void serverFailuresReachTheCaller_data()
    {
        QTest::addColumn<bool>("onUpload");
        QTest::newRow("fetch answers 500") << false;
        QTest::newRow("upload answers 500") << true;
    }
    void serverFailuresReachTheCaller()
    {
        QFETCH(bool, onUpload);
        if (onUpload) {
            QMutexLocker lock(&state().mutex);
            // Affects only the upload, so the fetch before it still answers normally that there is
            // no key.
            state().accountKeyUploadStatus = 500;
        } else {
            dev::DevFaults faults;
            faults.errorStatus = 500;
            // One failure is enough: the first request under this path is the fetch, and bootstrap
            // must not go on after it.
            faults.count = 1;
            faults.pathPrefix = QStringLiteral("/api/keys/account");
            m_server->server().setFaults(faults);
        }
        auto keychain = std::make_shared<MemoryKeychainStore>();
        keychain->hold("qvn.vismo.account.u-ada", "previous");
        // replace is set on purpose. A failed fetch does not say whether a key exists, so even
        // then it must not be taken as leave to upload a new one.
        const Outcome outcome = runBootstrap(*m_api, kUser, encKeyFor("pw"), true, keychain);
        QVERIFY(!outcome.key);
        const auto *error = outcome.errorAs<QVNAPIError>();
        QVERIFY(error);
        QVERIFY(error->isHttp(500));
        QCOMPARE(*keychain->held("qvn.vismo.account.u-ada"), QByteArray("previous")); // untouched
        QVERIFY(!serverKey());
    }

    // After the device keys are loaded and the account key is bootstrapped, the keychain holds
    // exactly the four items, each with its accessibility, and nothing else.
    void keychainHoldsTheKeysAndNothingElse()
    {
        auto keychain = std::make_shared<MemoryKeychainStore>();
        // Loading from an empty keychain creates and stores the two device keys and the device id;
        // bootstrap then adds the account key as the fourth item.
        const VismoKeys device = VismoKeys::load(*keychain).value();
        const Outcome outcome = runBootstrap(*m_api, kUser, encKeyFor("pw"), false, keychain);
        QVERIFY(outcome.key);
        QCOMPARE(keychain->size(), 4);
        const QStringList accounts { "qvn.vismo.x25519", "qvn.identity.ed25519", "qvn.device.id",
            "qvn.vismo.account.u-ada" };
        for (const QString &account : accounts)
            QCOMPARE(keychain->accessibility(account), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        QCOMPARE(keychain->held("qvn.vismo.x25519")->size(), 32);
        QCOMPARE(keychain->held("qvn.identity.ed25519")->size(), 32);
        QCOMPARE(*keychain->held("qvn.device.id"), device.deviceId().toUtf8());
        QCOMPARE(keychain->held("qvn.vismo.account.u-ada")->size(), 32);
    }

    void loadFromKeychainRefusesDamagedItem()
    {
        MemoryKeychainStore keychain;
        // The result has two layers: the outer one says whether the keychain could be read, the
        // inner one whether it held a usable key. A missing item is a successful read without a
        // key.
        const auto missing = AccountKey::loadFromKeychain(kUser, keychain);
        QVERIFY(missing && !missing.value());
        keychain.hold("qvn.vismo.account.u-ada", "12345");
        // Five bytes cannot be a 32-byte key. The caller sees the same result as for a missing
        // item, and only a failing keychain below gives an error.
        const auto damaged = AccountKey::loadFromKeychain(kUser, keychain);
        QVERIFY(damaged && !damaged.value());
        QCOMPARE(*keychain.held("qvn.vismo.account.u-ada"), QByteArray("12345")); // left alone
        keychain.setFailReads(true);
        const auto failed = AccountKey::loadFromKeychain(kUser, keychain);
        QVERIFY(!failed);
        QVERIFY(failed.error().contains(MemoryKeychainStore::kFailureText));
    }

    // The keychain item as bootstrap finds it, with the server holding no key or one that opens.
    // A new key is made only where the item is missing or does not decode (it is kept aside
    // first); a keychain that fails is reported and nothing is overwritten.
    void keychainStates_data()
    {
        QTest::addColumn<bool>("serverHasKey");
        QTest::addColumn<int>("stored"); // 0 nothing, 1 a key, 2 garbage
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("missing") << false << 0 << false << false << true;
        // The stored key is uploaded as it is, so a device keeps its key when the server has lost
        // it.
        QTest::newRow("a key stored, the server has none") << false << 1 << false << false << true;
        QTest::newRow("garbage stored") << false << 2 << false << false << true;
        QTest::newRow("read fails") << false << 1 << true << false << false;
        QTest::newRow("write fails") << false << 0 << false << true << false;
        QTest::newRow("write fails, garbage stored") << false << 2 << false << true << false;
        QTest::newRow("server key, garbage stored") << true << 2 << false << false << true;
        QTest::newRow("server key, read fails") << true << 2 << true << false << false;
        QTest::newRow("server key, write fails") << true << 1 << false << true << false;
    }
    void keychainStates()
    {
        QFETCH(bool, serverHasKey);
        QFETCH(int, stored);
        QFETCH(bool, failReads);
        QFETCH(bool, failWrites);
        QFETCH(bool, succeeds);
        const QString account = QStringLiteral("qvn.vismo.account.u-ada");
        // Where bootstrap keeps an item it cannot decode before it writes a key in its place.
        const QString aside = account + kUnreadableSuffix;
        const auto encKey = encKeyFor("pw");

        std::optional<X25519PrivateKey> onServer;
        if (serverHasKey) {
            onServer = X25519PrivateKey::generate().value();
            putServerKey(publicB64(*onServer), KeyWrap::wrap(*onServer, encKey, kUser).value());
        }
        // Made for every row but placed in the keychain only where stored is 1; garbage rows get a
        // text that is no key.
        const auto kept = X25519PrivateKey::generate().value();
        auto keychain = std::make_shared<MemoryKeychainStore>();
        if (stored == 1)
            keychain->hold(account, kept.raw().view().toByteArray());
        if (stored == 2)
            keychain->hold(account, "garbage");
        // Holds nullopt when nothing was stored, so the comparison after a failure also shows that
        // no item was added.
        const auto before = keychain->held(account);
        keychain->setFailReads(failReads);
        keychain->setFailWrites(failWrites);

        const Outcome outcome = runBootstrap(*m_api, kUser, encKey, false, keychain);
        if (!succeeds) {
            QVERIFY(!outcome.key);
            const auto *failure = outcome.errorAs<KeychainFailure>();
            QVERIFY(failure);
            QVERIFY2(
                failure->text().contains(MemoryKeychainStore::kFailureText), qPrintable(failure->text()));
            QCOMPARE(keychain->held(account), before); // nothing overwritten
            QCOMPARE(keychain->held(aside), std::nullopt);
            if (serverHasKey) {
                QCOMPARE(serverPublicKey(), publicB64(*onServer));
            } else if (failReads) {
                // A keychain that cannot be read may still hold this device's key, so uploading a
                // new one could put a different key in its place.
                QVERIFY(!serverKey()); // nothing uploaded
            } else {
                // The uploaded key is not lost: the next run with a working keychain gets it.
                const QString uploaded = serverPublicKey();
                // The upload came before the failed save, so the server already has the key. The
                // retry fetches and unwraps it instead of making another, which is why the public
                // keys match.
                keychain->setFailWrites(false);
                const Outcome retried = runBootstrap(*m_api, kUser, encKey, false, keychain);
                QVERIFY(retried.key);
                QCOMPARE(publicB64(*retried.key), uploaded);
            }
            return;
        }
        QVERIFY(outcome.key);
        QCOMPARE(*keychain->held(account), outcome.key->raw().view().toByteArray());
        QCOMPARE(serverPublicKey(), publicB64(*outcome.key));
        if (serverHasKey)
            QVERIFY(outcome.key->raw() == onServer->raw());
        if (stored == 1)
            QVERIFY(outcome.key->raw() == kept.raw()); // the device's key went up, not a new one
        // Only garbage is copied aside. A key that decodes is used as it is or replaced by the
        // server's, and leaves no second item.
        QCOMPARE(keychain->held(aside), stored == 2 ? std::optional<QByteArray>("garbage") : std::nullopt);
    }

    // The device-key endpoints keep what a device publishes and list it for other users.
    void deviceKeysArePublishedAndListed()
    {
        MemoryKeychainStore keychain;
        const VismoKeys device = VismoKeys::load(keychain).value();
        // As in runBootstrap, the lambda and its captures stay alive because waitFor blocks until
        // the coroutine is done.
        auto run = [&]() -> QCoro::Task<QList<DeviceKeyDTO>> {
            co_await m_api->putDeviceKey(*device.deviceKeyBody());
            co_await m_api->putDeviceKey(*device.deviceKeyBody()); // the same device again: no duplicate
            QList<DeviceKeyDTO> keys = co_await m_api->deviceKeys(kUser);
            co_return keys;
        };
        const QList<DeviceKeyDTO> listed = QCoro::waitFor(run());
        // The device was published twice under one device id; the second upload must update the
        // entry, not add one.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().deviceId, device.deviceId());
        QCOMPARE(listed.first().pubkeyB64, Base64::encode(device.agreement().publicKey().view()));
    }
};

QTEST_GUILESS_MAIN(TestAccountKey)
#include "tst_accountkey.moc"
