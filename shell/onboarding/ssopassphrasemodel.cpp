// SPDX-License-Identifier: MIT
#include "shell/onboarding/ssopassphrasemodel.h"

#include "core/async.h"
#include "sharing/accountkey.h"
#include "sharing/backgroundderivation.h"
#include "shell/onboarding/logging.h"
#include "shell/onboarding/loginform.h"

#include <QPointer>

namespace qvn {

namespace {

// Turns the typed secret into an encryption key on a background derivation and hands it to
// AccountKey::bootstrap, which unlocks, creates or replaces the account key. The setters keep
// canSubmit current, submitPass() checks it and starts submit(), and both success and "Not now"
// end in finish(). The setters for busy and error compare first, so QML hears of real changes
// only.
constexpr qsizetype kMinNewPassphrase = 8;

} // namespace

SSOPassphraseModel::SSOPassphraseModel(SSOSessionDTO session, APIClient &api, int rounds,
    std::shared_ptr<KeychainStore> keychain, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_api(api)
    , m_rounds(rounds)
    , m_keychain(std::move(keychain))
{
}

void SSOPassphraseModel::setPass(const QString &pass)
{
    if (pass == m_pass)
        return;
    m_pass = pass;
    emit passChanged();
    // Either field can flip the answer when a key is being created: with "abcdefgh" in both, a
    // ninth character here makes them differ and canSubmit() turns false until the repeat matches
    // again.
    refreshCanSubmit();
}

void SSOPassphraseModel::setPass2(const QString &pass2)
{
    if (pass2 == m_pass2)
        return;
    m_pass2 = pass2;
    emit pass2Changed();
    refreshCanSubmit();
}

bool SSOPassphraseModel::canSubmit() const
{
    if (m_session.hasAccountKey)
        return loginform::perceivedLength(m_pass) >= 1;
    return loginform::perceivedLength(m_pass) >= kMinNewPassphrase && m_pass2 == m_pass;
}

QString SSOPassphraseModel::title() const
{
    return m_session.hasAccountKey ? QStringLiteral("Unlock location sharing")
                                   : QStringLiteral("Protect your location sharing");
}

QString SSOPassphraseModel::explanation() const
{
    // Tested first, so the password text wins whether or not the server holds a key.
    if (passwordMode())
        return QStringLiteral(
            "Enter your VismoQHV password. It unlocks the key that encrypts your location for "
            "friends; it never leaves this phone.");
    if (m_session.hasAccountKey)
        return QStringLiteral("Enter your Vismo passphrase to read your friends' locations on this phone.");
    return QStringLiteral("Choose a Vismo passphrase. It encrypts your location end to end, so not even our "
                          "server can read it. You need it again on a new device.");
}

QString SSOPassphraseModel::placeholder() const
{
    return passwordMode() ? QStringLiteral("Password") : QStringLiteral("Passphrase");
}

QString SSOPassphraseModel::mainButtonText() const
{
    // Creating comes before the replace flag, so that flag cannot change the label when there is
    // no key to replace.
    if (createMode())
        return QStringLiteral("Create");
    return m_replace ? QStringLiteral("Replace my key") : QStringLiteral("Unlock");
}

QString SSOPassphraseModel::replaceToggleText() const
{
    return m_replace ? QStringLiteral("Cancel: keep my old key")
                     : QStringLiteral("Forgot the passphrase? Start over with a new key");
}

void SSOPassphraseModel::toggleReplace()
{
    m_replace = !m_replace;
    // One signal covers the flag and both button texts, which name it as their NOTIFY. canSubmit()
    // does not read the flag, so it needs no refresh.
    emit replaceChanged();
}

void SSOPassphraseModel::submitPass()
{
    // submit() makes neither check itself, so a caller that awaits it directly must. The busy test
    // keeps a second tap from starting a parallel run.
    if (!canSubmit() || m_busy)
        return;
    detach(submit(), "sharing key unlock");
}

void SSOPassphraseModel::notNow()
{
    finish();
}

QCoro::Task<void> SSOPassphraseModel::submit()
{
    setBusy(true);
    setError(QString());
    // The model can be destroyed with its screen while a task is awaited, so each resumption
    // checks this pointer before it touches a member.
    QPointer<SSOPassphraseModel> self(this);
    const bool password = passwordMode();
    // Copied before the first suspension, so edits made to the field during the derivation do not
    // change the secret being tried.
    const QString secret = m_pass;
    const QString userId = m_session.userId;
    const QString username = m_session.username;
    const int rounds = m_rounds;
    std::optional<KeyDerivation::SymmetricKey> encKey;
    // A password is derived together with the username, a separate passphrase with the user id.
    // Swapping the two would give a different key, which could not open the existing record.
    if (password) {
        auto keys = co_await BackgroundDerivation::passwordKeys(username, secret, rounds);
        if (keys)
            encKey = keys.value().encKey;
    } else {
        auto key = co_await BackgroundDerivation::ssoKey(userId, secret, rounds);
        if (key)
            encKey = key.value();
    }
    if (!self)
        co_return;
    if (!encKey) {
        setError(QString::fromLatin1(kCantReach));
        setBusy(false);
        co_return;
    }
    // Without a key on the server the bootstrap creates and uploads the first one.
    const bool replaceFlag = m_session.hasAccountKey ? m_replace : true;
    // The outcome is gathered in locals because the catch blocks may run after the model is gone;
    // members are written only after the check below them.
    QString failure;
    bool ok = false;
    try {
        (void)co_await AccountKey::bootstrap(m_api, userId, *encKey, replaceFlag, m_keychain);
        ok = true;
    } catch (const BootstrapError &) {
        // A BootstrapError is reported as a wrong secret. Other exceptions are logged and shown as
        // a connection failure, so the user is not told to doubt a correct passphrase.
        failure = password ? QStringLiteral("That password does not unlock your key.")
                           : QStringLiteral("That passphrase does not unlock your key.");
    } catch (const std::exception &error) {
        qCInfo(lcOnboarding) << "sharing key not unlocked:" << error.what();
        failure = QString::fromLatin1(kCantReach);
    }
    if (!self)
        co_return;
    if (ok) {
        // The typed secret is dropped on success only; after a failure the fields stay filled,
        // ready for a correction.
        setPass(QString());
        setPass2(QString());
        finish();
    } else {
        setError(failure);
    }
    setBusy(false);
}

void SSOPassphraseModel::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a handler that calls notNow() cannot cause a second done().
    m_finished = true;
    emit done();
}

void SSOPassphraseModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SSOPassphraseModel::setError(const QString &error)
{
    // submit() clears the text first, so the same failure twice in a row still notifies QML again.
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void SSOPassphraseModel::refreshCanSubmit()
{
    // The remembered value starts false, which matches a new model: the empty field has length 0,
    // below both minimums of 1 and 8.
    if (const bool can = canSubmit(); can != m_lastCanSubmit) {
        m_lastCanSubmit = can;
        emit canSubmitChanged();
    }
}

} // namespace qvn

#include "moc_ssopassphrasemodel.cpp"
