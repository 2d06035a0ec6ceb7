// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace qvn {

class AppModel;
struct MeDTO;

/// The app model as the shell's screens read it (core links no QML): the tab, the profile
/// sheet, the notices over the tabs (offline, social errors), the header's name, the invite
/// waiting for confirmation, and the few operations the shell starts. Tabs travel as their raw
/// texts ("socials", "navigate", "schedule").
///
/// Made by the program (or a screen test) and put on the QML engine before QML loads
/// (`QmlServices::put`); the engine hands it out as the singleton `ShellApp` of
/// `Quorvane.Shell` and never owns it. The app model outlives it. Main thread only. Every property notifies
/// only when the app model's value changed.
class ShellApp final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isOnboarded READ isOnboarded NOTIFY isOnboardedChanged)
    Q_PROPERTY(bool needsSSOReauth READ needsSSOReauth WRITE setNeedsSSOReauth NOTIFY needsSSOReauthChanged)
    Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool showProfile READ showProfile WRITE setShowProfile NOTIFY showProfileChanged)
    Q_PROPERTY(QString guidingTo READ guidingTo NOTIFY guidingToChanged)
    Q_PROPERTY(QString socialError READ socialError NOTIFY socialErrorChanged)
    Q_PROPERTY(QString offlineNotice READ offlineNotice NOTIFY offlineNoticeChanged)
    Q_PROPERTY(QString headerName READ headerName NOTIFY meChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY meChanged)
    /// The signed-in user's avatar record as JSON (wire key names), or null.
    Q_PROPERTY(QVariant avatar READ avatar NOTIFY meChanged)
    Q_PROPERTY(int servicesRuns READ servicesRuns NOTIFY servicesRunsChanged)
    Q_PROPERTY(int servicesRunning READ servicesRunning NOTIFY servicesRunningChanged)
    /// The app model's `PendingInvite` (QML reads its properties by name).
    Q_PROPERTY(QObject *invite READ invite CONSTANT)

public:
    explicit ShellApp(AppModel &app, QObject *parent = nullptr);
    ~ShellApp() override;

    static constexpr const char *kQmlServicesName = "qvnShellApp";

    /// The instance put on `engine`; a program that loads the shell without one is stopped.
    static ShellApp *create(QQmlEngine *engine, QJSEngine *);

    /// The name the header's avatar shows: the display name when present and not empty, else
    /// the username; empty without a profile.
    [[nodiscard]] static QString headerNameOf(const std::optional<MeDTO> &me);

    [[nodiscard]] AppModel &app() const { return m_app; }
    [[nodiscard]] bool isOnboarded() const;
    [[nodiscard]] bool needsSSOReauth() const;
    void setNeedsSSOReauth(bool needed);
    [[nodiscard]] QString selectedTab() const;
    /// Unknown texts change nothing.
    void setSelectedTab(const QString &tab);
    [[nodiscard]] bool showProfile() const;
    void setShowProfile(bool show);
    [[nodiscard]] QString guidingTo() const;
    [[nodiscard]] QString socialError() const;
    /// The app model's offline notice: empty while the server answers.
    [[nodiscard]] QString offlineNotice() const;
    [[nodiscard]] QString headerName() const;
    [[nodiscard]] QString photoUrl() const;
    [[nodiscard]] QVariant avatar() const;
    /// How many times a tab shell started the services (each appearance starts one run).
    [[nodiscard]] int servicesRuns() const { return m_servicesRuns; }
    /// How many of those runs have not reached their end yet.
    [[nodiscard]] int servicesRunning() const { return m_servicesRunning; }
    /// The invite a link brought, which the root view asks the user to confirm.
    [[nodiscard]] QObject *invite() const;

    /// One run of `AppModel::startServices`, started by each tab shell that appears; it runs
    /// to its end on the event loop, however long the shell stays.
    Q_INVOKABLE void startServices();
    /// Reloads friends and groups (the error pill's retry); does not wait.
    Q_INVOKABLE void refreshSocial();
    /// Checks the session again now (the offline notice's retry); does not wait.
    Q_INVOKABLE void retrySession();
    /// Signs out; `full` also ends the session on the server.
    Q_INVOKABLE void signOut(bool full);
    /// A message for the next tab shell to show (the onboarding's failed avatar save, which
    /// the onboarding cannot show itself because it ends with it). A later one replaces it.
    Q_INVOKABLE void leaveNotice(const QString &text);
    /// The message left for the tab shell, handed out once; empty when there is none.
    Q_INVOKABLE QString takeNotice();

Q_SIGNALS:
    void isOnboardedChanged();
    void needsSSOReauthChanged();
    void selectedTabChanged();
    void showProfileChanged();
    void guidingToChanged();
    void socialErrorChanged();
    void offlineNoticeChanged();
    void meChanged();
    void servicesRunsChanged();
    void servicesRunningChanged();
    /// A run of the services reached its end (friends and groups reloaded).
    void servicesRunFinished();

private:
    QCoro::Task<void> runServices();

    AppModel &m_app;
    QString m_notice;
    int m_servicesRuns = 0;
    int m_servicesRunning = 0;
};

} // namespace qvn
