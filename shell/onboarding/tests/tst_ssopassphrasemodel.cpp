// SPDX-License-Identifier: MIT
// The sharing-key unlock screen's model: its texts per session, the entry rules, and its
// submissions against the real account-key bootstrap on the dev server (create, unlock, wrong
// secret, replace), with "Not now" during a submission ending the screen once.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/accountkey.h"
#include "shell/onboarding/ssopassphrasemodel.h"
#include "tools/devserver/devserverthread.h"

#include <QtTest>

using namespace qvn;

namespace {

// The models and the wrapKey helper of the bootstrap test share this count. A key derived with
// another number of rounds differs, so even the right passphrase would then fail to unwrap the
// stored record.
constexpr int kPassphraseRounds = 1000;

// Only the kind of secret and the presence of a key vary. The user id is fixed because the server
// token, the keychain lookups and the server's key table in these tests all use "u-grace".
SSOSessionDTO sessionFor(const QString &e2e, bool hasAccountKey)
{
    SSOSessionDTO session;
    session.token = QStringLiteral("t");
    session.userId = QStringLiteral("u-grace");
    session.username = QStringLiteral("grace");
    session.e2e = e2e;
    session.hasAccountKey = hasAccountKey;
    return session;
}

} // namespace

// Each test, and each row of a data-driven one, starts with a new dev server, an empty keychain
// and a new client, because Qt Test runs init() and cleanup() around every row. A key created in
// one row is therefore never seen by the next. The slots ending in _data only supply rows to the
// slot of the same name.
class TestSSOPassphraseModel : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The server must exist first: the client's base URL and its token are both taken from it
        // below.
        m_server.emplace();
        m_keychain = std::make_shared<MemoryKeychainStore>();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        // The token is issued in this server's own state for the session's user id; the session
        // itself carries only the text "t".
        m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-grace")));
    }
    void cleanup()
    {
        // The client goes before the server it points to. The keychain can stay, since init()
        // replaces it.
        m_api.reset();
        m_server.reset();
    }

    void texts_data()
    {
        QTest::addColumn<QString>("e2e");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("explanationStart");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("button");
        // The replace toggle is expected only for a passphrase with an existing key: not for a
        // password, and not while the first key is being created.
        QTest::addColumn<bool>("toggle");
        QTest::newRow("password, key") << "password" << true << "Unlock location sharing"
                                       << "Enter your VismoQHV password."
                                       << "Password" << false << "Unlock" << false;
        QTest::newRow("password, no key") << "password" << false << "Protect your location sharing"
                                          << "Enter your VismoQHV password."
                                          << "Password" << true << "Create" << false;
        QTest::newRow("passphrase, key") << "passphrase" << true << "Unlock location sharing"
                                         << "Enter your Vismo passphrase"
                                         << "Passphrase" << false << "Unlock" << true;
        QTest::newRow("passphrase, no key") << "passphrase" << false << "Protect your location sharing"
                                            << "Choose a Vismo passphrase."
                                            << "Passphrase" << true << "Create" << false;
        QTest::newRow("unknown kind is passphrase") << "sso" << true << "Unlock location sharing"
                                                    << "Enter your Vismo passphrase"
                                                    << "Passphrase" << false << "Unlock" << true;
    }
    void texts()
    {
        QFETCH(QString, e2e);
        QFETCH(bool, hasKey);
        QFETCH(QString, title);
        QFETCH(QString, explanationStart);
        QFETCH(QString, placeholder);
        QFETCH(bool, repeat);
        QFETCH(QString, button);
        QFETCH(bool, toggle);
        SSOPassphraseModel model(sessionFor(e2e, hasKey), *m_api, kPassphraseRounds, m_keychain);
        QCOMPARE(model.title(), title);
        // Only the opening words are compared, so the rest of the explanation can change without
        // touching the table.
        QVERIFY(model.explanation().startsWith(explanationStart));
        QCOMPARE(model.placeholder(), placeholder);
        QCOMPARE(model.showsRepeat(), repeat);
        QCOMPARE(model.mainButtonText(), button);
        QCOMPARE(model.showsReplaceToggle(), toggle);
        // Toggling must change the button and the toggle's own text but leave the title alone, and
        // a second toggle must bring back "Unlock".
        if (toggle) {
            QCOMPARE(model.replaceToggleText(),
                QStringLiteral("Forgot the passphrase? Start over with a new key"));
            model.toggleReplace();
            QCOMPARE(model.mainButtonText(), QStringLiteral("Replace my key"));
            QCOMPARE(model.replaceToggleText(), QStringLiteral("Cancel: keep my old key"));
            QCOMPARE(model.title(), title);
            model.toggleReplace();
            QCOMPARE(model.mainButtonText(), QStringLiteral("Unlock"));
        }
    }

    void canSubmit_data()
    {
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("pass2");
        QTest::addColumn<bool>("can");
        // The length rule belongs to creation only: one character is enough to unlock, and the
        // empty repeat does not count against it.
        QTest::newRow("unlock, one character") << true << "x"
                                               << "" << true;
        QTest::newRow("unlock, empty") << true << ""
                                       << "" << false;
        QTest::newRow("create, 7 characters") << false << "1234567"
                                              << "1234567" << false;
        QTest::newRow("create, 8 characters") << false << "12345678"
                                              << "12345678" << true;
        // Both entries have the required 8 characters and differ only in the last one, so nothing
        // but the comparison can refuse them.
        QTest::newRow("create, mismatch") << false << "12345678"
                                          << "12345679" << false;
        // Characters as seen: "e" + combining acute counts once.
        QTest::newRow("create, 7 seen of 8 code units")
            << false << QString::fromUtf8("123456e\u0301") << QString::fromUtf8("123456e\u0301") << false;
    }
    void canSubmit()
    {
        QFETCH(bool, hasKey);
        QFETCH(QString, pass);
        QFETCH(QString, pass2);
        QFETCH(bool, can);
        SSOPassphraseModel model(sessionFor("passphrase", hasKey), *m_api, kPassphraseRounds, m_keychain);
        QSignalSpy changed(&model, &SSOPassphraseModel::canSubmitChanged);
        model.setPass(pass);
        model.setPass2(pass2);
        QCOMPARE(model.canSubmit(), can);
        // The model starts out not submittable, so a valid row changes the state exactly once: on
        // setPass when unlocking ("x"), on setPass2 when creating, since "12345678" does not yet
        // match the empty repeat. Rows that stay invalid must not notify at all.
        QCOMPARE(changed.count(), can ? 1 : 0);
    }

    // Create, then unlock on another device, a wrong passphrase, then replace.
    void againstTheRealBootstrap()
    {
        {
            SSOPassphraseModel create(sessionFor("passphrase", false), *m_api, kPassphraseRounds, m_keychain);
            QSignalSpy done(&create, &SSOPassphraseModel::done);
            create.setPass("correct horse");
            create.setPass2("correct horse");
            waitForTask(create.submit());
            QCOMPARE(done.count(), 1);
            // Success wipes both entries, while the failed unlock further down must keep what was
            // typed.
            QCOMPARE(create.pass(), QString());
            QCOMPARE(create.pass2(), QString());
            QVERIFY(!create.busy());
        }
        const auto created = AccountKey::loadFromKeychain("u-grace", *m_keychain).value();
        // The load can succeed without finding a key, so the pointer is checked before the public
        // keys are compared below.
        QVERIFY(created);

        // An empty keychain plays the second device: with no local copy, the key can only come
        // from the server's record.
        auto otherDevice = std::make_shared<MemoryKeychainStore>();
        {
            SSOPassphraseModel unlock(sessionFor("passphrase", true), *m_api, kPassphraseRounds, otherDevice);
            QSignalSpy done(&unlock, &SSOPassphraseModel::done);
            unlock.setPass("wrong horse");
            waitForTask(unlock.submit());
            QCOMPARE(done.count(), 0);
            QCOMPARE(unlock.error(), QStringLiteral("That passphrase does not unlock your key."));
            QCOMPARE(unlock.pass(), QStringLiteral("wrong horse"));
            // The same model is used again, which shows that a failed attempt leaves it usable and
            // that the next success clears the error.
            unlock.setPass("correct horse");
            waitForTask(unlock.submit());
            QCOMPARE(done.count(), 1);
            QCOMPARE(unlock.error(), QString());
        }
        const auto unlocked = AccountKey::loadFromKeychain("u-grace", *otherDevice).value();
        // Equal public keys prove that unlocking recovered the created key and did not make a new
        // one.
        QCOMPARE(unlocked->publicKey().view(), created->publicKey().view());

        SSOPassphraseModel replace(sessionFor("passphrase", true), *m_api, kPassphraseRounds, otherDevice);
        QSignalSpy done(&replace, &SSOPassphraseModel::done);
        // The toggle turns this unlock into a replacement. No repeat is entered, and the
        // submission must still go through.
        replace.toggleReplace();
        replace.setPass("new horse");
        waitForTask(replace.submit());
        QCOMPARE(done.count(), 1);
        // The server's key is now wrapped under the new passphrase (this device's copy of the
        // key is what was uploaded again, so what was sealed to it stays readable).
        const QJsonObject stored = [this] {
            auto &state = m_server->server().state();
            // The state is read under its mutex, and the record is returned by value. The lock
            // ends with the lambda, so it is not held during the key derivations below.
            QMutexLocker lock(&state.mutex);
            return state.accountKeys.value(QStringLiteral("u-grace"));
        }();
        const auto record = decodeJson<AccountKeyDTO>(stored);
        const auto wrapKey = [](const char *passphrase) {
            return KeyDerivation::ssoKeys(
                QStringLiteral("u-grace"), QString::fromLatin1(passphrase), kPassphraseRounds)
                .value();
        };
        QVERIFY(AccountKey::unwrapMatching(record, wrapKey("new horse"), "u-grace").ok());
        // Both checks are needed: the first shows that the new passphrase opens the record, this
        // one that the old passphrase no longer does.
        QVERIFY(!AccountKey::unwrapMatching(record, wrapKey("correct horse"), "u-grace").ok());
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("e2e");
        // This column also selects the failure: 1000 leaves only the wrong secret, 0 is handed to
        // the model to make the derivation fail, and -1 is a marker for a server that is down.
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password")
            << "password" << kPassphraseRounds << "That password does not unlock your key.";
        QTest::newRow("derivation fails") << "passphrase" << 0 << SSOPassphraseModel::kCantReach;
        QTest::newRow("server down") << "passphrase" << -1 << SSOPassphraseModel::kCantReach;
    }
    void failureTexts()
    {
        QFETCH(QString, e2e);
        QFETCH(int, rounds);
        QFETCH(QString, text);
        // A key on the server under a secret nobody types here.
        {
            // Creation always uses the valid round count, so every row starts from a key that
            // really exists on the server.
            SSOPassphraseModel create(sessionFor(e2e, false), *m_api, kPassphraseRounds, m_keychain);
            create.setPass("someone else's");
            create.setPass2("someone else's");
            waitForTask(create.submit());
        }
        // The fault is switched on only now, because the creation above needs a working server.
        if (rounds < 0)
            m_server->server().setFaults(dev::DevFaults::unavailable());
        // The marker never reaches the model: -1 becomes 1000, so the outage is the only cause of
        // failure, while 0 is passed on unchanged.
        SSOPassphraseModel model(
            sessionFor(e2e, true), *m_api, rounds < 0 ? kPassphraseRounds : rounds, m_keychain);
        QSignalSpy done(&model, &SSOPassphraseModel::done);
        model.setPass("guess");
        waitForTask(model.submit());
        QCOMPARE(model.error(), text);
        QCOMPARE(done.count(), 0);
        QVERIFY(!model.busy());
    }

    void notNowDuringSubmissionEndsOnce()
    {
        SSOPassphraseModel model(sessionFor("passphrase", false), *m_api, kPassphraseRounds, m_keychain);
        QSignalSpy done(&model, &SSOPassphraseModel::done);
        model.setPass("correct horse");
        model.setPass2("correct horse");
        auto running = model.submit();
        // Nothing has run the event loop since submit(), so the model must be busy by the time
        // that call returns.
        QVERIFY(model.busy());
        model.notNow();
        // "Not now" ends the screen at once, without waiting for the submission still under way.
        QCOMPARE(done.count(), 1);
        // The task is run to its end while the model still exists. Its completion must clear the
        // busy state without emitting done a second time.
        waitForTask(std::move(running));
        QCOMPARE(done.count(), 1);
        QVERIFY(!model.busy());
    }

private:
    // Declared before the client so that it is destroyed after it, as in cleanup(). The optional
    // lets init() build a new server for each run.
    std::optional<dev::DevServerThread> m_server;
    std::shared_ptr<MemoryKeychainStore> m_keychain;
    std::unique_ptr<APIClient> m_api;
};

// The tests need an event loop for their tasks but no GUI, so they run without a display.
QTEST_GUILESS_MAIN(TestSSOPassphraseModel)
#include "tst_ssopassphrasemodel.moc"
