// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class FriendLocationSource;
class SocialSharing;

/// All of the user's friends as the friends list shows them, in the server's order: one row per
/// id (a list naming someone twice shows the first), each with its identity texts and its share
/// switch; the section's header and footer; and removing a friend.
///
/// Rows are objects with "id", "name" (the shown name, plain text), "handle", "live", "place",
/// "avatar", "photoUrl", "shared" (the user shares with this friend, also while sharing is off:
/// the stored choice) and "sharedMark" (sharing is on and goes to this friend). They follow the
/// friends, the positions and the sharing choices as they change; whether a position is live is
/// decided when a row is built (no timer).
///
/// Removal: the server's DELETE, sharing with the friend off whatever the answer, then the lists
/// reload; a failure is kept in `removeError` ("Couldn't remove <name>: <why>") and the friend
/// stays listed while the server keeps them. One removal at a time.
///
/// Threads: main thread. Ownership: the services are borrowed (only `app` and `clock` are
/// required) and outlive it. Properties notify only on a real change.
class FriendsListModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    /// "Friends" without friends, else "1 friend", "4 friends".
    Q_PROPERTY(QString header READ header NOTIFY rowsChanged)
    /// Switches can be changed: a sharing service runs and the user shares at all.
    Q_PROPERTY(bool sharingEnabled READ sharingEnabled NOTIFY sharingEnabledChanged)
    Q_PROPERTY(QString footer READ footer NOTIFY sharingEnabledChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(QString removeError READ removeError NOTIFY removeErrorChanged)

public:
    struct Services
    {
        AppModel *app = nullptr;
        Clock *clock = nullptr;
        FriendLocationSource *positions = nullptr; ///< none: nobody shares a position
        SocialSharing *sharing = nullptr; ///< none: every switch reads off
        std::optional<CampusBox> campusBox;
    };

    explicit FriendsListModel(const Services &services, QObject *parent = nullptr);
    ~FriendsListModel() override;

    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] QString header() const;
    [[nodiscard]] bool sharingEnabled() const;
    [[nodiscard]] QString footer() const;
    [[nodiscard]] bool removing() const { return m_removing; }
    [[nodiscard]] QString removeError() const { return m_removeError; }

    /// One friend's switch: sent at once by the sharing service; ignored while sharing is off.
    Q_INVOKABLE void setShared(const QString &friendId, bool on);
    /// Removes the friend of that id (see the class comment); ignored while a removal runs or
    /// for an id that is no friend.
    Q_INVOKABLE void remove(const QString &friendId);
    /// Rebuilds the rows now (a position may have aged since the last change).
    Q_INVOKABLE void update();

signals:
    void rowsChanged();
    void sharingEnabledChanged();
    void removingChanged();
    void removeErrorChanged();

private:
    void setRemoving(bool removing);
    void setRemoveError(const QString &error);

    Services m_s;
    QPointer<SocialSharing> m_sharing;
    QVariantList m_rows;
    bool m_removing = false;
    QString m_removeError;
};

} // namespace qvn
