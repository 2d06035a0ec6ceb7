// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/authrecords.h"
#include "platform/keychain/keychainstore.h"
#include "sharing/crypto/keyderivation.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace qvn {

class APIClient;

/// The sharing-key unlock screen's model, for a session delivered by the portal: it unlocks the
/// account key the server holds (the session's `hasAccountKey`), creates a first one, or
/// replaces one whose passphrase is lost. The secret is the account password when the
/// session's `e2e` is "password", else a separate passphrase. Main thread only; every property
/// notifies only on a real change.
///
/// `done()` is emitted once per model: on success or on "Not now", whichever comes first. A
/// submission still running after "Not now" finishes (a key it sets up is kept), but ends
/// nothing a second time.
class SSOPassphraseModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by OnboardingScreens")
    Q_PROPERTY(QString pass READ pass WRITE setPass NOTIFY passChanged)
    Q_PROPERTY(QString pass2 READ pass2 WRITE setPass2 NOTIFY pass2Changed)
    Q_PROPERTY(bool replace READ replace NOTIFY replaceChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(bool showsRepeat READ showsRepeat CONSTANT)
    Q_PROPERTY(bool showsReplaceToggle READ showsReplaceToggle CONSTANT)
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY replaceChanged)
    Q_PROPERTY(QString replaceToggleText READ replaceToggleText NOTIFY replaceChanged)

public:
    static constexpr const char *kCantReach = "Can't reach the server. Check your connection and try again.";

    /// `api` must outlive the model. `rounds`: KeyDerivation::kRounds in the program.
    SSOPassphraseModel(SSOSessionDTO session, APIClient &api, int rounds = KeyDerivation::kRounds,
        std::shared_ptr<KeychainStore> keychain = keychainStore(), QObject *parent = nullptr);

    [[nodiscard]] const SSOSessionDTO &session() const { return m_session; }
    [[nodiscard]] bool passwordMode() const { return m_session.e2e == u"password"; }
    [[nodiscard]] bool createMode() const { return !m_session.hasAccountKey; }

    [[nodiscard]] const QString &pass() const { return m_pass; }
    void setPass(const QString &pass);
    [[nodiscard]] const QString &pass2() const { return m_pass2; }
    void setPass2(const QString &pass2);
    [[nodiscard]] bool replace() const { return m_replace; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const QString &error() const { return m_error; }
    /// With a key on the server: one character; without: 8 or more, repeated exactly.
    [[nodiscard]] bool canSubmit() const;

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString explanation() const;
    [[nodiscard]] QString placeholder() const;
    [[nodiscard]] bool showsRepeat() const { return createMode(); }
    [[nodiscard]] bool showsReplaceToggle() const { return m_session.hasAccountKey && !passwordMode(); }
    [[nodiscard]] QString mainButtonText() const;
    [[nodiscard]] QString replaceToggleText() const;

    Q_INVOKABLE void toggleReplace();
    /// The main button.
    Q_INVOKABLE void submitPass();
    /// "Not now".
    Q_INVOKABLE void notNow();

    QCoro::Task<void> submit();

Q_SIGNALS:
    /// The key is ready or the user chose "Not now"; at most once.
    void done();
    void passChanged();
    void pass2Changed();
    void replaceChanged();
    void busyChanged();
    void errorChanged();
    void canSubmitChanged();

private:
    void finish();
    void setBusy(bool busy);
    void setError(const QString &error);
    void refreshCanSubmit();

    SSOSessionDTO m_session;
    APIClient &m_api;
    int m_rounds;
    std::shared_ptr<KeychainStore> m_keychain;
    QString m_pass;
    QString m_pass2;
    bool m_replace = false;
    bool m_busy = false;
    QString m_error;
    bool m_finished = false;
    bool m_lastCanSubmit = false;
};

} // namespace qvn
