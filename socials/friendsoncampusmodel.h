// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class FriendLocationSource;

/// The socials tab's first card: how many of the user's friends are on campus now (a position
/// at most 900 s old that lies on campus, `onCampusNow`), whose faces to show and the line of
/// names and places.
///
/// `faces` are the first six on campus, newest position first: objects with "id", "name",
/// "pose" (the position's pose as its raw text, "idle" for none or an unknown one), "avatar"
/// and "photoUrl". `more` is how many are on campus beyond those six. Worked out again when the
/// friends or the positions change, not on a timer: a position ageing past 900 s leaves the
/// count at the next change.
///
/// Threads: main thread. Ownership: the services are borrowed (`app` and `clock` required) and
/// outlive it. Properties notify only on a real change.
class FriendsOnCampusModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    /// The user has at least one friend: only then is there a card.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int friendCount READ friendCount NOTIFY changed)
    Q_PROPERTY(QVariantList faces READ faces NOTIFY changed)
    Q_PROPERTY(int more READ more NOTIFY changed)
    Q_PROPERTY(QString names READ names NOTIFY changed)
    /// "of 3 friends on campus now".
    Q_PROPERTY(QString ofFriends READ ofFriends NOTIFY changed)

public:
    static constexpr int kFaces = 6;

    struct Services
    {
        AppModel *app = nullptr;
        Clock *clock = nullptr;
        FriendLocationSource *positions = nullptr; ///< none: nobody is on campus
        std::optional<CampusBox> campusBox; ///< none: only positions naming a building count
    };

    explicit FriendsOnCampusModel(const Services &services, QObject *parent = nullptr);
    ~FriendsOnCampusModel() override;

    [[nodiscard]] bool shown() const { return m_friendCount > 0; }
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] int friendCount() const { return m_friendCount; }
    [[nodiscard]] QVariantList faces() const { return m_faces; }
    [[nodiscard]] int more() const { return std::max(0, m_count - kFaces); }
    [[nodiscard]] QString names() const { return m_names; }
    [[nodiscard]] QString ofFriends() const;

    /// Works the figures out again now.
    Q_INVOKABLE void update();

signals:
    void changed();

private:
    Services m_s;
    int m_count = 0;
    int m_friendCount = 0;
    QVariantList m_faces;
    QString m_names;
};

} // namespace qvn
