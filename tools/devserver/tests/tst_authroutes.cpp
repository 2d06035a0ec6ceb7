// SPDX-License-Identifier: MIT
// Sign-in against the dev server over loopback: the demo users' keys derived from the demo
// password, what the server keeps of them, refused keys, the admin's key switch and the sign-in
// mode as APIClient::fetchAuthMode reads it.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devserverthread.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// The admin test hands one and the same derived key to the switch and to the login, so its round
// count need not match the app's, and a low one keeps the derivation short.
constexpr int kTestRounds = 1000;

// Runs in two steps, password to master and master to keys, and returns the sign-in key as Base64
// text. The username goes into the first step, so one shared demo password still gives each demo
// user a different key; the "another user's key" row relies on that.
QString keyFor(const QString &username, const QString &password, int rounds)
{
    const auto master = KeyDerivation::passwordMaster(username, password, rounds);
    return KeyDerivation::Keys::fromMaster(master.value())->authKeyB64;
}

AppConfig authConfigFor(const QUrl &base)
{
    AppConfig config;
    config.baseURL = base;
    return config;
}

/// The key the app derives from the demo password, once per user and run (full round count).
QString demoKey(const QString &username)
{
    static QHash<QString, QString> keys;
    if (!keys.contains(username))
        keys.insert(
            username, keyFor(username, QString::fromLatin1(DevState::kDemoPassword), KeyDerivation::kRounds));
    return keys.value(username);
}

} // namespace

// QtTest runs init and cleanup around each test function and each data row, so a key, mode or
// fault set on the server by one row is gone before the next one starts.
class TestAuthRoutes : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_server.emplace();
        // An in-memory store replaces the platform's keychain before the client is built, so the
        // sign-ins here leave nothing behind on the machine.
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        m_client.emplace(authConfigFor(m_server->baseURL()));
        // The tests post to the /__dev/ routes through this client, so it is the one that gets the
        // admin right.
        m_server->grantAdmin(*m_client);
    }
    void cleanup()
    {
        // The client goes first, while the server it talks to is still running.
        m_client.reset();
        m_server.reset();
    }

    // The seed's hashes are of the keys the app derives from the demo password at the full
    // round count, and the server holds nothing else of them.
    void everyDemoUserSignsInWithTheDerivedKey()
    {
        // The users are copied under the mutex, and the lock ends with the lambda. Holding it
        // through the loop would risk blocking the server thread, which has to answer the logins
        // below.
        const QMap<QString, DevUser> users = [this] {
            QMutexLocker lock(&state().mutex);
            return state().users;
        }();
        QCOMPARE(users.size(), 4);
        QSet<QByteArray> salts;
        for (const DevUser &user : users) {
            // A new client for each user, so that neither the admin right of m_client nor the
            // previous user's session plays a part in the login.
            APIClient client(authConfigFor(m_server->baseURL()));
            QCOMPARE(waitForTask(client.login(user.username, demoKey(user.username), QStringLiteral("cHVi")))
                         .userId,
                user.id);

            // The stored hash is SHA-256 over the 16 salt bytes followed by the raw key bytes, so
            // the Base64 text has to be decoded before the hash can be rebuilt.
            const QByteArray key = QByteArray::fromBase64(demoKey(user.username).toLatin1());
            QCOMPARE(user.authKey.salt.size(), 16);
            QCOMPARE(user.authKey.hash,
                QCryptographicHash::hash(user.authKey.salt + key, QCryptographicHash::Sha256));
            QVERIFY(!user.authKey.hash.contains(key) && !user.authKey.salt.contains(key));
            salts.insert(user.authKey.salt);
        }
        // The set drops duplicates, so it has as many entries as there are users just when no two
        // users share a salt.
        QCOMPARE(salts.size(), users.size());
    }

    // An unknown user and every kind of wrong key get the same answer, which never echoes the key.
    void refusedKeys_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("key");
        const QString grace = demoKey(QStringLiteral("grace"));
        // A well-formed key that opens an account, only not this one.
        QTest::newRow("another user's key") << "ada" << grace;
        // This row has the right length and the wrong bytes; the next is one byte short. Both must
        // end in the same 401, so the answer does not tell a bad length from a bad value.
        QTest::newRow("wrong 32 bytes") << "ada" << QString::fromLatin1(QByteArray(32, 'k').toBase64());
        QTest::newRow("31 bytes") << "ada" << QString::fromLatin1(QByteArray(31, 'k').toBase64());
        QTest::newRow("not Base64") << "ada" << QStringLiteral("!!not base64!!");
        QTest::newRow("empty") << "ada" << QString();
        QTest::newRow("unknown user") << "nobody" << grace;
        QTest::newRow("unknown user, zero key")
            << "nobody" << QString::fromLatin1(QByteArray(32, '\0').toBase64());
    }
    void refusedKeys()
    {
        QFETCH(QString, username);
        QFETCH(QString, key);
        const QByteArray body = QJsonDocument(QJsonObject { { "username", username }, { "auth_key", key } })
                                    .toJson(QJsonDocument::Compact);
        // Sent as a raw request because the test needs the status and body of a refusal, which the
        // typed login call would not hand back as a value.
        const auto answer = waitForTask(m_client->rawRequest(
            "POST", QStringLiteral("/api/auth/login"), body, { { "Content-Type", "application/json" } }));
        QCOMPARE(answer.status, 401);
        // The whole object is compared, so an additional field, such as an echo of the key or the
        // username, fails the test as well.
        QCOMPARE(QJsonDocument::fromJson(answer.body).object(),
            (QJsonObject { { "detail", "Wrong username or password" } }));
    }

    void adminSwitchSetsKeyAndSecretKind()
    {
        const QString key = keyFor(QStringLiteral("ada"), QStringLiteral("new secret"), kTestRounds);
        waitForTask(m_client->sendJSON("POST", QStringLiteral("/__dev/auth-key"),
            QJsonObject { { "username", "ada" }, { "auth_key", key }, { "e2e", "passphrase" } }, false));
        // The demo key no longer opens the account; the new one does.
        const auto refused = waitForTask(m_client->rawRequest("POST", QStringLiteral("/api/auth/login"),
            QJsonDocument(QJsonObject { { "username", "ada" }, { "auth_key", demoKey("ada") } }).toJson(),
            { { "Content-Type", "application/json" } }));
        QCOMPARE(refused.status, 401);
        {
            // The login answer is expected to report has_account_key from the mere presence of an
            // entry, so an empty object is enough. The block ends the lock before the next request
            // needs the server.
            QMutexLocker lock(&state().mutex);
            state().accountKeys.insert(QStringLiteral("u-ada"), QJsonObject {});
        }
        // Uses sendJSON rather than login() to get the answer's raw bytes, which are searched for
        // the key at the end.
        const auto answer = waitForTask(m_client->sendJSON("POST", QStringLiteral("/api/auth/login"),
            LoginBody { QStringLiteral("ada"), key, QStringLiteral("cHVi") }, false));
        const QJsonObject object = QJsonDocument::fromJson(answer).object();
        QCOMPARE(object.value("user_id").toString(), QStringLiteral("u-ada"));
        QCOMPARE(object.value("e2e").toString(), QStringLiteral("passphrase"));
        QCOMPARE(object.value("has_account_key").toBool(), true);
        QVERIFY(!answer.contains(key.toLatin1()));
    }

    // The first two columns set up the server, the other three are what the client must make of
    // it. A portal in front outweighs the configured mode: with "password" set, the portal page
    // still yields "proxy-headers" and portalOnly.
    void fetchAuthMode_data()
    {
        QTest::addColumn<QJsonObject>("mode");
        QTest::addColumn<int>("portal"); // DevFaults::Portal
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("directBaseUrl");
        QTest::addColumn<bool>("portalOnly");
        QTest::newRow("password") << QJsonObject { { "mode", "password" } } << 0 << QStringList { "password" }
                                  << QString() << false;
        QTest::newRow("both") << QJsonObject { { "mode", "both" },
            { "direct_base_url", "http://127.0.0.1:9/" } }
                              << 0 << QStringList { "proxy-headers", "password" } << "http://127.0.0.1:9/"
                              << false;
        // Without a direct_base_url the sources stay the same and the address is simply absent,
        // which the test reads as an empty text.
        QTest::newRow("both, no direct route")
            << QJsonObject { { "mode", "both" } } << 0 << QStringList { "proxy-headers", "password" }
            << QString() << false;
        QTest::newRow("portal page") << QJsonObject { { "mode", "password" } } << int(DevFaults::Portal::page)
                                     << QStringList { "proxy-headers" } << QString() << true;
        QTest::newRow("portal redirect")
            << QJsonObject { { "mode", "both" } } << int(DevFaults::Portal::redirect)
            << QStringList { "proxy-headers" } << QString() << true;
    }
    void fetchAuthMode()
    {
        QFETCH(QJsonObject, mode);
        QFETCH(int, portal);
        QFETCH(QStringList, sources);
        QFETCH(QString, directBaseUrl);
        QFETCH(bool, portalOnly);
        // The mode is posted before the faults are set, so that the portal cannot answer this post
        // in place of the server.
        waitForTask(m_client->sendJSON("POST", QStringLiteral("/__dev/auth-mode"), mode, false));
        DevFaults faults;
        faults.portal = DevFaults::Portal(portal);
        m_server->server().setFaults(faults);
        const AuthModeDTO answer = waitForTask(m_client->fetchAuthMode());
        QCOMPARE(answer.sources, std::optional<QList<QString>>(sources));
        QCOMPARE(answer.directBaseUrl.value_or(QString()), directBaseUrl);
        QCOMPARE(answer.portalOnly, portalOnly);
    }

    void fetchAuthModeFailures()
    {
        waitForTask(m_client->sendJSON(
            "POST", QStringLiteral("/__dev/auth-mode"), QJsonObject { { "mode", "broken" } }, false));
        try {
            waitForTask(m_client->fetchAuthMode());
            // Reached when no exception came; without it a fetch that succeeds would pass
            // unnoticed.
            QFAIL("a broken answer decoded");
        } catch (const QVNAPIError &error) {
            QCOMPARE(error.kind(), QVNAPIError::Kind::decoding);
            // The message names the type that could not be decoded.
            QCOMPARE(error.message(), QStringLiteral("AuthModeDTO"));
        }
        // The mode is still "broken" here, yet the client must now report the HTTP status and not
        // a decoding error.
        DevFaults faults;
        faults.errorStatus = 500;
        m_server->server().setFaults(faults);
        try {
            waitForTask(m_client->fetchAuthMode());
            QFAIL("a server error was taken as a mode");
        } catch (const QVNAPIError &error) {
            QVERIFY(error.isHttp(500));
        }
    }

private:
    // The server thread works on the same object, so hold its mutex while reading or changing it.
    DevState &state() { return m_server->server().state(); }

    // Optional so that init can build a new one each time. It is declared before the client and
    // therefore destroyed after it.
    std::optional<DevServerThread> m_server;
    std::optional<APIClient> m_client;
};

QTEST_GUILESS_MAIN(TestAuthRoutes)
#include "tst_authroutes.moc"
