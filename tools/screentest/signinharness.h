// SPDX-License-Identifier: MIT
#pragma once

#include "platform/filepicker/scriptedfilepicker.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

namespace qvn::testing {

class ScreenTestEnv;

/// What the sign-in screens' Qt Quick tests script on the dev server and the app, seen in QML
/// as `signin` when a test program adds it: users' keys at the tests' small round count, the
/// sign-in mode, a sharing key set up elsewhere under a passphrase, failing requests, the
/// server's profile and key records, whether the avatar editor's record fails, answers held
/// back, and the photos the avatar editor's chooser answers with (`filePicker`).
/// Main thread only; `env` outlives it.
class SignInHarness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rounds READ rounds CONSTANT)
    /// On: the next profile update (the avatar step's "Done") fails with a server error 500;
    /// off: every fault is cleared.
    Q_PROPERTY(bool avatarFails READ avatarFails WRITE setAvatarFails NOTIFY avatarFailsChanged)
    Q_PROPERTY(int notificationRequests READ notificationRequests NOTIFY notificationRequestsChanged)
    /// The app's notifications setting.
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled)

public:
    /// PBKDF2 rounds of the models under test (the program's full count costs a second).
    static constexpr int kRounds = 1000;

    explicit SignInHarness(ScreenTestEnv &env, QObject *parent = nullptr);

    [[nodiscard]] int rounds() const { return kRounds; }
    [[nodiscard]] bool avatarFails() const { return m_avatarFails; }
    void setAvatarFails(bool fails);
    /// How often the screens asked for notification permission (`noteNotificationRequest`).
    [[nodiscard]] int notificationRequests() const { return m_notificationRequests; }
    void noteNotificationRequest();
    [[nodiscard]] bool notificationsEnabled() const;
    void setNotificationsEnabled(bool enabled);

    /// From now on `username` signs in with `password` (the server keeps the salted hash of
    /// the key derived at kRounds).
    Q_INVOKABLE void setPassword(const QString &username, const QString &password);
    /// "password", "both", "broken" (not JSON), or "portal" (the portal answers the request).
    Q_INVOKABLE void setAuthMode(const QString &mode);
    /// Signed out on this device: no token, not onboarded.
    Q_INVOKABLE void signOut();
    /// Whether the app's client holds a session token.
    Q_INVOKABLE bool hasToken() const;
    /// A session for the user without the onboarding finished (signed in earlier, never done).
    Q_INVOKABLE void giveToken(const QString &userId);
    /// The app model's onboarded flag.
    Q_INVOKABLE bool isOnboarded() const;
    /// Loads the signed-in user's profile into the app model, as the shell does.
    Q_INVOKABLE void loadMe();
    /// The app model's profile: its username, empty without one.
    Q_INVOKABLE QString meUsername() const;
    /// A value of the app's settings ("qvn.vismo.enabled", "qvn.notifications", …).
    Q_INVOKABLE QVariant settingValue(const QString &key) const;
    /// Another device set the user's sharing key up under `passphrase`.
    Q_INVOKABLE void setUpKeyElsewhere(const QString &userId, const QString &passphrase);
    /// The server's wrapped sharing key of the user as JSON text; empty without one.
    Q_INVOKABLE QString serverKeyBlob(const QString &userId) const;
    /// Removes the user's sharing key from the server.
    Q_INVOKABLE void dropServerKey(const QString &userId);
    /// The user's profile fields on the server ("onboarded", "avatar", …).
    Q_INVOKABLE QVariantMap serverProfile(const QString &userId) const;
    Q_INVOKABLE void setServerOnboarded(const QString &userId, bool onboarded);
    /// The next `count` requests under `pathPrefix` get `status` with `body`; status 0 clears.
    Q_INVOKABLE void failRequests(const QString &pathPrefix, int status, const QString &body, int count);
    /// A session the portal's page would post for the user, as JSON text: a fresh token, the
    /// given "e2e" and "has_account_key".
    Q_INVOKABLE QString portalSession(const QString &userId, const QString &e2e, bool hasAccountKey) const;
    /// How many requests reached `path` since the server started.
    Q_INVOKABLE int requestCount(const QString &path) const;
    /// Removes a profile field of the user on the server ("avatar", …).
    Q_INVOKABLE void removeServerProfileField(const QString &userId, const QString &key);
    /// From now on the server's answers under `pathPrefix` wait for `releaseHeld`.
    Q_INVOKABLE void hold(const QString &pathPrefix);
    /// Answers held now.
    Q_INVOKABLE int heldCount() const;
    /// Stops holding and sends every held answer.
    Q_INVOKABLE void releaseHeld();
    /// The chooser's next answer: the sample photo (tools/screentest/samplephoto.h), written for it.
    Q_INVOKABLE void queuePhoto();
    /// The chooser the screens under test pick photos with; answers what `queuePhoto` queued,
    /// else cancelled.
    [[nodiscard]] FilePicker *filePicker() { return &m_picker; }

Q_SIGNALS:
    void avatarFailsChanged();
    void notificationRequestsChanged();

private:
    ScreenTestEnv &m_env;
    bool m_avatarFails = false;
    int m_notificationRequests = 0;
    ScriptedFilePicker m_picker;
    QTemporaryDir m_photos;
    int m_photoCount = 0;
};

} // namespace qvn::testing
