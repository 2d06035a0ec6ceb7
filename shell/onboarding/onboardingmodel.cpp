// SPDX-License-Identifier: MIT
#include "shell/onboarding/onboardingmodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "platform/feedback/feedback.h"
#include "platform/location/locationmanager.h"
#include "sharing/accountkey.h"
#include "sharing/backgroundderivation.h"
#include "sharing/vismokeys.h"
#include "shell/onboarding/logging.h"
#include "shell/onboarding/loginform.h"
#include "shell/signin/ssologincoordinator.h"

namespace qvn {

namespace {

// Drives the first-run screen through its steps and holds the state the screen binds to. The
// primary button enters through advance(), which starts the password login, applies the opt-ins or
// saves the avatar; a portal session enters through portalSessionDelivered(). Both ways of signing
// in end by fetching the profile, which either marks the user onboarded or leads to the opt-ins.
// Setters emit on a change, and those that affect the button also call refreshDerived(). The model
// can be destroyed while a coroutine waits, so the coroutines hold a QPointer to it and stop once
// that is null.
KeychainResult<QString> sharedDevicePubkey()
{
    const auto keys = VismoKeys::shared();
    if (!keys)
        return KeychainError { keys.error() };
    return keys.value()->devicePubkeyB64();
}

} // namespace

OnboardingModel::OnboardingModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.app && m_services.feedback);
    m_avatar = new AvatarEditorState(this);
    m_avatar->setFilePicker(m_services.filePicker);
    if (!m_services.devicePubkey)
        m_services.devicePubkey = sharedDevicePubkey;
    if (!m_services.keychain)
        m_services.keychain = keychainStore();
    m_portalOpeningPending = m_services.opensPortal;
    // Seeds the last announced values, so the first refreshDerived() emits only for real
    // differences. At the start submitting is impossible, yet the button is enabled because the
    // step is Welcome.
    m_lastCanSubmit = canSubmitLogin();
    m_lastPrimaryEnabled = primaryEnabled();
    m_lastPrimaryLabel = primaryLabel();
}

OnboardingModel::~OnboardingModel() = default;

OnboardingModel::SignInMode OnboardingModel::signInModeFor(const std::optional<AuthModeDTO> &mode)
{
    if (!mode)
        return SignInMode::PasswordOnly;
    const bool portal = mode->hasSource(u"proxy-headers");
    const bool password = mode->hasSource(u"password");
    // A server that names only the portal is portal-only whatever the record's flag says.
    if (mode->portalOnly || (portal && !password))
        return SignInMode::PortalOnly;
    return portal ? SignInMode::Both : SignInMode::PasswordOnly;
}

QString OnboardingModel::progressText() const
{
    return QStringLiteral("Step %1 of 4").arg(stepNumber());
}

// With "anna" kept, setting "Anna!" cleans to "anna" again, so no derived value can change and
// refreshDerived() is skipped.
void OnboardingModel::setUsername(const QString &username)
{
    const QString clean = loginform::sanitizeUsername(username);
    if (clean == m_username) {
        // The field still shows what was typed: tell it the kept value again.
        if (clean != username)
            emit usernameChanged();
        return;
    }
    m_username = clean;
    emit usernameChanged();
    refreshDerived();
}

void OnboardingModel::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
    refreshDerived();
}

bool OnboardingModel::canSubmitLogin() const
{
    return loginform::canSubmitLogin(m_username, m_password);
}

bool OnboardingModel::primaryEnabled() const
{
    // Credentials matter only at the Username step. Busy also stays on while the replace question
    // is open, which keeps the button off until it is answered.
    return !m_busy && (m_step != Step::Username || canSubmitLogin());
}

QString OnboardingModel::primaryLabel() const
{
    // Checked before the step, because the login runs while the step is still Username, whose own
    // label is "Continue".
    if (m_signingIn)
        return QStringLiteral("Signing in\u2026");
    switch (m_step) {
    case Step::Welcome:
        return signInMode() == SignInMode::PortalOnly ? QStringLiteral("Sign in with your QHV account")
                                                      : QStringLiteral("Get started");
    case Step::Username:
    case Step::OptIns:
        return QStringLiteral("Continue");
    case Step::Avatar:
        break;
    }
    return QStringLiteral("Done");
}

void OnboardingModel::setShareWithFriends(bool share)
{
    if (share == m_shareWithFriends)
        return;
    m_shareWithFriends = share;
    emit shareWithFriendsChanged();
}

void OnboardingModel::setNotifications(bool on)
{
    if (on == m_notifications)
        return;
    m_notifications = on;
    emit notificationsChanged();
}

void OnboardingModel::appear()
{
    detach(fetchAuthMode(), "sign-in mode");
}

QCoro::Task<void> OnboardingModel::fetchAuthMode()
{
    QPointer<OnboardingModel> self(this);
    std::optional<AuthModeDTO> mode;
    try {
        mode = co_await m_services.app->api().fetchAuthMode();
    } catch (const std::exception &error) {
        // The mode stays empty after a failure, so setAuthMode() below also turns a mode known
        // from an earlier fetch back to unknown.
        qCInfo(lcOnboarding) << "sign-in mode unknown:" << error.what();
    }
    if (!self)
        co_return;
    setAuthMode(mode);
    // The pending flag is used up only when the sheet really opens, so a failed fetch or a
    // password-only answer leaves it for a later appear().
    if (m_portalOpeningPending && signInMode() != SignInMode::PasswordOnly
        && !m_services.app->api().token()) {
        m_portalOpeningPending = false;
        openPortal();
    }
}

void OnboardingModel::advance()
{
    setError(QString());
    switch (m_step) {
    // Portal-only sign-in stays at Welcome behind the sheet; the step moves on once the session
    // has been handled.
    case Step::Welcome:
        // A user who signed in earlier but never finished goes straight to the choices.
        if (m_services.app->api().token())
            setStep(Step::OptIns);
        else if (signInMode() == SignInMode::PortalOnly)
            setShowSSO(true);
        else
            setStep(Step::Username);
        break;
    case Step::Username:
        // No check is needed here: login() returns at once when the form is incomplete or the
        // model is busy.
        detach(login(), "password sign-in");
        break;
    case Step::OptIns:
        applyOptIns();
        break;
    case Step::Avatar:
        detach(saveAvatar(), "avatar save");
        break;
    }
}

void OnboardingModel::goBack()
{
    setError(QString());
    if (m_step == Step::Username)
        setStep(Step::Welcome);
}

void OnboardingModel::submitPassword()
{
    // Unlike advance(), which acts on whatever step is current, the return key must do nothing
    // outside the Username step.
    if (m_step != Step::Username)
        return;
    setError(QString());
    detach(login(), "password sign-in");
}

void OnboardingModel::openPortal()
{
    setError(QString());
    setShowSSO(true);
}

void OnboardingModel::closePortal()
{
    setShowSSO(false);
}

QVariantMap OnboardingModel::ssoSession() const
{
    if (!m_ssoSession)
        return {};
    return { { QStringLiteral("userId"), m_ssoSession->userId },
        { QStringLiteral("username"), m_ssoSession->username },
        { QStringLiteral("hasAccountKey"), m_ssoSession->hasAccountKey },
        { QStringLiteral("e2e"), m_ssoSession->e2e } };
}

void OnboardingModel::portalSessionDelivered(SSOLoginCoordinator *coordinator)
{
    if (!coordinator)
        return;
    // When there is no session to take, the sheet stays open; on success handlePortalSession()
    // closes it.
    auto session = coordinator->takeSession();
    if (!session)
        return;
    detach(handlePortalSession(std::move(*session)), "portal sign-in");
}

void OnboardingModel::portalFailed(const QString &detail)
{
    setShowSSO(false);
    m_services.feedback->notify(NotificationType::Error);
    // The page's own words when it gave some; the generic text for the decoder's default.
    const bool ownText = !detail.isEmpty() && detail != QLatin1String("Sign-in failed");
    setError(ownText ? detail : QString::fromLatin1(kPortalIncomplete));
}

// The session is taken by value because the task is detached: the coroutine frame must own it
// across the awaits.
QCoro::Task<void> OnboardingModel::handlePortalSession(SSOSessionDTO session)
{
    setShowSSO(false);
    QPointer<OnboardingModel> self(this);
    // Adoption must finish before finishSignIn() runs, since that asks the same client for the
    // profile and relies on the session's token being in place.
    if (m_services.adoptPortalSession) {
        co_await m_services.adoptPortalSession(session, m_authMode);
        if (!self)
            co_return;
    } else {
        m_services.app->api().setToken(session.token);
    }
    m_services.feedback->notify(NotificationType::Success);
    // Setting m_ssoSession parks the sign-in until unlockDone() resumes it. An account without a
    // key stops here whatever e2e says; one with a key stops only for "passphrase" or "password"
    // and otherwise goes straight to the profile.
    if (session.e2e == u"passphrase" || session.e2e == u"password" || !session.hasAccountKey) {
        session.token.clear(); // the unlock sheet needs no token; the client holds it
        m_ssoSession = session;
        Q_EMIT ssoSessionChanged();
        co_return;
    }
    co_await finishSignIn();
}

void OnboardingModel::unlockDone()
{
    // The stored session is the one-time guard: it is reset before the profile fetch starts, so a
    // second call finds none and returns.
    if (!m_ssoSession)
        return;
    m_ssoSession.reset();
    Q_EMIT ssoSessionChanged();
    detach(finishSignIn(), "profile after portal sign-in");
}

QCoro::Task<void> OnboardingModel::finishSignIn()
{
    QPointer<OnboardingModel> self(this);
    std::optional<MeDTO> me;
    try {
        me = co_await m_services.app->api().me();
    } catch (const std::exception &error) {
        qCInfo(lcOnboarding) << "profile not fetched after portal sign-in:" << error.what();
    }
    if (!self)
        co_return;
    if (me)
        m_services.app->setMe(*me);
    // A failed fetch and an unset flag both count as not onboarded, so the user sees the opt-ins
    // instead of an error. Nothing may follow markOnboarded() here without checking self again.
    if (me && me->onboarded.value_or(false))
        markOnboarded();
    else
        setStep(Step::OptIns);
}

QCoro::Task<void> OnboardingModel::login()
{
    if (!canSubmitLogin() || m_busy)
        co_return;
    setBusy(true, true);
    QPointer<OnboardingModel> self(this);
    // Copies, because the fields can still be edited during the awaits, while the derivation and
    // the login request must use the same user name.
    const QString username = m_username;
    const QString password = m_password;
    const int rounds = m_services.rounds;
    auto keys = co_await BackgroundDerivation::passwordKeys(username, password, rounds);
    if (!self)
        co_return;
    if (!keys) {
        failSignIn(QString::fromLatin1(kCantReach));
        co_return;
    }
    // Without this device's key the sign-in would publish none; a key made over an item the
    // keychain could not read would cut the device off, so the sign-in stops here.
    const auto device = m_services.devicePubkey();
    if (!device) {
        failSignIn(device.error());
        co_return;
    }

    APIClient &api = m_services.app->api();
    std::optional<RegisterResponse> answer;
    QString failure;
    try {
        // Only the derived authKeyB64 goes into this request, not the password; encKey is kept for
        // the sharing key below.
        answer = co_await api.login(username, keys.value().authKeyB64, device.value());
    } catch (const QVNAPIError &error) {
        // Only HTTP 401 is reported as wrong credentials. Other API errors show their own text,
        // and any other exception counts as an unreachable server.
        failure = error.isHttp(401) ? QString::fromLatin1(kWrongPassword) : error.userText();
    } catch (const std::exception &) {
        failure = QString::fromLatin1(kCantReach);
    }
    if (!self)
        co_return;
    if (!answer) {
        failSignIn(failure);
        co_return;
    }
    // Emptied as soon as the server accepts the login, so the model no longer holds the password
    // while the replace question waits.
    setPassword(QString());

    // The sharing key: created when there is none, opened when this password wraps it, and
    // never replaced without the user's word.
    bool wrongSecret = false;
    // The false argument withholds permission to replace. A BootstrapError leads to the question,
    // while any other failure is only logged and the sign-in still completes.
    try {
        (void)co_await AccountKey::bootstrap(
            api, answer->userId, keys.value().encKey, false, m_services.keychain);
    } catch (const BootstrapError &) {
        wrongSecret = true;
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "sharing key not set up at sign-in:" << error.what();
    }
    if (!self)
        co_return;
    if (wrongSecret) {
        // This coroutine ends here, so what a replacement needs moves into members. Busy stays on
        // without the signing-in label until answerReplaceQuestion() takes over.
        m_pendingUserId = answer->userId;
        m_pendingEncKey = keys.value().encKey;
        setBusy(true, false);
        setAskingReplaceKey(true);
        co_return;
    }
    co_await finishPasswordSignIn();
}

void OnboardingModel::replaceKey()
{
    detach(answerReplaceQuestion(true), "sharing key replacement");
}

void OnboardingModel::keepOldKey()
{
    detach(answerReplaceQuestion(false), "profile after sign-in");
}

QCoro::Task<void> OnboardingModel::answerReplaceQuestion(bool replace)
{
    // A second answer finds the question closed and returns, so one question leads to at most one
    // replacement.
    if (!m_askingReplaceKey || !m_pendingEncKey)
        co_return;
    setAskingReplaceKey(false);
    // The id and key are copied into the coroutine frame before the member is reset, so they
    // remain valid across the await while the model no longer holds the key.
    const QString userId = m_pendingUserId;
    const KeyDerivation::SymmetricKey encKey = *m_pendingEncKey;
    m_pendingEncKey.reset();
    QPointer<OnboardingModel> self(this);
    if (replace) {
        try {
            (void)co_await AccountKey::bootstrap(
                m_services.app->api(), userId, encKey, true, m_services.keychain);
        } catch (const std::exception &error) {
            qCWarning(lcOnboarding) << "sharing key not replaced:" << error.what();
        }
        if (!self)
            co_return;
    } else {
        qCInfo(lcOnboarding) << "sharing key kept; this device has none until it is unlocked";
    }
    co_await finishPasswordSignIn();
}

QCoro::Task<void> OnboardingModel::finishPasswordSignIn()
{
    // Drops the signing-in label but keeps the button off. After a replace question this state is
    // already set and nothing is emitted.
    setBusy(true, false);
    QPointer<OnboardingModel> self(this);
    std::optional<MeDTO> me;
    try {
        me = co_await m_services.app->api().me();
    } catch (const std::exception &error) {
        qCInfo(lcOnboarding) << "profile not fetched after sign-in:" << error.what();
    }
    if (!self)
        co_return;
    if (me)
        m_services.app->setMe(*me);
    m_services.feedback->notify(NotificationType::Success);
    if (me && me->onboarded.value_or(false)) {
        // The root view may take the screen, and this model with it, on the flag.
        markOnboarded();
        if (!self)
            co_return;
    } else {
        setStep(Step::OptIns);
    }
    // Released only after the step has moved, so the button comes back already labelled and acting
    // for the opt-ins.
    setBusy(false, false);
}

void OnboardingModel::applyOptIns()
{
    // Both choices are applied even when they did not change: the sharing service acts on every
    // assignment.
    m_services.app->vismo().setSharingEnabled(m_shareWithFriends);
    m_services.app->settings().setNotificationsEnabled(m_notifications);
    if (m_notifications && m_services.requestNotificationPermission)
        m_services.requestNotificationPermission();
    // Asked whatever the two choices are, but only while the status is undetermined; a null or
    // destroyed manager skips it.
    if (m_services.location
        && m_services.location->authorizationStatus() == AuthorizationStatus::NotDetermined)
        m_services.location->requestWhenInUseAuthorization();
    setStep(Step::Avatar);
}

QCoro::Task<void> OnboardingModel::saveAvatar()
{
    if (m_busy)
        co_return;
    setBusy(true, false);
    QPointer<OnboardingModel> self(this);
    APIClient &api = m_services.app->api();
    // Declared outside the try because the code after it needs both: the record still patches the
    // local profile when the update returns none.
    std::optional<AvatarDTO> record;
    std::optional<MeDTO> answer;
    QString failure;
    bool failed = false;
    try {
        // The avatar is committed first, then one update carries it together with the onboarded
        // flag. If commit() throws, that update is never sent.
        record = co_await m_avatar->commit(api, m_services.photos);
        if (!self)
            co_return;
        MePatch patch;
        patch.avatar = record;
        patch.onboarded = true;
        answer = co_await api.updateMe(patch);
    } catch (const std::exception &error) {
        failed = true;
        failure = userText(error);
    }
    if (!self)
        co_return;
    if (failed) {
        m_services.feedback->notify(NotificationType::Error);
        m_avatarFailureText
            = QStringLiteral("Couldn't save your avatar (%1). You can skip and set it later.").arg(failure);
        emit avatarFailureTextChanged();
    } else {
        // The server's answer wins; without one, a copy of the known profile is patched and set.
        // With neither, the profile stays as it was.
        if (answer) {
            m_services.app->setMe(*answer);
        } else if (m_services.app->me()) {
            MeDTO patched = *m_services.app->me();
            if (record)
                patched.avatar = record;
            // The editor knows the photo after its upload or deletion.
            const QString photo = m_avatar->existingPhotoUrl();
            patched.photoUrl = photo.isEmpty() ? std::nullopt : std::optional(photo);
            m_services.app->setMe(patched);
        }
        m_services.feedback->notify(NotificationType::Success);
    }
    // Reached after success and failure alike, so a failed upload cannot keep the user in
    // onboarding. The flag may take this model away, hence the check before busy is released.
    markOnboarded();
    if (!self)
        co_return;
    setBusy(false, false);
}

void OnboardingModel::markOnboarded()
{
    // The settings flag is written first, because the app's flag may make the root view drop this
    // model. Callers must not touch members afterwards without a check.
    m_services.app->settings().setOnboarded(true);
    m_services.app->setOnboarded(true);
}

void OnboardingModel::failSignIn(const QString &text)
{
    // The step and both fields are left alone, so the user can correct the input and try again
    // once busy ends.
    m_services.feedback->notify(NotificationType::Error);
    setError(text);
    setBusy(false, false);
}

void OnboardingModel::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged();
    // The button depends on the step: going from Welcome to Username with empty fields disables it
    // and turns "Get started" into "Continue".
    refreshDerived();
}

void OnboardingModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void OnboardingModel::setBusy(bool busy, bool signingIn)
{
    const bool busyChanged_ = busy != m_busy;
    const bool signingInChanged_ = signingIn != m_signingIn;
    // Both members are written before either signal, so a handler of busyChanged() already reads
    // the matching signingIn.
    m_busy = busy;
    m_signingIn = signingIn;
    if (busyChanged_)
        emit busyChanged();
    if (signingInChanged_)
        emit signingInChanged();
    refreshDerived();
}

void OnboardingModel::setShowSSO(bool show)
{
    if (show == m_showSSO)
        return;
    m_showSSO = show;
    emit showSSOChanged();
}

void OnboardingModel::setAskingReplaceKey(bool asking)
{
    if (asking == m_askingReplaceKey)
        return;
    m_askingReplaceKey = asking;
    emit askingReplaceKeyChanged();
}

void OnboardingModel::setAuthMode(const std::optional<AuthModeDTO> &mode)
{
    // Read before the assignment, since signInMode() is computed from m_authMode. A new record
    // that gives the same mode emits nothing.
    const SignInMode before = signInMode();
    m_authMode = mode;
    if (signInMode() != before)
        emit signInModeChanged();
    // Needed because the Welcome label differs when the server is portal-only.
    refreshDerived();
}

// Each value is stored before its signal goes out, so a handler that calls a setter and lands here
// again does not announce the same change twice.
void OnboardingModel::refreshDerived()
{
    if (const bool can = canSubmitLogin(); can != m_lastCanSubmit) {
        m_lastCanSubmit = can;
        emit canSubmitLoginChanged();
    }
    if (const bool enabled = primaryEnabled(); enabled != m_lastPrimaryEnabled) {
        m_lastPrimaryEnabled = enabled;
        emit primaryEnabledChanged();
    }
    if (QString label = primaryLabel(); label != m_lastPrimaryLabel) {
        m_lastPrimaryLabel = std::move(label);
        emit primaryLabelChanged();
    }
}

} // namespace qvn

#include "moc_onboardingmodel.cpp"
