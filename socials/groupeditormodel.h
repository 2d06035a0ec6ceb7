// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AppModel;
class Feedback;
class SocialSharing;

/// The group editor sheet's model: a new group, or an existing group's name and members, its
/// share switch and its deletion. One model per opening of the sheet.
///
/// `open` fills the form once (a group's name and its members but the user, ticked); a second
/// call for the same opening keeps what the user changed since, so coming back from the
/// add-a-friend sheet loses nothing. The rows to tick (`candidates`) are the group's own
/// members, then the friends, then friends added from inside the editor, each id once, never
/// the user.
///
/// Save: a new group is one create with the user among its members; an edited group is one
/// PATCH with the whole list, then, only when that went through, one request per newly added
/// member, each answered before the next is sent (their failures are not reported: the PATCH
/// already holds the full list). Ids go out in the candidates' order, the user last, so a
/// member list stays the same from one save to the next. A failed create or PATCH keeps every
/// input and shows a sentence in `error` with the error haptic; success plays the success
/// haptic, reloads friends and groups, then `finished`. A delete that went through reloads
/// them too and ends in `finished(true)`.
///
/// A write already sent finishes (requests and reload) even when the sheet closes and the
/// model goes; it then touches nothing of it. The share switch acts at once through
/// `SocialSharing` and is not undone by Cancel.
///
/// Threads: main thread. Ownership: the services are borrowed and outlive every write the
/// model starts (`sharing` and `feedback` may be null). Notifies only on real change.
class GroupEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY targetChanged)
    /// The edited group's id; empty for a new group.
    Q_PROPERTY(QString groupId READ groupId NOTIFY targetChanged)
    /// The edited group's name as the editor was opened (the delete button's label).
    Q_PROPERTY(QString groupName READ groupName NOTIFY targetChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// Rows: id, name (shown name), handle ("@" + username), avatar, photoUrl, selected.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY candidatesChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY candidatesChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    /// The last failed save or delete as a sentence; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool sharingEnabled READ sharingEnabled NOTIFY sharingEnabledChanged)
    /// The group's share switch (edit only).
    Q_PROPERTY(bool shared READ shared WRITE setShared NOTIFY sharedChanged)

public:
    struct Services
    {
        AppModel *app = nullptr; ///< required
        Feedback *feedback = nullptr;
        SocialSharing *sharing = nullptr;
    };

    explicit GroupEditorModel(const Services &services, QObject *parent = nullptr);
    ~GroupEditorModel() override;

    /// Opens the form for `group` (none: a new group). Only the first call of an opening fills it.
    void open(const std::optional<GroupDTO> &group);
    /// QML: "new" or empty for a new group, else the id of one of the app's groups (an id the
    /// app does not know opens a new group).
    Q_INVOKABLE void openTarget(const QString &target);

    [[nodiscard]] bool isEdit() const { return m_group.has_value(); }
    [[nodiscard]] QString groupId() const { return m_group ? m_group->id : QString(); }
    [[nodiscard]] QString groupName() const { return m_group ? m_group->name : QString(); }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QVariantList candidates() const { return m_rows; }
    /// The ticked ids in candidate order.
    [[nodiscard]] QStringList selectedIds() const;
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool sharingEnabled() const;
    [[nodiscard]] bool shared() const;
    void setShared(bool on);

    /// A member row tapped: the selection haptic, then the tick flips. Nothing is sent.
    Q_INVOKABLE void toggle(const QString &userId);
    /// A friend added from the add-a-friend sheet shows ticked (at the end unless listed).
    void friendAdded(const UserDTO &user);
    /// Save (only while `canSave`).
    Q_INVOKABLE void save();
    /// The confirmed delete (edit only).
    Q_INVOKABLE void deleteGroup();

    /// Whether `name` has something besides spaces and tabs (line breaks count as text).
    [[nodiscard]] static bool nameCanBeSaved(const QString &name);

signals:
    void targetChanged();
    void nameChanged();
    void candidatesChanged();
    void canSaveChanged();
    void savingChanged();
    void errorChanged();
    void sharingEnabledChanged();
    void sharedChanged();
    /// The sheet closes: after a save went through, or a delete (`deleted`).
    void finished(bool deleted);

private:
    [[nodiscard]] QList<UserDTO> candidateUsers() const;
    [[nodiscard]] QString myId() const;
    void updateRows();
    void setSaving(bool saving);
    void setError(const QString &error);
    /// Hands a write's outcome to the model when it is still there.
    static QCoro::Task<void> tellWhenWritten(
        QCoro::Task<std::optional<QString>> write, QPointer<GroupEditorModel> model, bool deleting);
    void saveFinished(const std::optional<QString> &failure);
    void deleteFinished(const std::optional<QString> &failure);

    Services m_s;
    bool m_opened = false;
    std::optional<GroupDTO> m_group;
    QString m_name;
    QSet<QString> m_selected;
    QList<UserDTO> m_extraUsers;
    QVariantList m_rows;
    bool m_saving = false;
    bool m_lastCanSave = false;
    QString m_error;
};

} // namespace qvn
