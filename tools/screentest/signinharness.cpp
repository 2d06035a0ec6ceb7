// SPDX-License-Identifier: MIT
#include "tools/screentest/signinharness.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/accountkey.h"
#include "sharing/crypto/keyderivation.h"
#include "tools/devserver/devfaults.h"
#include "tools/devserver/devserver.h"
#include "tools/screentest/samplephoto.h"
#include "tools/screentest/screentestenv.h"

#include <QJsonDocument>

namespace qvn::testing {

// Lets sign-in screen tests arrange the app and the dev server from QML. Calls go through m_env to
// the app's own model, settings and client, or to the server's DevState, whose fields are read and
// written under its mutex because the server also works on them. Faults are set as one whole
// record, so setAvatarFails, setAuthMode and failRequests replace each other's fault and the last
// call wins.
SignInHarness::SignInHarness(ScreenTestEnv &env, QObject *parent)
    : QObject(parent)
    , m_env(env)
{
}

// The fault answers one request only, and an unchanged value returns early. To make a second
// update fail, a test must therefore switch this off and on again; setting true twice arms it
// once. The first request under /api/me uses the fault up, whichever request that is.
void SignInHarness::setAvatarFails(bool fails)
{
    if (fails == m_avatarFails)
        return;
    m_avatarFails = fails;
    failRequests(QStringLiteral("/api/me"), fails ? 500 : 0, QString(), 1);
    emit avatarFailsChanged();
}

void SignInHarness::noteNotificationRequest()
{
    ++m_notificationRequests;
    emit notificationRequestsChanged();
}

// Read from the settings on each call. The property has no notify signal, so a QML binding to it
// does not update by itself when the setting changes.
bool SignInHarness::notificationsEnabled() const
{
    return m_env.settings().notificationsEnabled();
}

void SignInHarness::setNotificationsEnabled(bool enabled)
{
    m_env.settings().setNotificationsEnabled(enabled);
}

void SignInHarness::setPassword(const QString &username, const QString &password)
{
    // Derived before the lock is taken, so the server is not kept waiting by the key rounds. The
    // rounds must equal those of the models under test, or the same password gives another key and
    // sign-in fails.
    const auto master = KeyDerivation::passwordMaster(username, password, kRounds);
    const auto keys = KeyDerivation::Keys::fromMaster(master.value());
    const QByteArray key = QByteArray::fromBase64(keys->authKeyB64.toLatin1());
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    // An unknown username changes nothing.
    if (const auto id = state.userIdByName(username))
        state.users[*id].authKey = dev::DevAuthKey::fromKey(key);
}

void SignInHarness::setAuthMode(const QString &mode)
{
    // Modes other than "portal" send this empty record, which also clears a fault that
    // failRequests armed earlier.
    dev::DevFaults faults;
    if (mode == u"portal") {
        faults.portal = dev::DevFaults::Portal::page;
        faults.pathPrefix = QStringLiteral("/api/auth/mode");
    }
    m_env.server().server().setFaults(faults);
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    // "portal" ends up as password mode here, as does an unknown name; only the fault above sets
    // the portal apart.
    state.authMode = mode == u"both" ? dev::DevAuthMode::both
        : mode == u"broken"          ? dev::DevAuthMode::broken
                                     : dev::DevAuthMode::password;
}

void SignInHarness::signOut()
{
    m_env.app().signOut(false);
}

bool SignInHarness::hasToken() const
{
    return m_env.api().token().has_value();
}

void SignInHarness::giveToken(const QString &userId)
{
    m_env.api().setToken(m_env.server().server().state().issueToken(userId));
}

bool SignInHarness::isOnboarded() const
{
    return m_env.app().isOnboarded();
}

void SignInHarness::loadMe()
{
    m_env.app().setMe(waitForTask(m_env.api().me()));
}

QString SignInHarness::meUsername() const
{
    const auto &me = m_env.app().me();
    return me ? me->username : QString();
}

QVariant SignInHarness::settingValue(const QString &key) const
{
    return m_env.settings().value(key);
}

void SignInHarness::setUpKeyElsewhere(const QString &userId, const QString &passphrase)
{
    // A second client with its own token and an in-memory keychain stands for the other device, so
    // the app's token and keychain stay as they were and the app can learn of the key only through
    // the server.
    APIClient other(m_env.api().config());
    other.setToken(m_env.server().server().state().issueToken(userId));
    auto elsewhere = std::make_shared<MemoryKeychainStore>();
    auto encKey = KeyDerivation::ssoKeys(userId, passphrase, kRounds).value();
    (void)waitForTask(AccountKey::bootstrap(other, userId, std::move(encKey), false, elsewhere));
}

QString SignInHarness::serverKeyBlob(const QString &userId) const
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    // Without this check a missing record would print as JSON text instead of the empty string
    // that callers test for.
    if (!state.accountKeys.contains(userId))
        return {};
    return QString::fromUtf8(QJsonDocument(state.accountKeys.value(userId)).toJson(QJsonDocument::Compact));
}

void SignInHarness::dropServerKey(const QString &userId)
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    state.accountKeys.remove(userId);
}

QVariantMap SignInHarness::serverProfile(const QString &userId) const
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    // value() gives an unknown user an empty profile and adds nothing, whereas the operator[] in
    // the two setters below creates a record for one.
    return state.users.value(userId).profile.toVariantMap();
}

void SignInHarness::setServerOnboarded(const QString &userId, bool onboarded)
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    state.users[userId].profile.insert(QStringLiteral("onboarded"), onboarded);
}

void SignInHarness::removeServerProfileField(const QString &userId, const QString &key)
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    state.users[userId].profile.remove(key);
}

void SignInHarness::failRequests(const QString &pathPrefix, int status, const QString &body, int count)
{
    dev::DevFaults faults;
    // With status 0 the other arguments are ignored and the untouched record clears every fault,
    // the portal page of setAuthMode included.
    if (status != 0) {
        faults.errorStatus = status;
        faults.errorBody = body.toUtf8();
        faults.pathPrefix = pathPrefix;
        faults.count = count;
    }
    m_env.server().server().setFaults(faults);
}

int SignInHarness::requestCount(const QString &path) const
{
    // Looks up the exact path, unlike the prefixes of failRequests and hold; a path not requested
    // yet counts 0.
    return m_env.server().server().requestCountsByPath().value(path);
}

QString SignInHarness::portalSession(const QString &userId, const QString &e2e, bool hasAccountKey) const
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    // The token is really issued by the server. The two key fields are passed on unchecked, so a
    // test can describe a session that differs from the server's key records.
    const QJsonObject session { { QStringLiteral("token"), state.issueToken(userId) },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("username"), state.users.value(userId).username },
        { QStringLiteral("has_account_key"), hasAccountKey }, { QStringLiteral("e2e"), e2e } };
    return QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
}

void SignInHarness::hold(const QString &pathPrefix)
{
    m_env.server().server().holdAnswers(pathPrefix);
}

int SignInHarness::heldCount() const
{
    return m_env.server().server().heldCount();
}

void SignInHarness::releaseHeld()
{
    // Holding stops first: an answer that came between the two calls in the other order would be
    // held after the release and stay there.
    m_env.server().server().stopHolding();
    m_env.server().server().releaseHeld();
}

void SignInHarness::queuePhoto()
{
    // Numbered from photo-1.jpg, so a new photo never overwrites one picked before. If writing
    // fails nothing is queued, and the chooser answers as cancelled.
    const QString path = m_photos.filePath(QStringLiteral("photo-%1.jpg").arg(++m_photoCount));
    if (writeSamplePhoto(path))
        m_picker.enqueue(FilePick::picked(path));
}

} // namespace qvn::testing

#include "moc_signinharness.cpp"
