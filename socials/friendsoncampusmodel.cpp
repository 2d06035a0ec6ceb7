// SPDX-License-Identifier: MIT
#include "socials/friendsoncampusmodel.h"

#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "core/types/avatarpose.h"
#include "core/types/jsoncodec.h"
#include "platform/clock/clock.h"
#include "sharing/stats/friendsoncampus.h"

#include <QSet>
#include <QVariantMap>
#include <cmath>

namespace qvn {

// Condenses friends and their positions into the figures of one card. update() first reduces the
// friends to one per id, lets onCampusNow choose among them, then takes the count, faces and names
// from that same result. The four stored fields change together under one signal, so a listener
// finds them in agreement.
FriendsOnCampusModel::FriendsOnCampusModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
{
    Q_ASSERT(m_s.app && m_s.clock);
    connect(m_s.app, &AppModel::friendsChanged, this, &FriendsOnCampusModel::update);
    if (m_s.positions)
        connect(m_s.positions, &FriendLocationSource::changed, this, &FriendsOnCampusModel::update);
    update();
}

FriendsOnCampusModel::~FriendsOnCampusModel() = default;

QString FriendsOnCampusModel::ofFriends() const
{
    return QStringLiteral("of %1 friends on campus now").arg(m_friendCount);
}

void FriendsOnCampusModel::update()
{
    // One entry per id, as the lists show them.
    QList<UserDTO> friends;
    QSet<QString> seen;
    // Both the count and the total are based on this list, so a repeated id must not inflate them:
    // ids a, b, a give 2 friends.
    for (const UserDTO &user : m_s.app->friends())
        if (!user.id.isEmpty() && !seen.contains(user.id)) {
            seen.insert(user.id);
            friends.append(user);
        }
    const QDateTime now
        = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(m_s.clock->now() * 1000)), Qt::UTC);
    const QList<OnCampusEntry> entries = onCampusNow(friends,
        m_s.positions ? m_s.positions->friendLocations() : QHash<QString, FriendLocation> {}, now,
        m_s.campusBox);

    QVariantList faces;
    // mid() stops at the end of a shorter list: 3 entries give 3 faces, while 8 give 6 and leave
    // more() at 2.
    for (const OnCampusEntry &entry : entries.mid(0, kFaces)) {
        const UserDTO &user = entry.user;
        faces.append(QVariantMap {
            { QStringLiteral("id"), user.id },
            { QStringLiteral("name"), user.shownName() },
            { QStringLiteral("pose"), rawValue(avatarPoseOrIdle(entry.location.poseId)) },
            { QStringLiteral("avatar"),
                user.avatar ? QVariant(encodeJson(*user.avatar).toObject().toVariantMap()) : QVariant() },
            { QStringLiteral("photoUrl"), user.photoUrl ? QVariant(*user.photoUrl) : QVariant() },
        });
    }
    const QString names = namesLine(entries);
    // Faces alone would miss changes: a seventh friend arriving alters only the count and perhaps
    // the names. The getters shown, more and ofFriends derive from the two counts and need no
    // comparison of their own.
    if (int(entries.size()) == m_count && int(friends.size()) == m_friendCount && faces == m_faces
        && names == m_names)
        return;
    m_count = int(entries.size());
    m_friendCount = int(friends.size());
    m_faces = faces;
    m_names = names;
    emit changed();
}

} // namespace qvn

#include "moc_friendsoncampusmodel.cpp"
