// SPDX-License-Identifier: MIT
#include "socials/friendslistmodel.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "core/types/jsoncodec.h"
#include "platform/clock/clock.h"
#include "socials/friendremoval.h"
#include "socials/rules/friendidentityline.h"
#include "socials/socialsharing.h"
#include "socials/socialsvalues.h"

#include <QSet>
#include <QVariantMap>
#include <cmath>

namespace qvn {

// Merges friends, positions and sharing choices into one list of row maps. Change signals from
// those sources lead to update(), which rebuilds the whole list and announces it only if it
// differs. A switch change goes out through setShared() without touching the rows; they follow
// when the sharing service signals. Removal runs as a detached coroutine, with m_removing holding
// off a second one until the first resumes.
FriendsListModel::FriendsListModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_sharing(services.sharing)
{
    Q_ASSERT(m_s.app && m_s.clock);
    connect(m_s.app, &AppModel::friendsChanged, this, &FriendsListModel::update);
    if (m_s.positions)
        connect(m_s.positions, &FriendLocationSource::changed, this, &FriendsListModel::update);
    if (m_s.sharing) {
        connect(m_s.sharing, &SocialSharing::sharedUserIdsChanged, this, &FriendsListModel::update);
        // This signal also covers footer, which is worded from the same state. The rows are
        // rebuilt first because "sharedMark" depends on it, so listeners find rows and switch
        // state in agreement.
        connect(m_s.sharing, &SocialSharing::sharingEnabledChanged, this, [this] {
            update();
            emit sharingEnabledChanged();
        });
    }
    // The signals report later changes only, so the first rows have to be built here.
    update();
}

FriendsListModel::~FriendsListModel() = default;

QString FriendsListModel::header() const
{
    if (m_rows.isEmpty())
        return QStringLiteral("Friends");
    return m_rows.size() == 1 ? QStringLiteral("1 friend") : QStringLiteral("%1 friends").arg(m_rows.size());
}

bool FriendsListModel::sharingEnabled() const
{
    // Goes through the QPointer, not the raw pointer in m_s, so a destroyed sharing service reads
    // as off.
    return m_sharing && m_sharing->sharingEnabled();
}

QString FriendsListModel::footer() const
{
    return sharingEnabled()
        ? QStringLiteral("Each switch decides whether that friend sees your live position. "
                         "Positions are end-to-end encrypted on this phone.")
        : QStringLiteral("Location sharing is off, so nobody sees you. "
                         "Turn it on in Profile \u2192 Privacy.");
}

void FriendsListModel::setShared(const QString &friendId, bool on)
{
    // This test also covers a null m_sharing, so the call below needs no check of its own.
    if (sharingEnabled())
        m_sharing->setShareWithUser(friendId, on);
}

void FriendsListModel::remove(const QString &friendId)
{
    if (m_removing)
        return;
    // The name is copied before the request starts: the reload during removal can drop the row,
    // and the failure sentence still needs it.
    QString name;
    for (const QVariant &row : std::as_const(m_rows))
        if (row.toMap().value(QStringLiteral("id")).toString() == friendId)
            name = row.toMap().value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        return;
    // Set before the coroutine starts, since it runs at once up to its first suspension. Clearing
    // the error keeps an earlier failure from showing beside the new attempt.
    setRemoving(true);
    setRemoveError({});
    detach(
        [](QPointer<FriendsListModel> self, AppModel *app, QPointer<SocialSharing> sharing, QString id,
            QString name) -> QCoro::Task<void> {
            const std::optional<QString> failure = co_await removeFriendAndStopSharing(app, sharing, id);
            if (!self)
                co_return;
            self->setRemoving(false);
            if (failure)
                self->setRemoveError(
                    QStringLiteral("Couldn't remove ") + name + QStringLiteral(": ") + *failure);
        }(QPointer<FriendsListModel>(this), m_s.app, m_sharing, friendId, name),
        "removing a friend from the list");
}

void FriendsListModel::update()
{
    const QHash<QString, FriendLocation> positions
        = m_s.positions ? m_s.positions->friendLocations() : QHash<QString, FriendLocation> {};
    // The clock counts in seconds and QDateTime takes milliseconds: 12.3456 becomes 12345.6 and
    // rounds to 12346.
    const QDateTime now
        = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(m_s.clock->now() * 1000)), Qt::UTC);
    const bool sharingOn = sharingEnabled();
    const QStringList shared = m_sharing ? m_sharing->sharedUserIds() : QStringList {};
    QSet<QString> seen;
    QVariantList rows;
    for (const UserDTO &user : m_s.app->friends()) {
        // A list that names someone twice shows the first.
        if (user.id.isEmpty() || seen.contains(user.id))
            continue;
        seen.insert(user.id);
        const auto at = positions.constFind(user.id);
        // A friend without a position passes nullopt and still gets a row.
        const FriendIdentityLine line = friendIdentityLine(
            user, at == positions.cend() ? std::nullopt : std::optional(*at), now, m_s.campusBox);
        const bool sharedWith = shared.contains(user.id);
        rows.append(QVariantMap {
            { QStringLiteral("id"), user.id },
            { QStringLiteral("name"), line.name },
            { QStringLiteral("handle"), line.handle },
            { QStringLiteral("live"), line.live },
            { QStringLiteral("place"), line.place },
            { QStringLiteral("avatar"), avatarValue(user.avatar) },
            { QStringLiteral("photoUrl"), user.photoUrl ? QVariant(*user.photoUrl) : QVariant() },
            { QStringLiteral("shared"), sharedWith },
            { QStringLiteral("sharedMark"), sharingOn && sharedWith },
        });
    }
    // The comparison covers every value and the order, so a moved position that alters no shown
    // value ends here without a signal.
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void FriendsListModel::setRemoving(bool removing)
{
    if (removing == m_removing)
        return;
    m_removing = removing;
    emit removingChanged();
}

void FriendsListModel::setRemoveError(const QString &error)
{
    if (error == m_removeError)
        return;
    m_removeError = error;
    emit removeErrorChanged();
}

} // namespace qvn

#include "moc_friendslistmodel.cpp"
