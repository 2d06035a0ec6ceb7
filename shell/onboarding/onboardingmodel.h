// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/authrecords.h"
#include "core/types/profilerecords.h"
#include "platform/keychain/keychainresult.h"
#include "platform/keychain/keychainstore.h"
#include "profile/avatareditorstate.h"
#include "sharing/crypto/keyderivation.h"
#include "shell/signin/ssologincoordinator.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class AppModel;
class Feedback;
class LocationManager;
class PhotoStoreControl;
class FilePicker;

/// The first-run screen's model: welcome, sign-in, two opt-ins and the avatar, ending with the
/// user marked onboarded (`AppModel::isOnboarded`). Main thread only; state lasts as long as the
/// screen (a new model starts again at the welcome step). Every property notifies only on a
/// real change.
///
/// The password sign-in derives the keys with BackgroundDerivation (off the main thread) at the
/// round count given in `Services` (KeyDerivation::kRounds in the program), takes this device's
/// identity key, signs in, then sets up the sharing key with AccountKey::bootstrap without
/// permission to replace: when the server's key does not open with this password the model asks
/// ("Replace your sharing key?") and replaces it only on "Replace my key". A keychain that
/// cannot give the device key stops the sign-in before the login request, with its text.
class OnboardingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by OnboardingScreens")
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(int stepNumber READ stepNumber NOTIFY stepChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stepChanged)
    Q_PROPERTY(SignInMode signInMode READ signInMode NOTIFY signInModeChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
    Q_PROPERTY(bool canSubmitLogin READ canSubmitLogin NOTIFY canSubmitLoginChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY primaryEnabledChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY primaryLabelChanged)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY stepChanged)
    Q_PROPERTY(bool showsPortalButton READ showsPortalButton NOTIFY signInModeChanged)
    Q_PROPERTY(bool showSSO READ showSSO NOTIFY showSSOChanged)
    Q_PROPERTY(bool askingReplaceKey READ askingReplaceKey NOTIFY askingReplaceKeyChanged)
    /// The portal session whose sharing key the unlock sheet asks for ("userId", "username",
    /// "hasAccountKey", "e2e"; never the token); empty while that sheet is closed.
    Q_PROPERTY(QVariantMap ssoSession READ ssoSession NOTIFY ssoSessionChanged)
    Q_PROPERTY(
        bool shareWithFriends READ shareWithFriends WRITE setShareWithFriends NOTIFY shareWithFriendsChanged)
    Q_PROPERTY(bool notifications READ notifications WRITE setNotifications NOTIFY notificationsChanged)
    Q_PROPERTY(QString avatarFailureText READ avatarFailureText NOTIFY avatarFailureTextChanged)
    /// The avatar step's editor, built empty; "Done" commits it.
    Q_PROPERTY(qvn::AvatarEditorState *avatar READ avatar CONSTANT)

public:
    enum class Step { Welcome = 0, Username = 1, OptIns = 2, Avatar = 3 };
    Q_ENUM(Step)
    /// Which ways in the server offers (from `AuthModeDTO::sources`): the portal alone when it
    /// names "proxy-headers" without "password" (or the portal answered instead of the API),
    /// both when it names both, else the password alone (also while the mode is unknown).
    enum class SignInMode { PasswordOnly, Both, PortalOnly };
    Q_ENUM(SignInMode)

    static constexpr const char *kWrongPassword = "Wrong username or password.";
    static constexpr const char *kCantReach = "Can't reach the server. Check your connection and try again.";
    static constexpr const char *kPortalIncomplete = "QHV sign-in did not complete. Try again.";

    /// What the model works with; `app` and `feedback` must outlive it.
    struct Services
    {
        AppModel *app = nullptr;
        Feedback *feedback = nullptr;
        /// Asks for notification permission through the shell's notification layer; not awaited.
        std::function<void()> requestNotificationPermission;
        /// The location permission is asked only while this manager's status is undetermined.
        QPointer<LocationManager> location;
        /// PBKDF2 rounds of the key derivation: KeyDerivation::kRounds in the program.
        int rounds = KeyDerivation::kRounds;
        /// This device's identity public key for the sign-in, or the keychain's failure.
        /// Default: VismoKeys::shared().
        std::function<KeychainResult<QString>()> devicePubkey;
        /// Where the sharing key's copy lives; default: the installed store.
        std::shared_ptr<KeychainStore> keychain;
        /// Reset after "Done" uploads or deletes the own photo; null: none to reset.
        PhotoStoreControl *photos = nullptr;
        /// The avatar's "Add photo" chooser; null: the button does nothing.
        FilePicker *filePicker = nullptr;
        /// Makes a portal session the app's (token, cookies, direct route of the mode, probe);
        /// none: the token alone is taken (tests without a portal).
        std::function<QCoro::Task<void>(SSOSessionDTO, std::optional<AuthModeDTO>)> adoptPortalSession;
        /// The portal's sign-in sheet opens by itself once the first sign-in mode that offers
        /// the portal arrives (the program's --portal-sign-in, for demos against the dev portal).
        bool opensPortal = false;
    };

    explicit OnboardingModel(Services services, QObject *parent = nullptr);
    ~OnboardingModel() override;

    [[nodiscard]] static SignInMode signInModeFor(const std::optional<AuthModeDTO> &mode);

    [[nodiscard]] Step step() const { return m_step; }
    [[nodiscard]] int stepNumber() const { return int(m_step) + 1; }
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] SignInMode signInMode() const { return signInModeFor(m_authMode); }
    [[nodiscard]] const QString &username() const { return m_username; }
    /// Passes the text through loginform::sanitizeUsername.
    void setUsername(const QString &username);
    [[nodiscard]] const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool signingIn() const { return m_signingIn; }
    [[nodiscard]] bool canSubmitLogin() const;
    [[nodiscard]] bool primaryEnabled() const;
    /// "Signing in…" while signing in, else the step's label.
    [[nodiscard]] QString primaryLabel() const;
    [[nodiscard]] bool showsBack() const { return m_step == Step::Username; }
    [[nodiscard]] bool showsPortalButton() const { return signInMode() == SignInMode::Both; }
    [[nodiscard]] bool showSSO() const { return m_showSSO; }
    [[nodiscard]] bool askingReplaceKey() const { return m_askingReplaceKey; }
    [[nodiscard]] QVariantMap ssoSession() const;
    [[nodiscard]] bool shareWithFriends() const { return m_shareWithFriends; }
    void setShareWithFriends(bool share);
    [[nodiscard]] bool notifications() const { return m_notifications; }
    void setNotifications(bool on);
    /// Set once when saving the avatar failed (the onboarding ends anyway); the shell shows it.
    [[nodiscard]] const QString &avatarFailureText() const { return m_avatarFailureText; }
    [[nodiscard]] AvatarEditorState *avatar() const { return m_avatar; }

    /// Fetches the sign-in mode (each time the screen appears); a failure leaves it unknown.
    Q_INVOKABLE void appear();
    /// The primary button.
    Q_INVOKABLE void advance();
    Q_INVOKABLE void goBack();
    /// The password field's return key: clears the message and signs in.
    Q_INVOKABLE void submitPassword();
    /// The welcome page's portal button.
    Q_INVOKABLE void openPortal();
    Q_INVOKABLE void closePortal();
    /// The answers to the replace question.
    Q_INVOKABLE void replaceKey();
    Q_INVOKABLE void keepOldKey();
    /// The portal sheet's outcomes: a session delivered to `coordinator`, or the page's failure
    /// text. Both close the sheet.
    Q_INVOKABLE void portalSessionDelivered(qvn::SSOLoginCoordinator *coordinator);
    Q_INVOKABLE void portalFailed(const QString &detail);
    /// The unlock sheet ended (unlocked, replaced or "Not now"): it closes and the profile is
    /// fetched. Once per session.
    Q_INVOKABLE void unlockDone();

    QCoro::Task<void> fetchAuthMode();
    QCoro::Task<void> login();
    /// The replace question's answer: replace the server's key (its failures are logged and
    /// the sign-in goes on) or keep it; then the profile. Nothing while no question is open.
    QCoro::Task<void> answerReplaceQuestion(bool replace);
    QCoro::Task<void> saveAvatar();
    /// The portal way after the page delivered a session: adoption, then the unlock sheet when
    /// the session's sharing key needs a secret, else the profile.
    QCoro::Task<void> handlePortalSession(SSOSessionDTO session);
    /// The profile after a portal sign-in: onboarded → done, else the opt-ins. No haptic.
    QCoro::Task<void> finishSignIn();

Q_SIGNALS:
    void stepChanged();
    void signInModeChanged();
    void usernameChanged();
    void passwordChanged();
    void errorChanged();
    void busyChanged();
    void signingInChanged();
    void canSubmitLoginChanged();
    void primaryEnabledChanged();
    void primaryLabelChanged();
    void showSSOChanged();
    void askingReplaceKeyChanged();
    void ssoSessionChanged();
    void shareWithFriendsChanged();
    void notificationsChanged();
    void avatarFailureTextChanged();

private:
    QCoro::Task<void> finishPasswordSignIn();
    void applyOptIns();
    void markOnboarded();
    void failSignIn(const QString &text);
    void setStep(Step step);
    void setError(const QString &error);
    void setBusy(bool busy, bool signingIn);
    void setShowSSO(bool show);
    void setAskingReplaceKey(bool asking);
    void setAuthMode(const std::optional<AuthModeDTO> &mode);
    /// Emits the derived properties' signals when their values changed.
    void refreshDerived();

    Services m_services;
    Step m_step = Step::Welcome;
    QString m_username;
    QString m_password;
    QString m_error;
    bool m_busy = false;
    bool m_signingIn = false;
    bool m_showSSO = false;
    bool m_askingReplaceKey = false;
    bool m_shareWithFriends = false;
    bool m_notifications = true;
    QString m_avatarFailureText;
    AvatarEditorState *m_avatar = nullptr;
    std::optional<AuthModeDTO> m_authMode;
    std::optional<SSOSessionDTO> m_ssoSession;
    // Whether `Services::opensPortal` still has its one opening to do.
    bool m_portalOpeningPending = false;
    // What the replace question's answer continues with.
    QString m_pendingUserId;
    std::optional<KeyDerivation::SymmetricKey> m_pendingEncKey;
    // Derived values as last announced.
    bool m_lastCanSubmit = false;
    bool m_lastPrimaryEnabled = false;
    QString m_lastPrimaryLabel;
};

} // namespace qvn
