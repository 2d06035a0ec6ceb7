// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace qvn {

class AppModel;
class Feedback;

/// The edit sheet's state: the display name and whether username search finds the account,
/// saved together in one partial profile update when the user presses "Save". The avatar is
/// shown but not edited here yet, so a save never sends an avatar record.
///
/// `load` takes the profile's values each time the sheet opens; a save trims the name (an empty
/// name is sent as such), stores the answer as the app's profile (or, when the answer is no
/// profile, a copy of the app's profile with the two values), plays the success haptic and asks
/// for the sheet to close (`saved`). A failure plays the error haptic and sets `error`
/// ("Couldn't save: …"), kept until the next failure replaces it; the sheet stays with the
/// edits intact. While a save runs `busy` holds and another save does nothing. Every property
/// notifies only on a real change. Main thread only.
class EditProfileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile screen")
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(bool discoverable READ discoverable WRITE setDiscoverable NOTIFY discoverableChanged)
    /// The field's placeholder: the username, else "Name".
    Q_PROPERTY(QString namePlaceholder READ namePlaceholder NOTIFY profileChanged)
    /// The name the avatar shows: the name as typed when not empty, else the username.
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY avatarNameChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    /// `app` required; `feedback` optional (no haptics). Both outlive the model.
    EditProfileModel(AppModel *app, Feedback *feedback, QObject *parent = nullptr);

    [[nodiscard]] QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name);
    [[nodiscard]] bool discoverable() const { return m_discoverable; }
    void setDiscoverable(bool on);
    [[nodiscard]] QString namePlaceholder() const;
    [[nodiscard]] QString avatarName() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }

    /// The sheet opens: the profile's name and findability (on when the profile says nothing).
    Q_INVOKABLE void load();
    /// Sends the two values (see the class); nothing while a save runs.
    Q_INVOKABLE void save();

signals:
    void displayNameChanged();
    void discoverableChanged();
    void profileChanged();
    void avatarNameChanged();
    void busyChanged();
    void errorChanged();
    /// The save went through: the sheet closes.
    void saved();

private:
    void setBusy(bool busy);
    void setError(const QString &error);

    AppModel *m_app;
    Feedback *m_feedback;
    QString m_displayName;
    bool m_discoverable = true;
    bool m_busy = false;
    QString m_error;
};

} // namespace qvn
