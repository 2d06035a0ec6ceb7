// SPDX-License-Identifier: MIT
#include "socials/socialslistmodel.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "food/grouplunchhistory.h"
#include "platform/clock/clock.h"
#include "socials/rules/groupcardrules.h"

#include <QCoroTask>
#include <QVariantMap>
#include <cmath>

namespace qvn {

namespace {

// Turns the app's groups into the visible list, its cards and the lunch prefetch, and opens a
// group another tab asked for. Signals of the app, history and positions lead to two steps:
// updateVisible filters the groups and, on a change, goes on to updateCards, while friends,
// lunches and positions go straight to updateCards. Both compare with the stored result before
// they signal. The solo ids arrive later through a coroutine and run the filter again, and its
// callback also lets a pending group open, even after a failed load.
QCoro::Task<void> loadSoloIdsThen(
    QPointer<AppModel> app, std::function<void(std::optional<QSet<QString>>)> done)
{
    std::optional<QSet<QString>> ids;
    try {
        if (app)
            ids = co_await app->api().groups();
    } catch (...) {
        // A failed load keeps the solo ids the list has; nothing is shown.
    }
    // Runs on success and failure alike: an empty optional tells the caller to keep its ids but
    // still count the load as finished.
    done(ids);
}

} // namespace

SocialsListModel::SocialsListModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_app(services.app)
{
    if (!m_app)
        return;
    connect(m_app, &AppModel::groupsChanged, this, &SocialsListModel::updateVisible);
    connect(m_app, &AppModel::meChanged, this, &SocialsListModel::updateVisible);
    connect(m_app, &AppModel::pendingGroupIdChanged, this, &SocialsListModel::openPendingGroup);
    connect(m_app, &AppModel::friendsChanged, this, &SocialsListModel::updateCards);
    if (m_s.history)
        connect(m_s.history, &GroupLunchHistory::byGroupChanged, this, &SocialsListModel::updateCards);
    if (m_s.positions)
        connect(m_s.positions, &FriendLocationSource::changed, this, &SocialsListModel::updateCards);
    // Filled directly, not through updateVisible, which returns early when the result equals the
    // still empty m_visible and would then skip the prefetch.
    m_visible = qvn::visibleGroups(m_app->groups(), m_soloIds, m_app->me() ? m_app->me()->id : QString());
    updateCards();
    prefetch();
    // Comes last because its callback works on the visible groups and cards set up above.
    loadSoloIds();
}

SocialsListModel::~SocialsListModel() = default;

QStringList SocialsListModel::visibleGroupIds() const
{
    QStringList ids;
    for (const GroupDTO &group : m_visible)
        ids.append(group.id);
    return ids;
}

void SocialsListModel::setOpenGroupId(const QString &id)
{
    if (m_openGroupId == id)
        return;
    m_openGroupId = id;
    emit openGroupIdChanged();
}

void SocialsListModel::setEditorTarget(const QString &target)
{
    if (m_editorTarget == target)
        return;
    m_editorTarget = target;
    emit editorTargetChanged();
}

void SocialsListModel::setShowAddFriend(bool shown)
{
    if (m_showAddFriend == shown)
        return;
    m_showAddFriend = shown;
    emit showAddFriendChanged();
}

void SocialsListModel::openPendingGroup()
{
    if (!m_s.opensPendingGroup || !m_app || !m_app->pendingGroupId())
        return;
    // A copy, since clearing the pending id below would take away the string a reference pointed
    // to.
    const QString pending = *m_app->pendingGroupId();
    for (const GroupDTO &group : std::as_const(m_visible)) {
        if (group.id == pending) {
            // Cleared before the group opens, so a slot called again by the change finds no
            // pending id and returns.
            m_app->setPendingGroupId(std::nullopt);
            setOpenGroupId(group.id);
            return;
        }
    }
}

void SocialsListModel::loadSoloIds()
{
    // The load is not cancelled when the list is destroyed, so its callback must check this
    // pointer before it touches a member.
    QPointer<SocialsListModel> self(this);
    detach(loadSoloIdsThen(m_app,
               [self](std::optional<QSet<QString>> ids) {
                   if (!self)
                       return; // the list went while the answer was on its way
                   if (ids) {
                       self->m_soloIds = *ids;
                       self->updateVisible();
                   }
                   // Set only after updateVisible has run, so that call does not open the pending
                   // group itself; the single attempt follows below. A failed load sets it too, or
                   // later group changes would never look for the pending group.
                   if (!self->m_soloIdsLoaded) {
                       self->m_soloIdsLoaded = true;
                       emit self->soloIdsLoadedChanged();
                   }
                   self->openPendingGroup();
               }),
        "solo group ids");
}

void SocialsListModel::updateVisible()
{
    if (!m_app)
        return;
    QList<GroupDTO> visible
        = qvn::visibleGroups(m_app->groups(), m_soloIds, m_app->me() ? m_app->me()->id : QString());
    if (visible == m_visible)
        return;
    // Taken before m_visible is replaced, because prefetchKey reads that list. A change that keeps
    // the ids, "a,b" before and after, renews the cards without a prefetch; "a,b" to "a,b,c" does
    // both.
    const QString key = prefetchKey();
    m_visible = std::move(visible);
    emit visibleGroupsChanged();
    updateCards();
    if (prefetchKey() != key)
        prefetch();
    // Before the solo ids are in, a solo group may still look visible: the load looks then.
    if (m_soloIdsLoaded)
        openPendingGroup();
}

void SocialsListModel::updateCards()
{
    if (!m_app)
        return;
    GroupCardInputs in;
    in.meId = m_app->me() ? m_app->me()->id : QString();
    if (const std::optional<UserDTO> me = m_app->user(in.meId))
        in.users.insert(me->id, *me);
    for (const UserDTO &friendUser : m_app->friends())
        in.users.insert(friendUser.id, friendUser);
    // Declared outside the block because the inputs hold only its address, which must stay valid
    // until groupCards has run.
    QHash<QString, FriendLocation> locations;
    if (m_s.positions && m_s.clock) {
        locations = m_s.positions->friendLocations();
        in.locations = &locations;
        // The clock counts seconds with a fraction; rounding keeps the nearest millisecond, so
        // 12.3456 s becomes 12346, where a plain cast would cut it to 12345.
        in.now = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(m_s.clock->now() * 1000)), Qt::UTC);
        in.box = m_s.campusBox;
    }
    if (m_s.history) {
        for (const GroupDTO &group : std::as_const(m_visible)) {
            const QList<FoodLunchDTO> decided = m_s.history->decidedLunches(group.id);
            if (decided.isEmpty())
                continue;
            // Reads the first lunch's result without a test, so it relies on decidedLunches giving
            // only lunches that have one.
            if (const auto line
                = lastLunchLine(decided.first().result->canteenName, m_s.history->dayLabel(decided.first())))
                in.lastLunches.insert(group.id, *line);
        }
    }
    QVariantList cards;
    for (const GroupCardValues &card : groupCards(m_visible, in)) {
        cards.append(QVariantMap {
            { QStringLiteral("id"), card.id },
            { QStringLiteral("title"), card.title },
            { QStringLiteral("memberLine"), card.memberLine },
            { QStringLiteral("memberCount"), card.memberCount },
            { QStringLiteral("onCampus"), card.onCampus ? QVariant(*card.onCampus) : QVariant() },
            { QStringLiteral("lastLunch"), card.lastLunch ? QVariant(*card.lastLunch) : QVariant() },
            { QStringLiteral("accessibility"), card.accessibility },
        });
    }
    // Positions may change often without altering a card; comparing whole lists spares the views a
    // rebuild then.
    if (cards == m_cards)
        return;
    m_cards = std::move(cards);
    emit cardsChanged();
}

void SocialsListModel::prefetch()
{
    if (!m_s.history || !m_app)
        return;
    ++m_prefetchRuns;
    // Nothing waits for this: lunches that arrive reach the cards through the history's
    // byGroupChanged.
    detach(m_s.history->prefetch(visibleGroupIds(), m_app->api()), "lunch prefetch");
}

} // namespace qvn

#include "moc_socialslistmodel.cpp"
