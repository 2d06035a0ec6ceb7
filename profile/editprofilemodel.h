// SPDX-License-Identifier: MIT
#pragma once

#include "profile/avatareditorstate.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <memory>

namespace qvn {

class AppModel;
class Feedback;
class PhotoStoreControl;

/// The edit sheet's state: the display name, whether username search finds the account, and the
/// avatar (`editor`), saved together when the user presses "Save": first the editor's commit
/// (a picked photo uploaded, a marked one deleted), then one partial profile update with the
/// name, the switch and the editor's avatar record when it yields one.
///
/// `load` takes the profile's name and switch each time the sheet opens, and its avatar once
/// (`loaded`), so a photo picked earlier stays picked. A save trims the name (an empty
/// name is sent as such), stores the answer as the app's profile (or, when the answer is no
/// profile, a copy of the app's profile with the values sent and the editor's photo address),
/// plays the success haptic and asks for the sheet to close (`saved`). The save outlives the
/// model: it keeps the editor state alive until it ends and still updates the app's profile. A failure plays
/// the error haptic and sets `error`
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
    Q_PROPERTY(qvn::AvatarEditorState *editor READ editor CONSTANT)
    /// The editor has taken the profile's avatar.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    /// `app` required; `feedback` optional (no haptics). Both outlive the model. `photos`
    /// (optional, outlives the model) is reset when the own photo changes.
    EditProfileModel(
        AppModel *app, Feedback *feedback, QObject *parent = nullptr, PhotoStoreControl *photos = nullptr);
    ~EditProfileModel() override;

    [[nodiscard]] QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name);
    [[nodiscard]] bool discoverable() const { return m_discoverable; }
    void setDiscoverable(bool on);
    [[nodiscard]] QString namePlaceholder() const;
    [[nodiscard]] QString avatarName() const;
    [[nodiscard]] AvatarEditorState *editor() const { return m_editor.get(); }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }

    /// The sheet opens: the profile's name and findability (on when the profile says nothing).
    Q_INVOKABLE void load();
    /// Commits the avatar and sends the values (see the class); nothing while a save runs.
    Q_INVOKABLE void save();
    /// The running save ended: none or the failure's sentence. Called by the save only.
    void finishSave(const QString &error);

signals:
    void displayNameChanged();
    void discoverableChanged();
    void profileChanged();
    void avatarNameChanged();
    void loadedChanged();
    void busyChanged();
    void errorChanged();
    /// The save went through: the sheet closes.
    void saved();

private:
    void setBusy(bool busy);
    void setError(const QString &error);

    AppModel *m_app;
    Feedback *m_feedback;
    PhotoStoreControl *m_photos;
    /// Shared with a running save, which may outlive the model.
    std::shared_ptr<AvatarEditorState> m_editor;
    bool m_loaded = false;
    QString m_displayName;
    bool m_discoverable = true;
    bool m_busy = false;
    QString m_error;
};

} // namespace qvn
